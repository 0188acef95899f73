// OpenGL back-end: pictures as textured quads over the frame, without depth test.
#include <GL/gl.h>

#include "engine/gl/gl.h"

// Draws the picture in a slot as a quad. x, y, w and h are fractions of the frame measured from
// its top left corner, and transparency is a percentage.
void G3DDrawPicture(int32_t slot, bool keyed, int32_t transparency, float x, float y, float w,
                    float h, G3DStuff& g) {
  GlBack(g);
  // Nothing is drawn when the slot is outside the table, when the slot is empty, or when no
  // context is live.
  if (slot < 0 || slot >= PictureCount || Pictures[slot].Pixels.empty() || !Gl().Live) return;
  const PictureStuff& picture = Pictures[slot];
  const float opacity = 1.0f - static_cast<float>(transparency) / 100.0f;
  // Identity matrices make the corners below clip coordinates. Both matrices are pushed here and
  // popped at the end, so the scene's own matrices come back unchanged.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  if (keyed)
    glEnable(GL_ALPHA_TEST);
  else
    glDisable(GL_ALPHA_TEST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, picture.Texture);
  glColor4f(1, 1, 1, opacity);
  // Example: x 0.25, y 0.1, w 0.5 and h 0.2 give left -0.5, right 0.5, top 0.8 and bottom 0.4.
  const float left = 2 * x - 1, top = 1 - 2 * y, right = left + 2 * w, bottom = top - 2 * h;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(left, top);
  // UExtent and VExtent stop the coordinates at the picture's own part of its padded texture.
  glTexCoord2f(picture.UExtent, 0);
  glVertex2f(right, top);
  glTexCoord2f(picture.UExtent, picture.VExtent);
  glVertex2f(right, bottom);
  glTexCoord2f(0, picture.VExtent);
  glVertex2f(left, bottom);
  glEnd();
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

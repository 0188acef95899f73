// OpenGL back-end: device start, the camera on the projection matrix, clear, fog, the
// colour-mask stereoscopic mode, display modes and presentation.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "engine/backend.h"
#include "engine/gl/gl.h"
#include "engine/palette.h"
#include "media/surface.h"

const BackKind LinkedBack = BackKind::OpenGl;

namespace {

// The rectangle of the drawable that a view of width x height presented at (x, y) of the
// client area fills, in OpenGL's bottom-up coordinates. A drawable of another size than
// the client area the game knows (a window manager's choice) gets the view centred.
void ViewRectangle(Surface* form, int32_t x, int32_t y, int32_t width, int32_t height,
                   GLint rect[4]) {
  int32_t dw = 0, dh = 0;
  form->DrawableSize(dw, dh);
  if (dw > 0 && dh > 0) {
    x += (dw - (2 * x + width)) / 2;
    y += (dh - (2 * y + height)) / 2;
  }
  rect[0] = x, rect[1] = dh - y - height, rect[2] = width, rect[3] = height;
}

void SetViewRectangle(const GLint rect[4]) {
  glViewport(rect[0], rect[1], rect[2], rect[3]);
  glScissor(rect[0], rect[1], rect[2], rect[3]);
}

// Drawing starts with the instance's surface current and its view's rectangle set: two
// instances may draw on two surfaces (the editor's views), and making a context current
// may leave another viewport behind.
void DrawOn(G3DStuff& g) {
  GlShared& gl = Gl();
  if (!g.Form) return;
  gl.Form = g.Form;
  gl.Live = g.Form->MakeCurrent();
  if (!gl.Live) return;
  int32_t dw = 0, dh = 0;
  g.Form->DrawableSize(dw, dh);
  GLint rect[4];
  ViewRectangle(g.Form, (dw - g.Width) / 2, (dh - g.Height) / 2, g.Width, g.Height, rect);
  SetViewRectangle(rect);
}

} // namespace

void BackStart(G3DStuff& g) {
  G3DBackStuff& back = GlBack(g);
  back.Queue.clear();
  back.Queue.reserve(FaceQueueSize);
  g.Near = 1;
  g.ViewWidth = static_cast<uint16_t>(2 * g.CentreX);
  g.ViewHeight = static_cast<uint16_t>(std::max(2 * g.CentreY - 1, 0));
  GlShared& gl = Gl();
  gl.Form = g.Form;
  gl.Live = g.Form && g.Form->MakeCurrent();
  if (!gl.Live) return;
  AdoptContext();
  glEnable(GL_SCISSOR_TEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glAlphaFunc(GL_GREATER, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_CULL_FACE); // the engine culls while queueing
  glDisable(GL_LIGHTING);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The first frame is drawn where the game will present it: centred in the client area.
  int32_t dw = 0, dh = 0;
  g.Form->DrawableSize(dw, dh);
  GLint rect[4];
  ViewRectangle(g.Form, (dw - g.Width) / 2, (dh - g.Height) / 2, g.Width, g.Height, rect);
  SetViewRectangle(rect);
}

// The mirror (the engine's axes are left-handed), the perspective of the view's field,
// the roll and the look-at all go on the projection matrix; the model-view stays identity
// because queued corners are already relative to the camera.
void BackSetCamera(G3DStuff& g) {
  G3DBackStuff& back = GlBack(g);
  back.Queue.clear();
  if (g.Form != Gl().Form) DrawOn(g); // the clear that starts a frame did it otherwise
  if (!Gl().Live) return;
  glClear(GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const GLfloat mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glMultMatrixf(mirror);
  if (g.CentreY != 0) {
    // The projection every caller shares (G3DProjection), in units of VertexScale.
    const G3DProjectionStuff p = G3DProjection(g);
    const double n = p.Near / VertexScale, f = p.Far / VertexScale;
    const GLdouble perspective[16] = {p.ScaleX,
                                      0,
                                      0,
                                      0,
                                      0,
                                      p.ScaleY,
                                      0,
                                      0,
                                      0,
                                      0,
                                      (f + n) / (n - f),
                                      -1,
                                      0,
                                      0,
                                      2 * f * n / (n - f),
                                      0};
    glMultMatrixd(perspective);
  }
  glRotatef(static_cast<GLfloat>(-g.CameraRoll * 180.0 / 16384.0), 0, 0, 1);
  const float cy = G3DCos(g.CameraYaw), sy = G3DSin(g.CameraYaw);
  const float cp = G3DCos(g.CameraPitch), sp = G3DSin(g.CameraPitch);
  gluLookAt(0, 0, 0, sy * cp, sp, cy * cp, 0, cp, 0);
  glMatrixMode(GL_MODELVIEW);
}

void G3DStop(Surface* form) {
  GlShared& gl = Gl();
  if (form) form->ReleaseCurrent();
  if (!form || form == gl.Form) {
    gl.Form = nullptr;
    gl.Live = false;
  }
}

void G3DFullScreen(Surface* form, G3DStuff& g) {
  g.FullScreen = true;
  // The display mode takes sizes in multiples of 4.
  if (form) form->SetFullScreen(true, g.Width / 4 * 4, g.Height / 4 * 4);
}

void G3DWindowed(Surface* form, G3DStuff& g) {
  g.FullScreen = false;
  if (form) form->SetFullScreen(false, g.Width, g.Height);
}

void G3DSetPalette(Surface*, G3DStuff& g) {
  GlBack(g);
}

// Clears to a main-palette colour. The drawable outside the view is cleared to black too,
// so a window larger than the view shows no leftovers of earlier frames.
void G3DClearScreen(uint8_t colour, G3DStuff& g) {
  GlBack(g);
  DrawOn(g);
  if (!Gl().Live) return;
  if (g.StereoOn) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  int32_t dw = 0, dh = 0;
  if (g.Form) g.Form->DrawableSize(dw, dh);
  if (box[0] > 0 || box[1] > 0 || box[2] < dw || box[3] < dh) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
  }
  float rgb[3] = {g.MainPalette[colour] / 256.0f, g.MainPalette[256 + colour] / 256.0f,
                  g.MainPalette[512 + colour] / 256.0f};
  // In the stereoscopic mode the eyes' channels start at the colour's grey and the channel
  // no eye draws in at black: left as the colour, it would veil one eye's picture.
  if (g.StereoOn) {
    const float grey = (rgb[0] + rgb[1] + rgb[2]) / 3;
    rgb[0] = grey;
    for (int c = 1; c < 3; ++c) rgb[c] = g.StereoMask[c] ? grey : 0.0f;
  }
  glClearColor(rgb[0], rgb[1], rgb[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Unlit surfaces do not fade in this build: the fog colour only gives the clear colour.
void G3DSetFogColour(G3DStuff& g, int32_t r, int32_t green, int32_t b) {
  GlBack(g);
  std::fill(g.ShadeTable.begin(), g.ShadeTable.end(),
            NearestColour(g.MainPalette.data(), r, green, b, 0, 255));
}

// Red-left glasses, as the software build shows them: the displaced eye, one gap to the
// camera's left, is drawn in red; StereoMask is the camera's (right) eye: green when the
// two colours have green and no blue (red/green, in either order), blue otherwise.
void G3DStereoOn(uint8_t, uint8_t g1, uint8_t b1, uint8_t, uint8_t g2, uint8_t b2, int32_t gap,
                 G3DStuff& g, Surface*) {
  g.StereoOn = true;
  g.StereoGap = gap;
  const bool green = (g1 != 0 || g2 != 0) && b1 == 0 && b2 == 0;
  g.StereoMask[0] = 0;
  g.StereoMask[1] = green;
  g.StereoMask[2] = !green;
}

void G3DStereoOff(G3DStuff& g, Surface*) {
  g.StereoOn = false;
  if (Gl().Live) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The viewport and scissor box are set before the swap, so they take effect from the next
// frame on.
void G3DShowFrame(Surface* form, bool, int32_t x, int32_t y, int32_t width, int32_t height,
                  G3DStuff& g) {
  GlBack(g);
  GlShared& gl = Gl();
  if (!form || !gl.Live || width <= 0 || height <= 0) return;
  // Presenting makes the form's framebuffer the one bound.
  if (form != gl.Form) {
    gl.Form = form;
    if (!(gl.Live = form->MakeCurrent())) return;
  }
  GLint rect[4];
  ViewRectangle(form, x, y, width, height, rect);
  SetViewRectangle(rect);
  int32_t dw = 0, dh = 0;
  form->DrawableSize(dw, dh);
  form->PresentGl(rect[0], dh - rect[1] - rect[3], rect[2], rect[3]);
}

// OpenGL back-end: the face queue drawn far to near, flat faces in corner 1's colour and
// textured faces Gouraud-shaded, once per eye in the stereoscopic mode.
#include <GL/gl.h>

#include "engine/gl/gl.h"

void G3DAddMesh(const MeshStuff* mesh, int32_t x, int32_t y, int32_t z, int32_t yaw, int32_t roll,
                int32_t pitch, int32_t light, int32_t transparency, G3DStuff& g) {
  G3DBackStuff& back = GlBack(g);
  if (back.Queue.size() != static_cast<size_t>(g.FaceCount)) back.Queue.resize(g.FaceCount);
  QueueMeshFaces(mesh, x, y, z, yaw, roll, pitch, light, transparency, g, back.Queue);
}

namespace {

// Texture corners of the two halves, pulled in by 0.005 against bleeding.
constexpr GLfloat FirstHalf[3][2] = {{0.005f, 0.005f}, {0.995f, 0.005f}, {0.995f, 0.995f}};
constexpr GLfloat SecondHalf[3][2] = {{0.995f, 0.995f}, {0.005f, 0.995f}, {0.005f, 0.005f}};

// One queued face; (dx, dz) moves every corner (the second eye).
void DrawQueuedFace(const QueuedFaceStuff& q, float dx, float dz) {
  if (q.Opacity == 1.0f)
    glDisable(GL_BLEND);
  else
    glEnable(GL_BLEND);
  if (q.Flat) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    const float lit = 1.0f - q.Shade[0];
    glColor4f(lit * q.R, lit * q.G, lit * q.B, q.Opacity);
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < 3; ++k)
      glVertex3f((q.X[k] + dx) / VertexScale, q.Y[k] / VertexScale, (q.Z[k] + dz) / VertexScale);
    glEnd();
    return;
  }
  glEnable(GL_TEXTURE_2D);
  if (q.Keyed)
    glEnable(GL_ALPHA_TEST);
  else
    glDisable(GL_ALPHA_TEST);
  const GlShared& gl = Gl();
  const bool known = q.Image >= 0 && q.Image < static_cast<int32_t>(gl.TextureNames.size());
  glBindTexture(GL_TEXTURE_2D, known ? gl.TextureNames[q.Image] : 0);
  const GLfloat(*uv)[2] = q.FirstHalf ? FirstHalf : SecondHalf;
  glBegin(GL_TRIANGLES);
  for (int k = 0; k < 3; ++k) {
    const float lit = 1.0f - q.Shade[k];
    glColor4f(lit, lit, lit, q.Opacity);
    glTexCoord2f(uv[k][0], uv[k][1]);
    glVertex3f((q.X[k] + dx) / VertexScale, q.Y[k] / VertexScale, (q.Z[k] + dz) / VertexScale);
  }
  glEnd();
}

void DrawQueue(const G3DStuff& g, const G3DBackStuff& back, float dx, float dz) {
  for (int32_t i = 0; i < g.FaceCount; ++i) DrawQueuedFace(back.Queue[g.DrawOrder[i].Face], dx, dz);
}

} // namespace

void G3DRenderFaces(G3DStuff& g) {
  G3DBackStuff& back = GlBack(g);
  if (back.Queue.size() < static_cast<size_t>(g.FaceCount)) g.FaceCount = back.Queue.size();
  if (g.FaceCount > 0 && Gl().Live) {
    if (g.DrawOrder.size() < static_cast<size_t>(g.FaceCount)) g.DrawOrder.resize(FaceQueueSize);
    for (int32_t i = 0; i < g.FaceCount; ++i) g.DrawOrder[i] = {i, back.Queue[i].Key};
    SortDrawOrder(g.DrawOrder.data(), g.FaceCount);
    if (!g.StereoOn) {
      DrawQueue(g, back, 0, 0);
    } else {
      glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
      DrawQueue(g, back, 0, 0);
      glColorMask(GL_FALSE, g.StereoMask[1] ? GL_TRUE : GL_FALSE,
                  g.StereoMask[2] ? GL_TRUE : GL_FALSE, GL_FALSE);
      glClear(GL_DEPTH_BUFFER_BIT);
      // One gap along the camera's right and one along its forward direction.
      const float cy = G3DCos(g.CameraYaw), sy = G3DSin(g.CameraYaw);
      DrawQueue(g, back, g.StereoGap * (cy + sy), g.StereoGap * (cy - sy));
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
  }
  g.FaceCount = 0;
  g.LastLight = -1;
  back.Queue.clear();
}

// OpenGL back-end: the face queue drawn far to near from vertex arrays, flat faces in corner
// 1's colour and textured faces Gouraud-shaded, once per eye in the stereoscopic mode.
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

// The states a face asks for. Runs of faces that ask for the same are sent in one draw,
// which keeps the sorted order while sparing the driver a state change and a draw per face.
struct FaceState {
  bool Blend = false, Textured = false, AlphaTest = false;
  GLuint Texture = 0;
  bool operator==(const FaceState&) const = default;
};

FaceState StateOf(const QueuedFaceStuff& q) {
  FaceState s;
  s.Blend = q.Opacity != 1.0f; // opacity exactly 1 draws without blending
  s.Textured = !q.Flat;
  if (s.Textured) {
    s.AlphaTest = q.Keyed;
    const GlShared& gl = Gl();
    const bool known = q.Image >= 0 && q.Image < static_cast<int32_t>(gl.TextureNames.size());
    s.Texture = known ? gl.TextureNames[q.Image] : 0;
  }
  return s;
}

void Apply(const FaceState& s) {
  if (s.Blend)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  if (s.Textured)
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
  if (s.AlphaTest)
    glEnable(GL_ALPHA_TEST);
  else
    glDisable(GL_ALPHA_TEST);
  if (s.Textured) glBindTexture(GL_TEXTURE_2D, s.Texture);
}

// A queued face's three corners; (dx, dz) moves every corner (the second eye). A flat face
// takes corner 1's shade for all three corners.
void PutFace(const QueuedFaceStuff& q, float dx, float dz, GlVertex* out) {
  const GLfloat(*uv)[2] = q.FirstHalf ? FirstHalf : SecondHalf;
  for (int k = 0; k < 3; ++k) {
    GlVertex& v = out[k];
    if (q.Flat) {
      const float lit = 1.0f - q.Shade[0];
      v.R = lit * q.R;
      v.G = lit * q.G;
      v.B = lit * q.B;
      v.U = v.V = 0;
    } else {
      const float lit = 1.0f - q.Shade[k];
      v.R = v.G = v.B = lit;
      v.U = uv[k][0];
      v.V = uv[k][1];
    }
    v.A = q.Opacity;
    v.X = (q.X[k] + dx) / VertexScale;
    v.Y = q.Y[k] / VertexScale;
    v.Z = (q.Z[k] + dz) / VertexScale;
  }
}

// The sorted faces as vertex arrays, one glDrawArrays per run of faces in the same state.
void DrawQueue(const G3DStuff& g, G3DBackStuff& back, float dx, float dz) {
  std::vector<GlVertex>& vertices = back.Vertices;
  vertices.resize(3 * static_cast<size_t>(g.FaceCount));
  for (int32_t i = 0; i < g.FaceCount; ++i)
    PutFace(back.Queue[g.DrawOrder[i].Face], dx, dz, &vertices[3 * static_cast<size_t>(i)]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(GlVertex), &vertices[0].X);
  glColorPointer(4, GL_FLOAT, sizeof(GlVertex), &vertices[0].R);
  glTexCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &vertices[0].U);
  int32_t first = 0;
  FaceState current = StateOf(back.Queue[g.DrawOrder[0].Face]);
  for (int32_t i = 1; i <= g.FaceCount; ++i) {
    const bool end = i == g.FaceCount;
    const FaceState next = end ? current : StateOf(back.Queue[g.DrawOrder[i].Face]);
    if (!end && next == current) continue;
    Apply(current);
    glDrawArrays(GL_TRIANGLES, 3 * first, 3 * (i - first));
    first = i;
    current = next;
  }
  // The rest of the back-end and the host draw without client arrays.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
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
      // The camera is the right eye; the displaced eye, drawn second, the left one in red.
      glColorMask(GL_FALSE, g.StereoMask[1] ? GL_TRUE : GL_FALSE,
                  g.StereoMask[2] ? GL_TRUE : GL_FALSE, GL_FALSE);
      DrawQueue(g, back, 0, 0);
      glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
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

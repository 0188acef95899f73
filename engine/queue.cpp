// Queueing a mesh for the OpenGL and Direct3D builds.
#include "engine/queue.h"

#include <algorithm>
#include <cmath>

#include "media/numbers.h"

// The base level is light / 256, so 128 gives 0.5; each light with a positive reach then adds its
// share, and the sum is clamped to 0..1.
float LightLevel(const G3DStuff& g, int32_t light, float x, float y, float z) {
  float level = static_cast<float>(light) / 256.0f;
  // With no lights only the base counts, still clamped, so a light below 0 gives 0 and one of 256
  // or more gives 1.
  if (g.LastLight < 0) return std::clamp(level, 0.0f, 1.0f);
  for (int32_t i = 0; i <= g.LastLight; ++i) {
    const LightStuff& l = g.Lights[i];
    if (l.LightReach <= 0) continue; // a negative radius reaches nowhere
    // The point is camera-relative and the light is not, so the camera is subtracted from the
    // light before measuring.
    const double dx = static_cast<double>(l.LightX) - g.CameraX - x;
    const double dy = static_cast<double>(l.LightY) - g.CameraY - y;
    const double dz = static_cast<double>(l.LightZ) - g.CameraZ - z;
    const double distance = Rounded(std::sqrt(dx * dx + dy * dy + dz * dz));
    // The distance is rounded first; with reach 101 and distance 49 this adds 1 - 50/101, about
    // 0.505, and from distance 100 on it adds nothing.
    level += static_cast<float>(1.0 - std::min(1.0, (distance + 1) / l.LightReach));
  }
  return std::clamp(level, 0.0f, 1.0f);
}

namespace {

// A directional sprite: a rectangle W x H centred on its vertex, facing the camera and upright
// in the world (the camera's roll turns it with the world), showing the view of the object
// from the camera's direction turned by the mesh's yaw, as the software build picks it. Two
// keyed faces, top-left to bottom-right in each image's two texture halves.
void QueueSprite(const MeshStuff& mesh, const FaceStuff& f, int32_t x, int32_t z, int32_t yaw,
                 int32_t light, int32_t transparency, G3DStuff& g,
                 std::vector<QueuedFaceStuff>& queue) {
  // Reads the camera-relative vertices that QueueMeshFaces has just written, so it only gives
  // sense after that loop.
  const ScratchMeshStuff& s = ScratchMesh();
  const float p[3] = {static_cast<float>(s.X[f.V1]), static_cast<float>(s.Y[f.V1]),
                      static_cast<float>(s.Z[f.V1])};
  const float depth =
      g.ViewMatrix[2][0] * p[0] + g.ViewMatrix[2][1] * p[1] + g.ViewMatrix[2][2] * p[2];
  // A sprite at or before the near distance is dropped, as is one whose two faces would not both
  // fit in the queue.
  if (depth <= g.Near || g.FaceCount + 2 > FaceQueueSize) return;
  const TextureStuff texture = f.Material < TextureCount ? g.Textures[f.Material] : TextureStuff{};
  // The image range First..Last of the texture gives the number of views; an empty or reversed
  // range counts as one.
  int64_t views = int64_t{texture.Last} - texture.First + 1;
  if (views <= 0) views = 1;
  // The bearing uses the unrotated mesh vertex plus the placement, in the X-Z plane only.
  const double dx = static_cast<double>(mesh.X[f.V1]) + x - g.CameraX;
  const double dz = static_cast<double>(mesh.Z[f.V1]) + z - g.CameraZ;
  int64_t a = Rounded(std::atan2(dz, dx) * 180.0 / M_PI);
  if (a < 0) a += 360;
  // Yaw counts 16384 per half turn, so 8192 takes 90 degrees off the bearing; C++ % keeps the
  // sign, hence the second wrap below.
  a -= int64_t{yaw} * 180 / 16384;
  // With 8 views, First 10 and a bearing of 100 after the yaw: 100 + 160/8 = 120, then 120 * 8 /
  // 360 = 2, so image 12.
  a = (a + 160 / views) % 360;
  if (a < 0) a += 360;
  const int64_t image = a * views / 360 + texture.First;

  // The camera's right and up without its roll, in world axes.
  float r[3][3];
  RotationMatrix(g.CameraYaw, g.CameraPitch, 0, r);
  // For a sprite face V2 and V3 are the width and height, not vertex indices.
  const float hw = f.V2 / 2.0f, hh = f.V3 / 2.0f;
  const auto corner = [&](float right, float up, float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = p[k] + right * r[0][k] + up * r[1][k];
  };
  float tl[3], tr[3], br[3], bl[3];
  corner(-hw, hh, tl), corner(hw, hh, tr), corner(hw, -hh, br), corner(-hw, -hh, bl);
  // The two triangles share the tl-br diagonal; FirstHalf tells the drawer which texture half each
  // one uses.
  const float* halves[2][3] = {{tl, tr, br}, {br, bl, tl}};
  QueuedFaceStuff q{};
  // Transparency is the mesh's plus the face's, in percent: 30 + 20 gives opacity 0.5, and 100 or
  // more gives 0.
  q.Opacity = std::max(0.0f, 1.0f - static_cast<float>(transparency + f.Transparency) / 100.0f);
  // The depth key is the sum of the absolute camera-relative coordinates, truncated.
  q.Key = Trunc(std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]));
  // An image number outside 0..ImageCount-1 falls back to image 0.
  q.Image = image >= 0 && image < ImageCount ? static_cast<int32_t>(image) : 0;
  q.Keyed = true;
  // One shade, taken at the sprite's centre, serves all its corners.
  const float shade = 1.0f - LightLevel(g, light, p[0], p[1], p[2]);
  for (int half = 0; half < 2; ++half) {
    for (int k = 0; k < 3; ++k) {
      q.X[k] = halves[half][k][0], q.Y[k] = halves[half][k][1], q.Z[k] = halves[half][k][2];
      q.Shade[k] = shade;
    }
    q.FirstHalf = half == 0;
    queue.push_back(q);
    ++g.FaceCount;
  }
}

} // namespace

void QueueMeshFaces(const MeshStuff* mesh, int32_t x, int32_t y, int32_t z, int32_t yaw,
                    int32_t roll, int32_t pitch, int32_t light, int32_t transparency, G3DStuff& g,
                    std::vector<QueuedFaceStuff>& queue) {
  if (!mesh) return;
  ScratchMeshStuff& s = ScratchMesh();
  const int32_t vertices = mesh->LastVertex + 1;
  // The scratch mesh holds this mesh's camera-relative vertices for the face loop and QueueSprite;
  // a mesh with more vertices than it has room for is skipped whole.
  if (vertices > s.VertexRoom) return;
  float r[3][3];
  // With all angles zero the rotation is skipped and the vertices are copied as they are.
  const bool rotate = yaw != 0 || roll != 0 || pitch != 0;
  RotationMatrix(yaw, pitch, roll, r);
  // Placement minus camera is taken in 64 bits so the subtraction itself cannot wrap; the sums are
  // cast back to 32 bits at the end.
  const int64_t ox = int64_t{x} - g.CameraX, oy = int64_t{y} - g.CameraY,
                oz = int64_t{z} - g.CameraZ;
  for (int32_t i = 0; i < vertices; ++i) {
    int64_t p[3] = {mesh->X[i], mesh->Y[i], mesh->Z[i]};
    if (rotate) RotateVertex(r, mesh->X[i], mesh->Y[i], mesh->Z[i], p);
    const int64_t px = p[0], py = p[1], pz = p[2];
    s.X[i] = static_cast<int32_t>(px + ox);
    s.Y[i] = static_cast<int32_t>(py + oy);
    s.Z[i] = static_cast<int32_t>(pz + oz);
  }

  for (int32_t i = 0; i <= mesh->LastFace; ++i) {
    const FaceStuff& f = mesh->Faces[i];
    if (f.Kind == KindSprite) {
      // Only V1 is a vertex for a sprite, so only it is checked; QueueSprite checks the queue room
      // itself.
      if (f.V1 < vertices) QueueSprite(*mesh, f, x, z, yaw, light, transparency, g, queue);
      continue;
    }
    if (f.V1 >= vertices || f.V2 >= vertices || f.V3 >= vertices) continue;
    // Returning rather than continuing, since no later face would fit either.
    if (g.FaceCount >= FaceQueueSize) return; // a full queue drops further faces
    QueuedFaceStuff q{};
    const uint16_t corner[3] = {f.V1, f.V2, f.V3};
    for (int k = 0; k < 3; ++k) {
      q.X[k] = static_cast<float>(s.X[corner[k]]);
      q.Y[k] = static_cast<float>(s.Y[corner[k]]);
      q.Z[k] = static_cast<float>(s.Z[corner[k]]);
    }
    // Corners are camera-relative, so the camera is the origin and the corner sum is three times
    // the centroid; the normal is (V2-V1) x (V3-V1), and when it points along the line from the
    // camera to the face (positive dot) the face is turned away and, unless double-sided, dropped.
    if (!f.DoubleSided) {
      const float ax = q.X[1] - q.X[0], ay = q.Y[1] - q.Y[0], az = q.Z[1] - q.Z[0];
      const float bx = q.X[2] - q.X[0], by = q.Y[2] - q.Y[0], bz = q.Z[2] - q.Z[0];
      const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
      if ((q.X[0] + q.X[1] + q.X[2]) * nx + (q.Y[0] + q.Y[1] + q.Y[2]) * ny +
              (q.Z[0] + q.Z[1] + q.Z[2]) * nz >
          0)
        continue;
    }
    q.Opacity = std::max(0.0f, 1.0f - static_cast<float>(transparency + f.Transparency) / 100.0f);
    // Key as for sprites but from the centroid: a centroid of (3, -4, 10) gives 17.
    q.Key = Trunc(std::fabs((q.X[0] + q.X[1] + q.X[2]) / 3) +
                  std::fabs((q.Y[0] + q.Y[1] + q.Y[2]) / 3) +
                  std::fabs((q.Z[0] + q.Z[1] + q.Z[2]) / 3));
    // Every kind numbered at or above KindFlat is drawn in a flat colour, so the order of the kind
    // constants matters.
    q.Flat = f.Kind >= KindFlat;
    if (q.Flat) {
      // The low byte of Material picks a colour from the planar palette (red, green, then blue
      // blocks of 256); dividing by 256 maps 255 to about 0.996.
      const uint8_t colour = static_cast<uint8_t>(f.Material);
      q.R = g.ColourPalette[colour] / 256.0f;
      q.G = g.ColourPalette[256 + colour] / 256.0f;
      q.B = g.ColourPalette[512 + colour] / 256.0f;
    } else {
      // Textured faces show the texture's current image; a material beyond the texture table shows
      // image 0.
      q.Image = f.Material < TextureCount ? g.Textures[f.Material].Current : 0;
      q.Keyed = f.Kind == KindKeyed;
    }
    // Orientation 0 selects the first texture half, any other value the second.
    q.FirstHalf = f.Orientation == 0;
    // Each corner is shaded from its own position.
    for (int k = 0; k < 3; ++k) q.Shade[k] = 1.0f - LightLevel(g, light, q.X[k], q.Y[k], q.Z[k]);
    queue.push_back(q);
    ++g.FaceCount;
  }
}

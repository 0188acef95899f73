// Queueing a mesh for the OpenGL and Direct3D builds.
#include "engine/queue.h"

#include <algorithm>
#include <cmath>

#include "media/numbers.h"

float LightLevel(const G3DStuff& g, int32_t light, float x, float y, float z) {
  float level = static_cast<float>(light) / 256.0f;
  if (g.LastLight < 0) return std::clamp(level, 0.0f, 1.0f);
  for (int32_t i = 0; i <= g.LastLight; ++i) {
    const LightStuff& l = g.Lights[i];
    if (l.LightReach <= 0) continue; // a negative radius reaches nowhere
    const double dx = static_cast<double>(l.LightX) - g.CameraX - x;
    const double dy = static_cast<double>(l.LightY) - g.CameraY - y;
    const double dz = static_cast<double>(l.LightZ) - g.CameraZ - z;
    const double distance = Rounded(std::sqrt(dx * dx + dy * dy + dz * dz));
    level += static_cast<float>(1.0 - std::min(1.0, (distance + 1) / l.LightReach));
  }
  return std::clamp(level, 0.0f, 1.0f);
}

void QueueMeshFaces(const MeshStuff* mesh, int32_t x, int32_t y, int32_t z, int32_t yaw,
                    int32_t roll, int32_t pitch, int32_t light, int32_t transparency, G3DStuff& g,
                    std::vector<QueuedFaceStuff>& queue) {
  if (!mesh) return;
  ScratchMeshStuff& s = ScratchMesh();
  const int32_t vertices = mesh->LastVertex + 1;
  if (vertices > s.VertexRoom) return;
  float r[3][3];
  const bool rotate = yaw != 0 || roll != 0 || pitch != 0;
  RotationMatrix(yaw, pitch, roll, r);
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
    if (f.Kind == KindSprite) continue;
    if (f.V1 >= vertices || f.V2 >= vertices || f.V3 >= vertices) continue;
    if (g.FaceCount >= FaceQueueSize) return; // a full queue drops further faces
    QueuedFaceStuff q{};
    const uint16_t corner[3] = {f.V1, f.V2, f.V3};
    for (int k = 0; k < 3; ++k) {
      q.X[k] = static_cast<float>(s.X[corner[k]]);
      q.Y[k] = static_cast<float>(s.Y[corner[k]]);
      q.Z[k] = static_cast<float>(s.Z[corner[k]]);
    }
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
    q.Key = Trunc(std::fabs((q.X[0] + q.X[1] + q.X[2]) / 3) +
                  std::fabs((q.Y[0] + q.Y[1] + q.Y[2]) / 3) +
                  std::fabs((q.Z[0] + q.Z[1] + q.Z[2]) / 3));
    q.Flat = f.Kind >= KindFlat;
    if (q.Flat) {
      const uint8_t colour = static_cast<uint8_t>(f.Material);
      q.R = g.ColourPalette[colour] / 256.0f;
      q.G = g.ColourPalette[256 + colour] / 256.0f;
      q.B = g.ColourPalette[512 + colour] / 256.0f;
    } else {
      q.Image = f.Material < TextureCount ? g.Textures[f.Material].Current : 0;
      q.Keyed = f.Kind == KindKeyed;
    }
    q.FirstHalf = f.Orientation == 0;
    for (int k = 0; k < 3; ++k) q.Shade[k] = 1.0f - LightLevel(g, light, q.X[k], q.Y[k], q.Z[k]);
    queue.push_back(q);
    ++g.FaceCount;
  }
}

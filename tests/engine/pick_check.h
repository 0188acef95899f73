// The ray through a pixel meets what the build drew there: a box drawn on black from
// cameras turned every way, each pixel's ray against the box, away from its outline.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/g3d.h"
#include "engine/mesh.h"

namespace pick_check {

// An axis-aligned box of flat colour, its faces seen from both sides.
inline MeshStuff* Box(int32_t half, uint16_t colour) {
  MeshStuff* mesh = nullptr;
  G3DNewMesh(mesh, 7, 11);
  for (int i = 0; i < 8; ++i) {
    mesh->X[i] = i & 1 ? half : -half;
    mesh->Y[i] = i & 2 ? half : -half;
    mesh->Z[i] = i & 4 ? half : -half;
  }
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (int q = 0; q < 6; ++q) {
    const auto v = [&](int k) { return static_cast<uint16_t>(quads[q][k]); };
    mesh->Faces[2 * q] = {v(0), v(1), v(2), colour, 0, 1, KindFlat, 0};
    mesh->Faces[2 * q + 1] = {v(0), v(2), v(3), colour, 0, 1, KindFlat, 0};
  }
  return mesh;
}

// Whether the ray from the origin along dir meets the box [low, high].
inline bool Meets(const float dir[3], const double low[3], const double high[3]) {
  double enter = 0, leave = 1e30;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(dir[k]) < 1e-9) {
      if (low[k] > 0 || high[k] < 0) return false;
      continue;
    }
    double a = low[k] / dir[k], b = high[k] / dir[k];
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a), leave = std::min(leave, b);
  }
  return enter <= leave;
}

struct Camera {
  int32_t Yaw, Pitch, Roll;
};

// One frame: black, the camera at the origin, the box at (x, y, z) in full light.
inline void DrawBox(G3DStuff& g, MeshStuff* box, const Camera& c, int32_t x, int32_t y, int32_t z) {
  G3DClearScreen(0, g);
  G3DSetCamera(0, 0, 0, c.Yaw, c.Pitch, c.Roll, g);
  G3DAddMesh(box, x, y, z, 0, 0, 0, 255, 0, g);
  G3DRenderFaces(g);
}

inline const Camera Cameras[] = {
    {0, 0, 0}, {5000, -3000, 0}, {-12000, 5000, 0}, {30000, 2000, 2500}, {9000, -7000, -4000}};

// Draws the box in front of each camera, off the view's centre, and compares. draw(camera,
// x, y, z) draws one frame with the camera at the origin and the box of half side half at
// (x, y, z); covered(x, y) tells a pixel of the box from the black around it. Pixels within margin
// of the outline may go either way (the software rasteriser's spans round their ends to whole
// pixels).
inline void
RaysMeetWhatIsDrawn(G3DStuff& g, int32_t half, int margin,
                    const std::function<void(const Camera&, int32_t x, int32_t y, int32_t z)>& draw,
                    const std::function<bool(int32_t x, int32_t y)>& covered) {
  for (const Camera& c : Cameras) {
    SCOPED_TRACE("yaw " + std::to_string(c.Yaw) + " pitch " + std::to_string(c.Pitch) + " roll " +
                 std::to_string(c.Roll));
    float m[3][3];
    RotationMatrix(c.Yaw, c.Pitch, c.Roll, m);
    // Ahead, a little right and up: rays through the box are not all near the axis.
    int32_t centre[3];
    for (int k = 0; k < 3; ++k)
      centre[k] = static_cast<int32_t>(std::lround(1500 * m[2][k] + 250 * m[0][k] + 150 * m[1][k]));
    draw(c, centre[0], centre[1], centre[2]);
    const double low[3] = {double(centre[0] - half), double(centre[1] - half),
                           double(centre[2] - half)};
    const double high[3] = {double(centre[0] + half), double(centre[1] + half),
                            double(centre[2] + half)};
    int inside = 0, wrong = 0;
    for (int32_t y = margin; y + margin < g.Height; ++y)
      for (int32_t x = margin; x + margin < g.Width; ++x) {
        const bool here = covered(x, y);
        bool edge = false;
        for (int dy = -margin; dy <= margin && !edge; ++dy)
          for (int dx = -margin; dx <= margin; ++dx)
            if (covered(x + dx, y + dy) != here) edge = true;
        if (edge) continue;
        float dir[3];
        ASSERT_TRUE(G3DPixelRay(g, x + 0.5f, y + 0.5f, dir));
        inside += here;
        if (Meets(dir, low, high) != here) {
          ++wrong;
          ADD_FAILURE() << "pixel " << x << "," << y << (here ? " drawn" : " not drawn");
        }
      }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(wrong, 0);
  }
}

} // namespace pick_check

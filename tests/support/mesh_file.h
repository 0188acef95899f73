// ".3do" mesh files for tests: counts, the X, Y and Z arrays, then the faces.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

struct MeshFileFace {
  uint16_t V1, V2, V3, Material, Orientation, DoubleSided, Kind, Transparency;
};

inline void WriteMeshFile(const std::string& path,
                          const std::vector<std::array<int32_t, 3>>& vertices,
                          const std::vector<MeshFileFace>& faces) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto i32 = [&](int32_t v) {
    u16(uint16_t(uint32_t(v)));
    u16(uint16_t(uint32_t(v) >> 16));
  };
  u16(uint16_t(vertices.size() - 1));
  u16(uint16_t(faces.size() - 1));
  for (int axis = 0; axis < 3; ++axis)
    for (const auto& v : vertices) i32(v[axis]);
  for (const MeshFileFace& f : faces)
    for (uint16_t w :
         {f.V1, f.V2, f.V3, f.Material, f.Orientation, f.DoubleSided, f.Kind, f.Transparency})
      u16(w);
  WriteBytes(path, b);
}

// A box from (x0, y0, z0) to (x1, y1, z1) as one flat face per corner triple; enough for
// shapes and loading.
inline void WriteBoxMesh(const std::string& path, int32_t x0, int32_t y0, int32_t z0, int32_t x1,
                         int32_t y1, int32_t z1) {
  WriteMeshFile(path,
                {{x0, y0, z0},
                 {x1, y0, z0},
                 {x1, y0, z1},
                 {x0, y0, z1},
                 {x0, y1, z0},
                 {x1, y1, z0},
                 {x1, y1, z1},
                 {x0, y1, z1}},
                {{4, 5, 6, 66, 0, 0, 3, 0}, {6, 7, 4, 66, 1, 0, 3, 0}});
}

// Cube objects: face meshes and cube deformation.
#include "world/cube.h"

#include "engine/mesh.h"
#include "media/numbers.h"
#include "world/collision.h"

namespace {

struct FaceMeshTable {
  int32_t V[4][3];    // vertices (x, y, z)
  uint16_t T[2][3];   // the two triangles' corners
  uint16_t Orient[2]; // their orientations
};

// Faces A..F.
constexpr FaceMeshTable FaceTable[6] = {
    {{{256, 256, -256}, {256, -256, -256}, {-256, -256, -256}, {-256, 256, -256}},
     {{3, 0, 1}, {1, 2, 3}},
     {0, 1}},
    {{{256, 256, -256}, {256, 256, 256}, {256, -256, 256}, {256, -256, -256}},
     {{0, 1, 2}, {2, 3, 0}},
     {0, 1}},
    {{{256, 256, 256}, {-256, 256, 256}, {-256, -256, 256}, {256, -256, 256}},
     {{0, 1, 2}, {2, 3, 0}},
     {0, 1}},
    {{{-256, -256, 256}, {-256, 256, 256}, {-256, 256, -256}, {-256, -256, -256}},
     {{1, 2, 3}, {3, 0, 1}},
     {0, 1}},
    {{{256, 256, 256}, {256, 256, -256}, {-256, 256, -256}, {-256, 256, 256}},
     {{1, 2, 3}, {3, 0, 1}},
     {1, 0}},
    {{{-256, -256, 256}, {-256, -256, -256}, {256, -256, -256}, {256, -256, 256}},
     {{1, 2, 3}, {3, 0, 1}},
     {0, 1}},
};

constexpr uint16_t FaceColour = 66;

// The stretch of a cell as a height offset: percent of the 512-unit cell.
int32_t StretchUnits(int32_t x, int32_t y, int32_t z) {
  return GetStretch(Level, x, y, z) * 512 / 100;
}

} // namespace

void BuildFaceMeshes() {
  for (int f = 0; f < 6; ++f) {
    MeshStuff*& mesh = Level.FaceMeshes[f];
    G3DNewMesh(mesh, 3, 1);
    if (mesh == nullptr) continue;
    for (int v = 0; v < 4; ++v) {
      mesh->X[v] = FaceTable[f].V[v][0];
      mesh->Y[v] = FaceTable[f].V[v][1];
      mesh->Z[v] = FaceTable[f].V[v][2];
    }
    for (int t = 0; t < 2; ++t) {
      FaceStuff& face = mesh->Faces[t];
      face = FaceStuff{};
      face.V1 = FaceTable[f].T[t][0];
      face.V2 = FaceTable[f].T[t][1];
      face.V3 = FaceTable[f].T[t][2];
      face.Orientation = FaceTable[f].Orient[t];
      face.Material = FaceColour;
      face.Kind = KindFlat;
    }
  }
}

void ResetFaceMeshes() {
  for (int f = 0; f < 6; ++f) {
    MeshStuff* mesh = Level.FaceMeshes[f];
    if (mesh == nullptr) continue;
    for (int v = 0; v <= mesh->LastVertex && v < 4; ++v) mesh->Y[v] = FaceTable[f].V[v][1];
  }
}

void ShapeCube(int32_t a, int32_t b, int32_t c) {
  const uint16_t bloc = GetCell(Level, a, b, c);
  BlocStuff& o = BlocAt(bloc);
  if (!o.Cube || bloc >= BlocCount) return;
  // Corners indexed [high x][high z].
  const int32_t top[2][2] = {{256 - StretchUnits(a - 1, b, c - 1), 256 - StretchUnits(a - 1, b, c)},
                             {256 - StretchUnits(a, b, c - 1), 256 - StretchUnits(a, b, c)}};
  const int32_t bottom[2][2] = {
      {StretchUnits(a - 1, b - 1, c - 1) - 256, StretchUnits(a - 1, b - 1, c) - 256},
      {StretchUnits(a, b - 1, c - 1) - 256, StretchUnits(a, b - 1, c) - 256}};
  // The table, not the mesh, says which corner a vertex is: the mesh holds the last
  // cell's deformation.
  for (int f = 0; f < 6; ++f) {
    MeshStuff* mesh = Level.FaceMeshes[f];
    if (mesh == nullptr) continue;
    for (int v = 0; v <= mesh->LastVertex && v < 4; ++v) {
      const int32_t* corner = FaceTable[f].V[v];
      const int hx = corner[0] > 0, hz = corner[2] > 0;
      mesh->Y[v] = corner[1] > 0 ? top[hx][hz] : bottom[hx][hz];
    }
  }
  o.YMax1 = top[0][0] + 256;
  o.YMax2 = top[1][0] + 256;
  o.YMax3 = top[1][1] + 256;
  o.YMax4 = top[0][1] + 256;
  o.YMin = DivTrunc(bottom[0][0] + bottom[1][0] + bottom[0][1] + bottom[1][1], 4) + 256;
}

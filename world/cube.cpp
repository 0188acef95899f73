// Cube objects: face meshes and cube deformation.
#include "world/cube.h"

#include "engine/mesh.h"
#include "media/numbers.h"
#include "world/collision.h"

namespace {

// Builds six shared face meshes for cube cells from a constant table, then bends their vertex
// heights to fit the stretch of the cells around each corner. BuildFaceMeshes fills
// Level.FaceMeshes from FaceTable. ShapeCube overwrites only the Y of each vertex with corner
// heights from CornersOf and writes the same corners into the object's collision box.
// ResetFaceMeshes puts the table's Y back. The meshes are shared by every cube cell, so they hold
// whatever the last shaped cell gave them.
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
  // Integer arithmetic truncates the result. A stretch of 25 gives 25*512/100 = 128 units, and 33
  // gives 16896/100 = 168.
  return GetStretch(Level, x, y, z) * 512 / 100;
}

} // namespace

void BuildFaceMeshes() {
  for (int f = 0; f < 6; ++f) {
    MeshStuff*& mesh = Level.FaceMeshes[f];
    // When no mesh is made, the slot stays null. Every function here and SetFaceMaterial skip a
    // null face mesh.
    G3DNewMesh(mesh, 3, 1);
    if (mesh == nullptr) continue;
    for (int v = 0; v < 4; ++v) {
      mesh->X[v] = FaceTable[f].V[v][0];
      mesh->Y[v] = FaceTable[f].V[v][1];
      mesh->Z[v] = FaceTable[f].V[v][2];
    }
    for (int t = 0; t < 2; ++t) {
      FaceStuff& face = mesh->Faces[t];
      // Value-initialises the whole face, so any field not set below starts from its default.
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
    // Only Y is restored, because ShapeCube changes only Y. The bound on both LastVertex and 4
    // keeps the loop inside the mesh and the table's four rows.
    for (int v = 0; v <= mesh->LastVertex && v < 4; ++v) mesh->Y[v] = FaceTable[f].V[v][1];
  }
}

namespace {

// The heights of a cube cell's corners, indexed [high x][high z], relative to its centre.
struct CubeCorners {
  int32_t Top[2][2], Bottom[2][2];
};

// Top corners sample row b and bottom corners sample row b-1. Each corner is taken from the cell
// at a-1 or a and c-1 or c. A stretch of 25 at (a,b,c) lowers Top[1][1] from 256 to 128. With no
// stretch, every bottom corner stays at -256.
CubeCorners CornersOf(int32_t a, int32_t b, int32_t c) {
  return {{{256 - StretchUnits(a - 1, b, c - 1), 256 - StretchUnits(a - 1, b, c)},
           {256 - StretchUnits(a, b, c - 1), 256 - StretchUnits(a, b, c)}},
          {{StretchUnits(a - 1, b - 1, c - 1) - 256, StretchUnits(a - 1, b - 1, c) - 256},
           {StretchUnits(a, b - 1, c - 1) - 256, StretchUnits(a, b - 1, c) - 256}}};
}

void SetCubeBox(BlocStuff& o, const CubeCorners& k) {
  o.YMax1 = k.Top[0][0] + 256;
  o.YMax2 = k.Top[1][0] + 256;
  o.YMax3 = k.Top[1][1] + 256;
  o.YMax4 = k.Top[0][1] + 256;
  o.YMin = DivTrunc(k.Bottom[0][0] + k.Bottom[1][0] + k.Bottom[0][1] + k.Bottom[1][1], 4) + 256;
}

} // namespace

void ShapeCube(int32_t a, int32_t b, int32_t c) {
  const uint16_t bloc = GetCell(Level, a, b, c);
  BlocStuff& o = BlocAt(bloc);
  if (!o.Cube || bloc >= BlocCount) return;
  const CubeCorners k = CornersOf(a, b, c);
  // The table, not the mesh, says which corner a vertex is: the mesh holds the last
  // cell's deformation.
  for (int f = 0; f < 6; ++f) {
    MeshStuff* mesh = Level.FaceMeshes[f];
    if (mesh == nullptr) continue;
    for (int v = 0; v <= mesh->LastVertex && v < 4; ++v) {
      const int32_t* corner = FaceTable[f].V[v];
      // The table's signs pick the corner. Face B's vertex {256,-256,256} has hx = 1, hz = 1 and a
      // negative y, so it takes k.Bottom[1][1].
      const int hx = corner[0] > 0, hz = corner[2] > 0;
      mesh->Y[v] = corner[1] > 0 ? k.Top[hx][hz] : k.Bottom[hx][hz];
    }
  }
  // The box lives in the object definition, so every cell holding this object sees the box of the
  // cell shaped last.
  SetCubeBox(o, k);
}

void ShapeCubeBox(int32_t a, int32_t b, int32_t c) {
  const uint16_t bloc = GetCell(Level, a, b, c);
  BlocStuff& o = BlocAt(bloc);
  if (!o.Cube || bloc >= BlocCount) return;
  SetCubeBox(o, CornersOf(a, b, c));
}

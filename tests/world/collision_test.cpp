#include "engine/mesh.h"
#include "world/collision.h"
#include "world/cube.h"
#include "world_fixture.h"

namespace {

class Collision : public WorldTest {};

TEST_F(Collision, TopHeightInterpolatesTheFourCorners) {
  BlocStuff& o = Define(2, false);
  o.XMin = 100, o.XMax = 300, o.ZMin = 0, o.ZMax = 400;
  struct Case {
    int32_t y1, y2, y3, y4;
    double lz, lx;
    int32_t top;
  };
  const Case cases[] = {
      {200, 200, 200, 200, 123, 250, 200}, // flat
      {100, 300, 300, 100, 0, 100, 100},   // rising along +x: low edge
      {100, 300, 300, 100, 0, 200, 200},   // half way along x
      {100, 300, 300, 100, 400, 300, 300}, // high x edge
      {0, 0, 400, 400, 100, 150, 100},     // rising along +z, a quarter in
      {0, 100, 400, 0, 200, 300, 250},     // corner 3 alone raised: g at lz 200 = 250
      {0, 100, 400, 0, 200, 200, 125},     // ... half way back to r = 0
      {10, 10, 10, 10, -50, 900, 10},      // outside the footprint: still the plane
  };
  for (const Case& c : cases) {
    o.YMax1 = c.y1, o.YMax2 = c.y2, o.YMax3 = c.y3, o.YMax4 = c.y4;
    EXPECT_EQ(TopHeight(2, c.lz, c.lx), c.top)
        << c.y1 << " " << c.y2 << " " << c.y3 << " " << c.y4 << " at " << c.lz << "," << c.lx;
  }
}

TEST_F(Collision, TopHeightOfFlatFootprintsAndMissingObjects) {
  BlocStuff& o = Define(2, false);
  o.YMax1 = 100, o.YMax2 = 200, o.YMax3 = 300, o.YMax4 = 400;
  // No width: flat along x at the low-x edge (r), still sloped along z.
  o.XMin = o.XMax = 256, o.ZMin = 0, o.ZMax = 400;
  EXPECT_EQ(TopHeight(2, 100, 256), 175);
  EXPECT_EQ(TopHeight(2, 100, 0), 175);
  // No depth: flat along z at the low-z edge, still sloped along x.
  o.XMin = 0, o.XMax = 400, o.ZMin = o.ZMax = 256;
  EXPECT_EQ(TopHeight(2, 999, 200), 150);
  // Neither: YMax1.
  o.XMin = o.XMax = o.ZMin = o.ZMax = 256;
  EXPECT_EQ(TopHeight(2, 256, 256), 100);
  // An empty or unknown object has its top at the cell's top.
  EXPECT_EQ(TopHeight(3, 10, 10), 512);
  EXPECT_EQ(TopHeight(257, 10, 10), 512);
  EXPECT_EQ(TopHeight(-1, 10, 10), 512);
  EXPECT_EQ(TopHeight(70000, 10, 10), 512);
}

TEST_F(Collision, ShapeCubeFollowsTheStretchAroundEachCorner) {
  MakeGrid(4, 4, 4);
  Define(1);
  SetCell(Level, 1, 1, 1, 1);
  SetStretch(Level, 1, 1, 1, 50); // own cell: the (+x, +z) top corner
  SetStretch(Level, 0, 1, 0, 25); // (-x, -z) top corner
  SetStretch(Level, 1, 0, 0, 10); // (+x, -z) bottom corner
  BuildFaceMeshes();
  ShapeCube(1, 1, 1);
  const BlocStuff& o = Level.Blocs[1];
  EXPECT_EQ(o.YMax1, 512 - 128); // 25 % of 512
  EXPECT_EQ(o.YMax2, 512);
  EXPECT_EQ(o.YMax3, 512 - 256);
  EXPECT_EQ(o.YMax4, 512);
  EXPECT_EQ(o.YMin, (51 - 256 - 256 * 3) / 4 + 256); // 51 = 10 % of 512
  // The top face E: vertex 0 is (+x, +z), vertex 2 (-x, -z); the bottom face F: vertex 2
  // is (+x, -z).
  EXPECT_EQ(Level.FaceMeshes[4]->Y[0], 0);
  EXPECT_EQ(Level.FaceMeshes[4]->Y[2], 128);
  EXPECT_EQ(Level.FaceMeshes[4]->Y[1], 256);
  EXPECT_EQ(Level.FaceMeshes[5]->Y[2], 51 - 256);
  EXPECT_EQ(Level.FaceMeshes[5]->Y[0], -256);
  // The top height in the cell follows the deformed box.
  EXPECT_EQ(CellTop(1, 1, 1, 511, 511), 256);
  EXPECT_EQ(CellTop(1, 1, 1, 0, 511), 512);
  // A second cell of the same object is shaped anew; the reset writes the table back.
  SetCell(Level, 2, 2, 2, 1);
  EXPECT_EQ(CellTop(2, 2, 2, 511, 511), 512);
  ResetFaceMeshes();
  EXPECT_EQ(Level.FaceMeshes[4]->Y[0], 256);
  EXPECT_EQ(Level.FaceMeshes[5]->Y[2], -256);
  // Collision shapes the box alone: the meshes keep what drawing last gave them.
  EXPECT_EQ(CellTop(1, 1, 1, 511, 511), 256);
  EXPECT_EQ(o.YMin, (51 - 256 - 256 * 3) / 4 + 256);
  EXPECT_EQ(Level.FaceMeshes[4]->Y[0], 256);
  EXPECT_EQ(Level.FaceMeshes[5]->Y[2], -256);
  for (MeshStuff*& m : Level.FaceMeshes) G3DFreeMesh(m);
}

TEST_F(Collision, FaceMeshesAreFlatSquaresAroundTheCentre) {
  BuildFaceMeshes();
  for (MeshStuff*& m : Level.FaceMeshes) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->LastVertex, 3);
    EXPECT_EQ(m->LastFace, 1);
    for (int f = 0; f < 2; ++f) {
      EXPECT_EQ(m->Faces[f].Material, 66);
      EXPECT_EQ(m->Faces[f].Kind, KindFlat);
      EXPECT_EQ(m->Faces[f].DoubleSided, 0);
    }
  }
  // Face B is the +x side; E the top, whose first triangle has orientation 1.
  for (int v = 0; v < 4; ++v) EXPECT_EQ(Level.FaceMeshes[1]->X[v], 256);
  EXPECT_EQ(Level.FaceMeshes[4]->Faces[0].Orientation, 1);
  EXPECT_EQ(Level.FaceMeshes[4]->Faces[0].V1, 1);
  EXPECT_EQ(Level.FaceMeshes[0]->Faces[0].V1, 3);
  for (MeshStuff*& m : Level.FaceMeshes) G3DFreeMesh(m);
}

TEST_F(Collision, PointTests) {
  MakeGrid(3, 3, 3);
  Define(1);
  BlocStuff& ghost = Define(2, false);
  ghost.Collision = false;
  ghost.XMin = 100, ghost.XMax = 200;
  SetCell(Level, 1, 1, 1, 1);
  SetCell(Level, 2, 1, 1, 2);
  EXPECT_TRUE(PointInSolid(512 + 10, 512 + 511, 512 + 0));
  EXPECT_FALSE(PointInSolid(512 + 10, 512 + 512, 512 + 0)); // row above
  EXPECT_FALSE(PointInSolid(10, 600, 600));                 // empty cell
  // Lowered by s: the top of the range comes down, the bottom goes below the cell.
  EXPECT_FALSE(PointInSolidLowered(115, 600, 512 + 400, 600));
  EXPECT_TRUE(PointInSolidLowered(115, 600, 512 + 396, 600));
  // A shape without collision is no obstacle but still a shape.
  EXPECT_FALSE(PointInSolid(1024 + 150, 600, 600));
  EXPECT_TRUE(PointInShape(1024 + 150, 600, 600));
  EXPECT_FALSE(PointInShape(1024 + 50, 600, 600));
  // Outside the grid nothing is solid, except that a coordinate equal to the size reads
  // object 0 like the cells past the edge.
  Define(0);
  EXPECT_FALSE(PointInSolid(-600, 600, 600));
  EXPECT_TRUE(PointInSolid(3 * 512 + 100, 600, 600));
  EXPECT_FALSE(PointInSolid(4 * 512 + 100, 600, 600));
}

TEST_F(Collision, CellsHoldingUnknownObjectsAreEmptySpace) {
  MakeGrid(2, 2, 2);
  SetCell(Level, 0, 0, 0, 300);
  SetCell(Level, 1, 0, 0, 65535);
  EXPECT_FALSE(PointInSolid(100, 100, 100));
  EXPECT_FALSE(PointInShape(600, 100, 100));
  EXPECT_EQ(CellTop(0, 0, 0, 10, 10), 512);
  EXPECT_TRUE(BlocAt(300).Empty);
  EXPECT_EQ(BlocIndex(300), 0);
  EXPECT_EQ(BlocIndex(-2), 0);
  EXPECT_EQ(BlocIndex(256), 256);
}

} // namespace

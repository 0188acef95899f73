#include "engine/g3d.h"
#include "world/cube.h"
#include "world/draw.h"
#include "world/objects.h"
#include "world_fixture.h"

namespace {

class DrawTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    MakeGrid(10, 4, 10);
    BuildFaceMeshes();
    G3DStart(160, 120, G, nullptr);
  }
  void TearDown() override {
    HighDetail = false;
    WorldTest::TearDown();
  }
  G3DStuff G;
};

} // namespace

TEST_F(DrawTest, AWallOfOpaqueCubesHidesWhatIsBehindIt) {
  Define(1);
  const int32_t camera[3] = {256, 768, 256}; // cell (0, 1, 0)
  EXPECT_TRUE(CellVisible(camera[0], camera[1], camera[2], 0, 1, 6, -1, -1, -1));
  // A wall two cells thick: a single one hides nothing, lest a gap beside the line of
  // sight be missed.
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 4; ++y) SetCell(Level, x, y, 3, 1);
  EXPECT_TRUE(CellVisible(camera[0], camera[1], camera[2], 0, 1, 6, -1, -1, -1));
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 4; ++y) SetCell(Level, x, y, 2, 1);
  EXPECT_FALSE(CellVisible(camera[0], camera[1], camera[2], 0, 1, 6, -1, -1, -1));
  EXPECT_TRUE(CellVisible(camera[0], camera[1], camera[2], 0, 1, 1, -1, -1, -1)); // next door
  // The target cell never hides, and a stretched cube is no longer opaque.
  EXPECT_TRUE(CellVisible(camera[0], camera[1], camera[2], 0, 1, 6, 0, 1, 3));
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 4; ++y) SetStretch(Level, x, y, 3, 10); // stretched: not opaque
  EXPECT_TRUE(CellVisible(camera[0], camera[1], camera[2], 0, 1, 6, -1, -1, -1));
}

TEST_F(DrawTest, FaceMaterialFollowsTheDetail) {
  BlocStuff& b = Define(4);
  b.FaceCColor = 77;
  b.FaceCTexture = 9;
  SetFaceMaterial(2, 4);
  EXPECT_EQ(Level.FaceMeshes[2]->Faces[0].Material, 77);
  EXPECT_EQ(Level.FaceMeshes[2]->Faces[1].Kind, KindFlat);
  HighDetail = true;
  SetFaceMaterial(2, 4);
  EXPECT_EQ(Level.FaceMeshes[2]->Faces[1].Material, 9);
  EXPECT_EQ(Level.FaceMeshes[2]->Faces[0].Kind, KindTextured);
}

TEST_F(DrawTest, OnlyFacesTowardNonCubesAreQueued) {
  Define(1);
  // A 3 x 3 x 3 block of cubes in front of the camera: its centre queues nothing, and the
  // block shows only its outside.
  for (int x = 3; x <= 5; ++x)
    for (int y = 0; y <= 2; ++y)
      for (int z = 4; z <= 6; ++z) SetCell(Level, x, y, z, 1);
  auto queued = [&](float cx, float cy, float cz, int32_t yaw) {
    DrawWorld(G, -1, -1, -1, 8704, 0, 0, yaw, cx, cy, cz);
    return G.FaceCount;
  };
  const int32_t all = queued(CellCentre(4), CellCentre(1), CellCentre(1), 0);
  SetCell(Level, 4, 1, 5, 0); // hollow: the six inner faces around the hole appear
  const int32_t hollow = queued(CellCentre(4), CellCentre(1), CellCentre(1), 0);
  EXPECT_GT(all, 0);
  EXPECT_GT(hollow, all);
  // Looking away, nothing of the block is in view.
  EXPECT_EQ(queued(CellCentre(4), CellCentre(1), CellCentre(1), 16384), 0);
}

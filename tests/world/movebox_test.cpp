#include "world/movebox.h"
#include "world_fixture.h"

namespace {

// A 4 x 4 x 6 grid with a floor of cubes (object 1) in row 0; the hero's box sizes.
class MoveBoxTest : public WorldTest {
protected:
  static constexpr int32_t S = 115, H = 230, W = 260;
  static constexpr float Standing = 512 + 115 + 1; // a cube's shaped top is 512

  void SetUp() override {
    WorldTest::SetUp();
    MakeGrid(4, 4, 6);
    Define(1);
    FillRow(0, 1);
  }

  // A mesh object filling the cell up to 511, for movers (a cube's box depends on the
  // last cell it was shaped for).
  BlocStuff& DefineSlab(int32_t b) { return Define(b, false); }
};

TEST_F(MoveBoxTest, FallsOntoTheFloorAndReportsTheLanding) {
  float x = 768, y = 1500, z = 768;
  EXPECT_FALSE(MoveBox(x, y, z, S, H, W, 0, -300, 0));
  EXPECT_FLOAT_EQ(y, 1200);
  EXPECT_FALSE(MoveBox(x, y, z, S, H, W, 0, -300, 0));
  EXPECT_TRUE(MoveBox(x, y, z, S, H, W, 0, -300, 0));
  EXPECT_FLOAT_EQ(y, Standing);
  // Resting: every later downward move is stopped at the same height.
  EXPECT_TRUE(MoveBox(x, y, z, S, H, W, 0, -4, 0));
  EXPECT_FLOAT_EQ(y, Standing);
}

TEST_F(MoveBoxTest, MovesAreLimitedAndPositionsClampedToTheGrid) {
  FillRow(0, 0);
  float x = 100, y = 400, z = 3000;
  // Over empty row 0 the box stops at 256, which counts as stopped.
  EXPECT_TRUE(MoveBox(x, y, z, S, H, W, -1000, -300, 1000));
  EXPECT_FLOAT_EQ(y, 256);
  EXPECT_FLOAT_EQ(x, 0);    // -510 at most, then clamped to the grid
  EXPECT_FLOAT_EQ(z, 3072); // 6 cells
  y = 2000;
  EXPECT_TRUE(MoveBox(x, y, z, S, H, W, 0, 400, 0));
  EXPECT_FLOAT_EQ(y, 2048);
  // A single move never goes further than 510.
  y = 1000;
  EXPECT_FALSE(MoveBox(x, y, z, S, H, W, 0, 5000, 0));
  EXPECT_FLOAT_EQ(y, 1510);
}

TEST_F(MoveBoxTest, AWallDropsTheWholeMoveThatWouldEnterIt) {
  for (int32_t z = 0; z < 6; ++z) SetCell(Level, 2, 1, z, 1);
  float x = 700, y = Standing, z = 768;
  for (int i = 0; i < 10; ++i) MoveBox(x, y, z, S, H, W, 50, -4, 0);
  EXPECT_FLOAT_EQ(x, 850);
  const float gap = 1024 - (x + W / 2);
  EXPECT_GT(gap, 0);
  EXPECT_LT(gap, 50);
  // Along z the wall is no obstacle, and walking away works.
  MoveBox(x, y, z, S, H, W, -50, -4, 50);
  EXPECT_FLOAT_EQ(x, 800);
  EXPECT_FLOAT_EQ(z, 818);
}

TEST_F(MoveBoxTest, AThinShapeIsNotPassedInOneMove) {
  BlocStuff& thin = Define(3, false);
  thin.XMin = 250, thin.XMax = 260;
  for (int32_t z = 0; z < 6; ++z) SetCell(Level, 2, 1, z, 3);
  float x = 800, y = Standing, z = 768;
  MoveBox(x, y, z, S, H, W, 400, -4, 0);
  EXPECT_FLOAT_EQ(x + W / 2, 1024 + 250); // stopped at its near face
  MoveBox(x, y, z, S, H, W, 400, -4, 0);
  EXPECT_FLOAT_EQ(x + W / 2, 1024 + 250);
  // The same along z.
  for (int32_t z2 = 0; z2 < 6; ++z2) SetCell(Level, 2, 1, z2, 0);
  thin.XMin = 0, thin.XMax = 511, thin.ZMin = 250, thin.ZMax = 260;
  for (int32_t x2 = 0; x2 < 4; ++x2) SetCell(Level, x2, 1, 2, 3);
  x = 768, z = 800;
  MoveBox(x, y, z, S, H, W, 0, -4, 400);
  EXPECT_FLOAT_EQ(z + W / 2, 1024 + 250);
}

TEST_F(MoveBoxTest, ABoxOnAMoverRidesAlong) {
  DefineSlab(2);
  Level.MoverLast = 0;
  MoverStuff& m = Level.Movers[0];
  m.Bloc = 2;
  m.X = m.Y = m.Z = 768;
  m.VelX = 20;
  float x = 770, y = 768 - 256 + 511 + 115 + 1, z = 770;
  EXPECT_TRUE(MoveBox(x, y, z, S, H, W, 0, -5, 0));
  EXPECT_FLOAT_EQ(x, 790);
  EXPECT_FLOAT_EQ(y, 768 - 256 + 511 + 115);
  // A mover that shares one coordinate exactly with the box is not seen: the box falls.
  x = 768, y = 1139;
  EXPECT_FALSE(MoveBox(x, y, z, S, H, W, 0, -5, 0));
  EXPECT_FLOAT_EQ(x, 768);
  EXPECT_FLOAT_EQ(y, 1134);
  // Nor is one whose object has no collision.
  Level.Blocs[2].Collision = false;
  x = 770, y = 1139;
  EXPECT_FALSE(MoveBox(x, y, z, S, H, W, 0, -5, 0));
}

TEST_F(MoveBoxTest, AMoverPushesABoxBesideIt) {
  DefineSlab(2);
  Level.MoverLast = 0;
  MoverStuff& m = Level.Movers[0];
  m.Bloc = 2;
  m.X = 768, m.Y = 768, m.Z = 768;
  m.VelX = 30;
  // The box stands on the floor just right of the mover's cell, level with it.
  float x = 1024 + 131, y = Standing, z = 770;
  EXPECT_TRUE(MoveBox(x, y, z, S, H, W, -10, -4, 0));
  EXPECT_FLOAT_EQ(x, 1024 + 131 + 30);
}

} // namespace

/*
 * Tests the grid accessors of a LevelStuff. AllocateGrid sizes and zeroes the Cells, Light and
 * Stretch arrays, and refuses bad sizes by leaving no grid. The Get and Set calls address one cell
 * by x, y, z; reads outside the grid give 0 and writes there are dropped. SetCell and
 * RecountLingots keep LingotCount for objects marked Lingot, and CellOf turns a coordinate into a
 * cell of 512 units.
 */
#include <memory>

#include <gtest/gtest.h>

#include "world/level.h"

namespace {

// The world record is too large for the stack.
std::unique_ptr<LevelStuff> MakeLevel(int32_t x, int32_t y, int32_t z) {
  auto level = std::make_unique<LevelStuff>();
  // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(AllocateGrid(*level, x, y, z));
  return level;
}

} // namespace

TEST(Cells, GridOrderIsXThenYThenZ) {
  auto level = MakeLevel(3, 4, 5);
  SetCell(*level, 2, 1, 3, 9);
  SetLight(*level, 2, 1, 3, 200);
  SetStretch(*level, 2, 1, 3, 50);
  // The index is x + SizeX*(y + SizeY*z): 2 + 3*(1 + 4*3) = 41.
  const size_t i = 2 + 3 * (1 + 4 * 3);
  EXPECT_EQ(level->Cells[i], 9);
  EXPECT_EQ(level->Light[i], 200);
  EXPECT_EQ(level->Stretch[i], 50);
  EXPECT_EQ(GetCell(*level, 2, 1, 3), 9);
  EXPECT_EQ(GetLight(*level, 2, 1, 3), 200);
  EXPECT_EQ(GetStretch(*level, 2, 1, 3), 50);
}

TEST(Cells, OutsideTheGridReadsZeroAndIgnoresWrites) {
  auto level = MakeLevel(3, 4, 5);
  for (uint8_t& l : level->Light) l = 128;
  // Object 7 is an ingot, so an out-of-grid SetCell of 7 that was counted would show in its
  // LingotCount.
  level->Blocs[7].Lingot = true;
  const int32_t outside[][3] = {{-1, 0, 0}, {3, 0, 0}, {0, -1, 0},        {0, 4, 0},
                                {0, 0, -1}, {0, 0, 5}, {INT32_MIN, 0, 0}, {0, INT32_MAX, 0}};
  for (const auto& c : outside) {
    EXPECT_EQ(GetCell(*level, c[0], c[1], c[2]), 0);
    EXPECT_EQ(GetLight(*level, c[0], c[1], c[2]), 0);
    EXPECT_EQ(GetStretch(*level, c[0], c[1], c[2]), 0);
    SetCell(*level, c[0], c[1], c[2], 7);
    SetLight(*level, c[0], c[1], c[2], 1);
    SetStretch(*level, c[0], c[1], c[2], 1);
  }
  EXPECT_EQ(level->Blocs[7].LingotCount, 0);
  for (uint16_t c : level->Cells) EXPECT_EQ(c, 0);
  for (uint8_t l : level->Light) EXPECT_EQ(l, 128);
  // The far corner is inside.
  SetCell(*level, 2, 3, 4, 7);
  EXPECT_EQ(GetCell(*level, 2, 3, 4), 7);
}

TEST(Cells, SetCellKeepsIngotCounts) {
  auto level = MakeLevel(4, 1, 1);
  level->Blocs[5].Lingot = true;
  level->Blocs[6].Lingot = true;
  level->Blocs[6].LingotCount = 0;

  SetCell(*level, 0, 0, 0, 5);
  SetCell(*level, 1, 0, 0, 5);
  EXPECT_EQ(level->Blocs[5].LingotCount, 2);
  SetCell(*level, 1, 0, 0, 5); // the same ingot again: no change
  EXPECT_EQ(level->Blocs[5].LingotCount, 2);
  SetCell(*level, 1, 0, 0, 6); // one ingot replaced by another
  EXPECT_EQ(level->Blocs[5].LingotCount, 1);
  EXPECT_EQ(level->Blocs[6].LingotCount, 1);
  SetCell(*level, 0, 0, 0, 0); // taken
  EXPECT_EQ(level->Blocs[5].LingotCount, 0);
  // Objects beyond the table (a damaged file) are counted as nothing and never indexed.
  SetCell(*level, 2, 0, 0, 60000);
  SetCell(*level, 2, 0, 0, 6);
  EXPECT_EQ(level->Blocs[6].LingotCount, 2);
  EXPECT_EQ(level->Blocs[1].LingotCount, 0); // not an ingot: not maintained
}

TEST(Cells, RecountSetsIngotsOnlyFromTheGrid) {
  auto level = MakeLevel(2, 2, 2);
  level->Blocs[3].Lingot = true;
  level->Blocs[3].LingotCount = 99; // left over from another level
  level->Blocs[4].LingotCount = 42; // not an ingot: keeps its value
  // Object 3 appears three times; the recount replaces the leftover 99 for ingots alone.
  level->Cells = {3, 3, 4, 0, 3, 0, 0, 4};
  RecountLingots(*level);
  EXPECT_EQ(level->Blocs[3].LingotCount, 3);
  EXPECT_EQ(level->Blocs[4].LingotCount, 42);
}

TEST(Cells, AllocateGridRefusesBadSizesAndLeavesNoGrid) {
  // Zero and negative sizes, and products far beyond a level's limit, including ones that overflow
  // 32 bits.
  const int32_t refused[][3] = {
      {0, 1, 1},
      {1, -1, 1},
      {1, 1, 0},
      {-5, -5, 5},
      {INT32_MAX, INT32_MAX, INT32_MAX},
      {1 << 20, 1 << 20, 1},
      {1 << 9, 1 << 9, (1 << 9) + 1},
      {INT32_MIN, 1, 1},
  };
  for (const auto& s : refused) {
    // Each case starts from a valid grid, so a refusal must also clear the old one.
    auto level = MakeLevel(2, 2, 2);
    EXPECT_FALSE(AllocateGrid(*level, s[0], s[1], s[2])) << s[0] << "," << s[1] << "," << s[2];
    EXPECT_TRUE(level->Cells.empty());
    EXPECT_EQ(level->SizeX, 0);
    EXPECT_EQ(GetCell(*level, 0, 0, 0), 0);
    SetCell(*level, 0, 0, 0, 1); // harmless
  }
}

TEST(Cells, AllocateGridReplacesTheOldGridWithZeros) {
  auto level = MakeLevel(2, 2, 2);
  SetCell(*level, 1, 1, 1, 5);
  ASSERT_TRUE(AllocateGrid(*level, 3, 1, 2));
  EXPECT_EQ(level->Cells.size(), 6u);
  EXPECT_EQ(level->SizeX, 3);
  EXPECT_EQ(level->SizeZ, 2);
  for (uint16_t c : level->Cells) EXPECT_EQ(c, 0);
}

// At 512 units a cell, -600 / 512 = -1.17 truncates to -1, and -100 truncates to 0, not to -1.
TEST(Cells, CellOfTruncatesTowardZero) {
  EXPECT_EQ(CellOf(511.9f), 0);
  EXPECT_EQ(CellOf(512.0f), 1);
  EXPECT_EQ(CellOf(-100.0f), 0);
  EXPECT_EQ(CellOf(-600.0f), -1);
}

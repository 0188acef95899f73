// Palette work of the software back-end: nearest colours, the blend and shade tables and
// the ".POT" cache.
#include <gtest/gtest.h>

#include <random>

#include "engine/palette.h"
#include "engine/soft/soft.h"
#include "host/headless/headless_host.h"
#include "media/content_path.h"
#include "support/temp_dir.h"
#include "tests/engine/test_content.h"

namespace {

// A palette with many exact ties: every colour appears twice, plus random ones.
Palette TiedPalette(uint32_t seed) {
  std::mt19937 random(seed);
  Palette p{};
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c)
      p[c * 256 + i] =
          i >= 128 && i % 3 == 0 ? p[c * 256 + i - 128] : static_cast<uint8_t>(random());
  return p;
}

} // namespace

TEST(NearestColour, NearestByDistanceTiesToHighestIndex) {
  Palette p{};
  p[3] = 10, p[5] = 10; // colours 3 and 5 both (10, 0, 0)
  EXPECT_EQ(NearestColour(p.data(), 10, 0, 0, 0, 255), 5);
  EXPECT_EQ(NearestColour(p.data(), 10, 0, 0, 0, 4), 3);
  EXPECT_EQ(NearestColour(p.data(), 200, 0, 0, 0, 255), 5);
  // Colours 6..255 are black like 0..2: a black query takes the highest of the range.
  EXPECT_EQ(NearestColour(p.data(), 0, 0, 0, 0, 255), 255);
  EXPECT_EQ(NearestColour(p.data(), 0, 0, 0, 1, 254), 254);
  EXPECT_EQ(NearestColour(p.data(), 0, 0, 0, 9, 4), 9); // Last < First gives First
}

TEST(NearestColour, GridSearchGivesTheStraightforwardResult) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const Palette p = seed == 3 ? TestMainPalette() : TiedPalette(seed);
    for (auto [first, last] : {std::pair{0, 254}, std::pair{1, 254}, std::pair{40, 60}}) {
      ColourSearch search(p.data(), first, last);
      for (int r = 0; r < 256; r += 3)
        for (int g = 1; g < 256; g += 5)
          for (int b = 2; b < 256; b += 7)
            ASSERT_EQ(search.Find(r, g, b), NearestColour(p.data(), r, g, b, first, last))
                << r << " " << g << " " << b << " range " << first << ".." << last;
      EXPECT_EQ(search.Find(-5, 300, 0), NearestColour(p.data(), -5, 300, 0, first, last));
    }
  }
}

TEST(BlendTable, FastBuildEqualsTheStraightforwardOne) {
  for (uint32_t seed : {7u, 8u}) {
    const Palette p = seed == 7 ? TestMainPalette() : TiedPalette(seed);
    std::vector<uint8_t> fast(BlendTableSize), slow(BlendTableSize);
    ComputeBlendTable(p.data(), fast.data());
    ComputeBlendTableSlowly(p.data(), slow.data());
    ASSERT_EQ(fast, slow);
  }
}

TEST(BlendTable, LevelsRunFromTheColourToTheOther) {
  const Palette p = TestMainPalette();
  std::vector<uint8_t> table(BlendTableSize);
  ComputeBlendTable(p.data(), table.data());
  const auto at = [&](int level, int a, int b) { return table[level * 65536 + a * 256 + b]; };
  const int white = 216, black = 1, red = 1 + 5 * 36; // cube colours
  EXPECT_EQ(at(0, red, white), red);
  EXPECT_EQ(at(16, red, white), white);
  EXPECT_EQ(at(8, white, black), at(8, black, white));
  // Half way from black to white is 127.5 on each channel: 128 (even), nearest grey or cube.
  EXPECT_EQ(at(8, white, black), NearestColour(p.data(), 128, 128, 128, 0, 254));
  EXPECT_EQ(at(4, red, 0), NearestColour(p.data(), 191, 0, 0, 0, 254));
  EXPECT_NE(at(0, 255, 255), 255); // colour 255 is never chosen
}

TEST(ShadeTable, FadesFromTheFogColourToTheColour) {
  const Palette p = TestMainPalette();
  std::vector<uint8_t> table(65536);
  ComputeShadeTable(p.data(), 0, 0, 255, table.data());
  const int red = 1 + 5 * 36, blue = 1 + 5;
  EXPECT_EQ(table[0 * 256 + red], blue); // level 0 is the fog colour
  EXPECT_EQ(table[255 * 256 + red], red);
  EXPECT_EQ(table[128 * 256 + 0], 0); // colour 0 stays 0
  // Level 128: 0 + 128 * (255 - 0) / 256 = 127 red, 255 + 128 * (0 - 255) / 256 = 128 blue.
  EXPECT_EQ(table[128 * 256 + red], NearestColour(p.data(), 127, 0, 128, 1, 254));
}

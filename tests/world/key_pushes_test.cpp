// The dead ends of key blocks on their plane, on small maps: where a push strands a key
// and where the hero's side of it keeps a route safe.
#include <algorithm>
#include <string>
#include <vector>

#include "world/key_pushes.h"
#include "world_fixture.h"

namespace {

enum : uint16_t { Floor = 1, Wall = 2, Key = 3, Sensor = 4 };

struct Case {
  const char* What;
  std::vector<std::string> Map; // row 1 seen from above: # wall, K key, @ start, _ no floor,
                                // S the sensor under an open cell; no @: start off the plane
  std::vector<std::pair<int32_t, int32_t>> Listed, Safe; // (x, z) cells
};

const Case Cases[] = {
    {"a key in a channel, pushed only toward its sensor",
     {"#####", "#@..#", "##K##", "##.##", "##S##", "#####"},
     {},
     {{2, 3}, {2, 4}}},
    {"the same channel when the hero may come from below",
     {"#####", "#...#", "##K##", "##.##", "##S##", "#####"},
     {{2, 1}},
     {{2, 3}}},
    {"a key in the open pushed into a corner or against a wall",
     {"######", "#@...#", "#.K..#", "#...S#", "######"},
     {{1, 2}, {2, 1}, {1, 1}},
     {{3, 2}, {2, 3}}},
    {"a key along a wall with its sensor elsewhere",
     {"#######", "#..K..#", "#.....#", "#..S..#", "#..@..#", "#######"},
     {{2, 1}, {4, 1}},
     {}},
    {"a key pushed over an edge", {"######", "#@K_S#", "######"}, {{3, 1}}, {}},
};

class KeyPushesTest : public WorldTest {
protected:
  // Builds the map as a level of three rows and returns the key's dead ends.
  std::vector<KeyDeadEnd> DeadEnds(const Case& c) {
    const int32_t w = static_cast<int32_t>(c.Map[0].size());
    const int32_t d = static_cast<int32_t>(c.Map.size());
    EXPECT_TRUE(AllocateGrid(Level, w, 3, d));
    for (uint16_t b : {Floor, Wall, Key, Sensor}) {
      BlocStuff& o = Level.Blocs[b];
      o.Empty = false, o.Collision = true;
    }
    Level.Blocs[Key].CanPush = Level.Blocs[Key].BlockKey = true;
    Level.Blocs[Key].BlockKeySensor = Sensor;
    int32_t start[3] = {0, 2, 0};
    for (int32_t z = 0; z < d; ++z)
      for (int32_t x = 0; x < w; ++x) {
        const char m = c.Map[z][x];
        SetCell(Level, x, 0, z, m == '_' ? 0 : m == 'S' ? Sensor : Floor);
        SetCell(Level, x, 1, z, m == '#' ? Wall : m == 'K' ? Key : 0);
        if (m == '@') start[0] = x, start[1] = 1, start[2] = z;
      }
    return KeyDeadEnds(Level, start[0], start[1], start[2]);
  }
};

TEST_F(KeyPushesTest, ListsTheCellsAPushStrandsAKeyOn) {
  for (const Case& c : Cases) {
    const std::vector<KeyDeadEnd> found = DeadEnds(c);
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (const KeyDeadEnd& k : found)
      for (size_t i = 0; i + 1 < k.Cells.size(); i += 2)
        cells.emplace_back(k.Cells[i], k.Cells[i + 1]);
    if (c.Listed.empty()) {
      EXPECT_TRUE(found.empty()) << c.What;
    }
    for (const auto& cell : c.Listed)
      EXPECT_NE(std::find(cells.begin(), cells.end(), cell), cells.end())
          << c.What << ": (" << cell.first << ", " << cell.second << ") not listed";
    for (const auto& cell : c.Safe)
      EXPECT_EQ(std::find(cells.begin(), cells.end(), cell), cells.end())
          << c.What << ": (" << cell.first << ", " << cell.second << ") listed";
    for (const KeyDeadEnd& k : found) EXPECT_EQ(k.KeyY, 1) << c.What;
  }
}

} // namespace

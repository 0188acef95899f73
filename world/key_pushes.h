// Key blocks pushed along their own plane: the cells a push can leave a key on from where
// no further pushes bring it onto its sensor, so a builder sees a puzzle's dead ends.
#pragma once

#include <cstdint>
#include <vector>

#include "world/level.h"

struct KeyDeadEnd {
  int32_t KeyX = 0, KeyY = 0, KeyZ = 0; // where the key stands in the level
  std::vector<int32_t> Cells;           // x, z pairs on the key's plane, in the order found
};

// For every key block of the level that has a cell of its sensor on the plane below it:
// the cells pushes can bring it to (one cell per push, the hero walking the plane from the
// start when the start is on it, from any side otherwise) from where no push sequence puts
// it on a sensor cell, a push over an edge included. Keys without a dead end are left out.
// Other pushable blocks count as walls; doors as they stand.
std::vector<KeyDeadEnd> KeyDeadEnds(const LevelStuff& level, int32_t startX, int32_t startY,
                                    int32_t startZ);

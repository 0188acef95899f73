// The cell grid and its accessors.
#include <new>

#include "media/numbers.h"
#include "world/level.h"

// Holds the program's level and player and the cell grid's reads and writes. Each accessor skips a
// negative index from CellIndex, so cells outside the grid read 0 and writes there are dropped.
// SetCell keeps each lingot object's LingotCount in step with the grid, and RecountLingots
// rebuilds those counts from the whole grid.
LevelStuff Level;
PlayerStuff Player;
bool HighDetail = false;

namespace {

bool IsLingot(const LevelStuff& level, uint16_t bloc) {
  return bloc < BlocCount && level.Blocs[bloc].Lingot;
}

} // namespace

int32_t CellOf(float coordinate) {
  return Trunc(coordinate / CellSize);
}

void SetCell(LevelStuff& level, int32_t x, int32_t y, int32_t z, uint16_t bloc) {
  int64_t i = CellIndex(level, x, y, z);
  if (i < 0) return;
  uint16_t old = level.Cells[i];
  // The old count drops before the new one rises, so writing a lingot over itself leaves its count
  // unchanged.
  if (IsLingot(level, old)) --level.Blocs[old].LingotCount;
  if (IsLingot(level, bloc)) ++level.Blocs[bloc].LingotCount;
  level.Cells[i] = bloc;
}

uint8_t GetLight(const LevelStuff& level, int32_t x, int32_t y, int32_t z) {
  int64_t i = CellIndex(level, x, y, z);
  return i < 0 ? 0 : level.Light[i];
}

void SetLight(LevelStuff& level, int32_t x, int32_t y, int32_t z, uint8_t value) {
  int64_t i = CellIndex(level, x, y, z);
  if (i >= 0) level.Light[i] = value;
}

void SetStretch(LevelStuff& level, int32_t x, int32_t y, int32_t z, uint8_t value) {
  int64_t i = CellIndex(level, x, y, z);
  if (i >= 0) level.Stretch[i] = value;
}

bool GridSizeAllowed(int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  for (int32_t side : {sizeX, sizeY, sizeZ})
    if (side <= 0 || side > MaxGridSide) return false;
  // The product is taken in 64 bits: 2000 × 2000 × 2000 is 8,000,000,000, past int32.
  return int64_t{sizeX} * sizeY * sizeZ <= MaxGridCells;
}

bool AllocateGrid(LevelStuff& level, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  // Emptied and zero-sized first, so any false return leaves an empty 0×0×0 grid rather than the
  // old one.
  level.Cells = {};
  level.Light = {};
  level.Stretch = {};
  level.SizeX = level.SizeY = level.SizeZ = 0;
  if (!GridSizeAllowed(sizeX, sizeY, sizeZ)) return false;
  size_t n = static_cast<size_t>(int64_t{sizeX} * sizeY * sizeZ);
  try {
    std::vector<uint16_t> cells(n, 0);
    std::vector<uint8_t> light(n, 0), stretch(n, 0);
    level.Cells.swap(cells);
    level.Light.swap(light);
    level.Stretch.swap(stretch);
  } catch (const std::bad_alloc&) {
    return false;
  }
  level.SizeX = sizeX;
  level.SizeY = sizeY;
  level.SizeZ = sizeZ;
  return true;
}

void RecountLingots(LevelStuff& level) {
  int32_t counts[BlocCount] = {};
  for (uint16_t bloc : level.Cells)
    if (bloc < BlocCount) ++counts[bloc];
  // Only lingot objects take the new counts.
  for (int b = 0; b < BlocCount; ++b)
    if (level.Blocs[b].Lingot) level.Blocs[b].LingotCount = counts[b];
}

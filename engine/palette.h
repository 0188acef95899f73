// Palette colour search: the nearest colour to an RGB triple, by squared distance.
#pragma once

#include <cstdint>
#include <vector>

// The index in first..last of the palette colour nearest to (r, g, b); among equally near
// colours the highest index wins; first when last < first. Palette in planes.
uint8_t NearestColour(const uint8_t* palette, int32_t r, int32_t g, int32_t b, int32_t first,
                      int32_t last);

// The same search, answered from a grid of candidate lists built once for one palette and
// one range: for tables of many searches. Gives exactly NearestColour's result.
class ColourSearch {
public:
  ColourSearch(const uint8_t* palette, int32_t first, int32_t last);
  uint8_t Find(int32_t r, int32_t g, int32_t b) const;

private:
  static constexpr int CellBits = 4;  // cells of 16 x 16 x 16 colours
  static constexpr int Cells = 256 >> CellBits;
  const uint8_t* Palette;
  int32_t First, Last;
  std::vector<int32_t> Start;      // per cell: first entry in Candidates, Cells^3 + 1 entries
  std::vector<uint8_t> Candidates; // palette indices, ascending within a cell
  std::vector<int32_t> Colours;    // r, g, b of every candidate, beside its index
};

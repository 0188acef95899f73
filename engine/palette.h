// Palette colour search: the nearest colour to an RGB triple, by squared distance.
#pragma once

#include <cstdint>
#include <vector>

// The index in first..last of the palette colour nearest to (r, g, b); among equally near
// colours the highest index wins; first when last < first. Palette in planes.
uint8_t NearestColour(const uint8_t* palette, int32_t r, int32_t g, int32_t b, int32_t first,
                      int32_t last);

// The same search for tables of many searches over one palette and range: the RGB cube is
// cut into cells, and each cell keeps the few colours that can be nearest to some point of
// it. Gives exactly NearestColour's result.
class ColourSearch {
public:
  ColourSearch(const uint8_t* palette, int32_t first, int32_t last);
  uint8_t Find(int32_t r, int32_t g, int32_t b) const;

private:
  static constexpr int CellBits = 4; // cells of 16 x 16 x 16 colours
  static constexpr int Cells = 256 >> CellBits;
  void BuildCell(int32_t cr, int32_t cg, int32_t cb);

  const uint8_t* Palette;
  int32_t First, Last, Lo = 0, Hi = -1;
  std::vector<int32_t> NearBy, FarBy; // while building: per channel, cell row and colour
  std::vector<int32_t> Offset;        // per cell: its first candidate
  std::vector<int32_t> Count;
  std::vector<int32_t> Candidates; // r, g, b, distance to the cell and index of each
  std::vector<int32_t> Order;      // work list of BuildCell
};

// Nearest-colour search, straightforward and by grid.
#include "engine/palette.h"

#include <algorithm>
#include <climits>

uint8_t NearestColour(const uint8_t* palette, int32_t r, int32_t g, int32_t b, int32_t first,
                      int32_t last) {
  if (last < first) return static_cast<uint8_t>(first);
  first = std::max(first, 0);
  last = std::min(last, 255);
  int64_t best = INT64_MAX;
  int32_t found = first;
  for (int32_t i = first; i <= last; ++i) {
    const int64_t dr = palette[i] - r, dg = palette[256 + i] - g, db = palette[512 + i] - b;
    const int64_t distance = dr * dr + dg * dg + db * db;
    if (distance <= best) {
      best = distance;
      found = i;
    }
  }
  return static_cast<uint8_t>(found);
}

namespace {

// Squared distance from a channel value to the nearest and farthest point of [lo, hi].
int32_t NearSq(int32_t v, int32_t lo, int32_t hi) {
  const int32_t d = v < lo ? lo - v : (v > hi ? v - hi : 0);
  return d * d;
}
int32_t FarSq(int32_t v, int32_t lo, int32_t hi) {
  const int32_t d = std::max(v - lo, hi - v);
  return d * d;
}

}  // namespace

// A colour can only be the nearest (or tie with it) for some point of a cell if its
// nearest distance to the cell is within the smallest farthest distance of any colour:
// every other colour is dropped from that cell's list.
ColourSearch::ColourSearch(const uint8_t* palette, int32_t first, int32_t last)
    : Palette(palette), First(first), Last(last) {
  if (last < first) return;
  const int32_t lo = std::max(first, 0), hi = std::min(last, 255);
  constexpr int32_t side = 1 << CellBits;
  Start.reserve(Cells * Cells * Cells + 1);
  std::vector<int32_t> nearSq(256);
  for (int32_t cr = 0; cr < Cells; ++cr)
    for (int32_t cg = 0; cg < Cells; ++cg)
      for (int32_t cb = 0; cb < Cells; ++cb) {
        const int32_t r0 = cr * side, g0 = cg * side, b0 = cb * side;
        int32_t bound = INT32_MAX;
        for (int32_t i = lo; i <= hi; ++i) {
          const int32_t pr = palette[i], pg = palette[256 + i], pb = palette[512 + i];
          nearSq[i] = NearSq(pr, r0, r0 + side - 1) + NearSq(pg, g0, g0 + side - 1) +
                      NearSq(pb, b0, b0 + side - 1);
          bound = std::min(bound, FarSq(pr, r0, r0 + side - 1) + FarSq(pg, g0, g0 + side - 1) +
                                      FarSq(pb, b0, b0 + side - 1));
        }
        Start.push_back(static_cast<int32_t>(Candidates.size()));
        for (int32_t i = lo; i <= hi; ++i)
          if (nearSq[i] <= bound) {
            Candidates.push_back(static_cast<uint8_t>(i));
            Colours.push_back(palette[i]);
            Colours.push_back(palette[256 + i]);
            Colours.push_back(palette[512 + i]);
          }
      }
  Start.push_back(static_cast<int32_t>(Candidates.size()));
}

uint8_t ColourSearch::Find(int32_t r, int32_t g, int32_t b) const {
  if (Last < First || r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255)
    return NearestColour(Palette, r, g, b, First, Last);
  const int32_t cell = ((r >> CellBits) * Cells + (g >> CellBits)) * Cells + (b >> CellBits);
  int32_t best = INT32_MAX;
  uint8_t found = static_cast<uint8_t>(First);
  const int32_t* colour = &Colours[static_cast<size_t>(Start[cell]) * 3];
  for (int32_t k = Start[cell]; k < Start[cell + 1]; ++k, colour += 3) {
    const int32_t dr = colour[0] - r, dg = colour[1] - g, db = colour[2] - b;
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance <= best) {
      best = distance;
      found = Candidates[k];
    }
  }
  return found;
}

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

} // namespace

// A colour can only be the nearest (or tie with it) for some point of a cell if its
// nearest distance to the cell is within the smallest farthest distance of any colour:
// every other colour is dropped from that cell's list.
ColourSearch::ColourSearch(const uint8_t* palette, int32_t first, int32_t last)
    : Palette(palette), First(first), Last(last) {
  if (last < first) return;
  Lo = std::max(first, 0), Hi = std::min(last, 255);
  constexpr int32_t side = 1 << CellBits;
  NearBy.assign(3 * Cells * 256, 0);
  FarBy.assign(3 * Cells * 256, 0);
  for (int32_t channel = 0; channel < 3; ++channel)
    for (int32_t c = 0; c < Cells; ++c)
      for (int32_t i = Lo; i <= Hi; ++i) {
        const int32_t v = palette[channel * 256 + i];
        NearBy[(channel * Cells + c) * 256 + i] = NearSq(v, c * side, c * side + side - 1);
        FarBy[(channel * Cells + c) * 256 + i] = FarSq(v, c * side, c * side + side - 1);
      }
  Offset.assign(Cells * Cells * Cells, -1);
  Count.assign(Cells * Cells * Cells, 0);
  for (int32_t cr = 0; cr < Cells; ++cr)
    for (int32_t cg = 0; cg < Cells; ++cg)
      for (int32_t cb = 0; cb < Cells; ++cb) BuildCell(cr, cg, cb);
  NearBy.clear(), FarBy.clear(), Order.clear();
}

// A colour can be the nearest (or tie with it) for some point of a cell only if its
// nearest distance to the cell is within the smallest farthest distance of any colour.
// The candidates go nearest to the cell first, so that a search can stop at the first
// one that cannot come nearer than the best found.
void ColourSearch::BuildCell(int32_t cr, int32_t cg, int32_t cb) {
  const int32_t* nr = &NearBy[(0 * Cells + cr) * 256];
  const int32_t* ng = &NearBy[(1 * Cells + cg) * 256];
  const int32_t* nb = &NearBy[(2 * Cells + cb) * 256];
  const int32_t* fr = &FarBy[(0 * Cells + cr) * 256];
  const int32_t* fg = &FarBy[(1 * Cells + cg) * 256];
  const int32_t* fb = &FarBy[(2 * Cells + cb) * 256];
  int32_t bound = INT32_MAX;
  for (int32_t i = Lo; i <= Hi; ++i) bound = std::min(bound, fr[i] + fg[i] + fb[i]);
  Order.clear();
  for (int32_t i = Lo; i <= Hi; ++i)
    if (nr[i] + ng[i] + nb[i] <= bound) Order.push_back(i);
  const auto nearSq = [&](int32_t i) { return nr[i] + ng[i] + nb[i]; };
  std::sort(Order.begin(), Order.end(), [&](int32_t a, int32_t b) {
    return nearSq(a) < nearSq(b) || (nearSq(a) == nearSq(b) && a < b);
  });
  const int32_t cell = (cr * Cells + cg) * Cells + cb;
  Offset[cell] = static_cast<int32_t>(Candidates.size());
  Count[cell] = static_cast<int32_t>(Order.size());
  for (const int32_t i : Order)
    Candidates.insert(Candidates.end(),
                      {Palette[i], Palette[256 + i], Palette[512 + i], nearSq(i), i});
}

uint8_t ColourSearch::Find(int32_t r, int32_t g, int32_t b) const {
  if (Last < First || r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255)
    return NearestColour(Palette, r, g, b, First, Last);
  const int32_t cr = r >> CellBits, cg = g >> CellBits, cb = b >> CellBits;
  const int32_t cell = (cr * Cells + cg) * Cells + cb;
  int32_t best = INT32_MAX;
  int32_t found = First;
  const int32_t* c = &Candidates[static_cast<size_t>(Offset[cell])];
  for (int32_t k = 0; k < Count[cell]; ++k, c += 5) {
    if (c[3] > best) break;
    const int32_t dr = c[0] - r, dg = c[1] - g, db = c[2] - b;
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < best || (distance == best && c[4] > found)) {
      best = distance;
      found = c[4];
    }
  }
  return static_cast<uint8_t>(found);
}

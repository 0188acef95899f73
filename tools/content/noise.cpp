// Hash-based noise that tiles over 128 pixels.
#include "tools/content/noise.h"

#include <cmath>
#include <initializer_list>

// Each of b, c, d and a fixed final word is folded into h in turn with a shift-add step, a
// multiply and an xor-shift, then a last xor-shift-multiply round spreads the bits so that
// neighbouring inputs give unrelated outputs.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t h = 0x9E3779B9u ^ a;
  for (uint32_t v : {b, c, d, 0x85EBCA6Bu}) {
    h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x2C1B3C6Du;
    h ^= h >> 15;
  }
  h ^= h >> 13;
  h *= 0x297A2D39u;
  return h ^ (h >> 16);
}

float HashUnit(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // Only the low 24 bits are kept so that the quotient is exact in a float's 24-bit mantissa; the
  // result covers 0 to 1 inclusive.
  return float(Hash(a, b, c, d) & 0xFFFFFF) / float(0xFFFFFF);
}

namespace {

uint32_t WrapCell(int v, int cells) {
  // The second modulo is needed because C++ % keeps the sign of a negative operand: v = -1, cells
  // = 8 gives -1 % 8 = -1, then (-1 + 8) % 8 = 7, so the lattice wraps and the noise tiles.
  return uint32_t(((v % cells) + cells) % cells);
}

float Smooth(float t) {
  // Smoothstep has zero slope at 0 and 1, so the interpolation shows no creases at cell edges.
  return t * t * (3 - 2 * t);
}

} // namespace

float ValueNoise(float x, float y, int cells, uint32_t seed) {
  float fx = x * cells / 128.0f, fy = y * cells / 128.0f;
  int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  float tx = Smooth(fx - ix), ty = Smooth(fy - iy);
  auto v = [&](int cx, int cy) {
    // Passing cells into the hash gives lattices of different sizes different values under the
    // same seed.
    return HashUnit(WrapCell(cx, cells), WrapCell(cy, cells), seed, uint32_t(cells));
  };
  float a = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
  float b = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
  return a + (b - a) * ty;
}

float Fbm(float x, float y, int cells, int octaves, uint32_t seed) {
  float sum = 0, weight = 0, amp = 1;
  // Each octave doubles cells and halves amplitude; the loop stops once cells passes 128, where a
  // cell would be smaller than a pixel. Dividing by the summed weight keeps the result in 0..1.
  for (int o = 0; o < octaves && cells <= 128; ++o, cells *= 2, amp *= 0.5f) {
    sum += ValueNoise(x, y, cells, seed + uint32_t(o) * 131u) * amp;
    weight += amp;
  }
  return sum / weight;
}

void Voronoi(float x, float y, int cells, uint32_t seed, float& d1, float& d2, uint32_t& id) {
  float size = 128.0f / cells;
  int cx = int(std::floor(x / size)), cy = int(std::floor(y / size));
  d1 = d2 = 1e9f;
  id = 0;
  for (int oy = -1; oy <= 1; ++oy)
    for (int ox = -1; ox <= 1; ++ox) {
      int gx = cx + ox, gy = cy + oy;
      uint32_t wx = WrapCell(gx, cells), wy = WrapCell(gy, cells);
      // The hash uses wrapped cell coordinates, so feature points repeat across the tile edge,
      // while the position uses unwrapped gx and gy so distances stay correct near the edge. Each
      // point lies in the inner 0.15..0.85 of its cell.
      float px = (gx + 0.15f + 0.7f * HashUnit(wx, wy, seed, 1)) * size;
      float py = (gy + 0.15f + 0.7f * HashUnit(wx, wy, seed, 2)) * size;
      float d = std::hypot(px - x, py - y);
      if (d < d1) {
        // id is the row-major index of the wrapped cell.
        d2 = d1, d1 = d, id = wy * uint32_t(cells) + wx;
      } else if (d < d2) {
        d2 = d;
      }
    }
}

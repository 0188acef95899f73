// Software back-end rasteriser: one queued triangle, scanline by scanline, flat or with
// perspective-correct texels corrected every SpanStep pixels.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORLIN_AVX2_TEXELS 1
#endif

#include "engine/soft/soft.h"

namespace {

enum class Axis { X, Y, Z };

struct Span;
using HalfDrawer = void (*)(const Span&, int32_t from, int32_t to, int64_t xm, int64_t ym,
                            int64_t shortSlope, int64_t xt, int64_t yt, int64_t longSlope);
using TexelBatch = int32_t (*)(const TexelPlane&, int32_t n, const int32_t* vx, const int32_t* vy,
                               int32_t* u, int32_t* v);

// Everything a row of one triangle needs.
struct Span {
  const G3DStuff* G;
  uint8_t* Bitmap;
  const uint8_t* Shade; // the ShadeTable row of the triangle's light
  const uint8_t* Blend; // the BlendTable level of the triangle
  int32_t Level;
  uint8_t Colour;       // flat faces
  const uint8_t* Image; // textured faces
  TexelPlane Plane;
  TexelBatch Texels;    // the plane's texels at a batch of points
  SpanColumns* Columns; // view x per screen column, view y per row, length divisors, batches
  // The rows of one half, made for the face's kind of pixel writes and texel axis.
  HalfDrawer Half;
};

// One point's texel, one division for the depth and two for the texel; false when the
// arithmetic fails.
template <int I, int J>
inline bool TexelAt(const TexelPlane& p, const Divisor& byScale, bool scaleByDivisor, int32_t vx,
                    int32_t vy, int32_t& u, int32_t& v) {
  const int32_t den = WAdd(WAdd(WMul(p.Nez, 256), WMul(vy, p.Ney)), WMul(vx, p.Nex));
  int32_t z = 0;
  if (!Divide(p.D, den, z)) return false;
  const int32_t q[3] = {WSub(WMul(z, vx) >> 8, p.P1[0]), WSub(WMul(z, vy) >> 8, p.P1[1]),
                        WSub(z, p.P1[2])};
  // The cross products (q x E2) and (E1 x q) along the axis.
  const int32_t a = WSub(WMul(q[I], p.E2[J]), WMul(q[J], p.E2[I]));
  const int32_t b = WSub(WMul(p.E1[I], q[J]), WMul(p.E1[J], q[I]));
  if (scaleByDivisor) {
    u = byScale.Quotient(a);
    v = byScale.Quotient(b);
  } else if (!Divide(a, p.Scale, u) || !Divide(b, p.Scale, v)) {
    return false;
  }
  if (p.Flip) u = 127 - u, v = 127 - v;
  return true;
}

template <int I, int J>
int32_t TexelsOneByOne(const TexelPlane& p, int32_t n, const int32_t* vx, const int32_t* vy,
                       int32_t* u, int32_t* v) {
  // Neither 0 nor -1: the divisor's multiplication is exact.
  const bool scaleByDivisor = p.Scale != 0 && p.Scale != -1;
  const Divisor byScale = scaleByDivisor ? Divisor(p.Scale) : Divisor();
  for (int32_t k = 0; k < n; ++k)
    if (!TexelAt<I, J>(p, byScale, scaleByDivisor, vx[k], vy[k], u[k], v[k])) return k;
  return n;
}

#if defined(VORLIN_AVX2_TEXELS)
// Eight points at a time. The divisions go through doubles: a 32-bit quotient's rounding
// error is below its distance to the next whole number, so truncating it is exact in any
// rounding mode; where the integer division would fault the lane is marked failed.
// Truncated quotients of a number by eight divisors, and of eight numbers by one divisor.
__attribute__((target("avx2"), always_inline)) inline __m256i QuotientsOf(__m256d numerator,
                                                                          __m256i divisors) {
  const __m128i low = _mm256_cvttpd_epi32(
      _mm256_div_pd(numerator, _mm256_cvtepi32_pd(_mm256_castsi256_si128(divisors))));
  const __m128i high = _mm256_cvttpd_epi32(
      _mm256_div_pd(numerator, _mm256_cvtepi32_pd(_mm256_extracti128_si256(divisors, 1))));
  return _mm256_set_m128i(high, low);
}
__attribute__((target("avx2"), always_inline)) inline __m256i Quotients(__m256i numerators,
                                                                        __m256d divisor) {
  const __m128i low = _mm256_cvttpd_epi32(
      _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(numerators)), divisor));
  const __m128i high = _mm256_cvttpd_epi32(
      _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(numerators, 1)), divisor));
  return _mm256_set_m128i(high, low);
}

template <int I, int J>
__attribute__((target("avx2"))) int32_t TexelsEightWide(const TexelPlane& p, int32_t n,
                                                        const int32_t* vxs, const int32_t* vys,
                                                        int32_t* us, int32_t* vs) {
  const __m256i nex = _mm256_set1_epi32(p.Nex), ney = _mm256_set1_epi32(p.Ney),
                nez = _mm256_set1_epi32(WMul(p.Nez, 256));
  const __m256i e1i = _mm256_set1_epi32(p.E1[I]), e1j = _mm256_set1_epi32(p.E1[J]),
                e2i = _mm256_set1_epi32(p.E2[I]), e2j = _mm256_set1_epi32(p.E2[J]);
  const __m256i p1[3] = {_mm256_set1_epi32(p.P1[0]), _mm256_set1_epi32(p.P1[1]),
                         _mm256_set1_epi32(p.P1[2])};
  const __m256d d = _mm256_set1_pd(p.D), scale = _mm256_set1_pd(p.Scale);
  const __m256 scaleSingle = _mm256_set1_ps(static_cast<float>(p.Scale));
  const bool smallScale = p.Scale > -(1 << 23) && p.Scale < (1 << 23);
  const __m256i zero = _mm256_setzero_si256(), minusOne = _mm256_set1_epi32(-1),
                lowest = _mm256_set1_epi32(INT32_MIN), top = _mm256_set1_epi32(127);
  const __m256i always = p.Scale == 0 ? minusOne : zero;
  for (int32_t k = 0; k < n; k += 8) {
    const __m256i vx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vxs + k));
    const __m256i vy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vys + k));
    const __m256i den =
        _mm256_add_epi32(_mm256_add_epi32(nez, _mm256_mullo_epi32(vy, ney)),
                         _mm256_mullo_epi32(vx, nex));
    __m256i failed = _mm256_or_si256(always, _mm256_cmpeq_epi32(den, zero));
    if (p.D == INT32_MIN) failed = _mm256_or_si256(failed, _mm256_cmpeq_epi32(den, minusOne));
    const __m256i z = QuotientsOf(d, den);
    const __m256i q[3] = {
        _mm256_sub_epi32(_mm256_srai_epi32(_mm256_mullo_epi32(z, vx), 8), p1[0]),
        _mm256_sub_epi32(_mm256_srai_epi32(_mm256_mullo_epi32(z, vy), 8), p1[1]),
        _mm256_sub_epi32(z, p1[2])};
    const __m256i a =
        _mm256_sub_epi32(_mm256_mullo_epi32(q[I], e2j), _mm256_mullo_epi32(q[J], e2i));
    const __m256i b =
        _mm256_sub_epi32(_mm256_mullo_epi32(e1i, q[J]), _mm256_mullo_epi32(e1j, q[I]));
    if (p.Scale == -1)
      failed = _mm256_or_si256(failed, _mm256_or_si256(_mm256_cmpeq_epi32(a, lowest),
                                                       _mm256_cmpeq_epi32(b, lowest)));
    __m256i u, v;
    // Within 2^23 single floats hold every operand and their quotient truncates exactly in
    // any rounding mode, eight to one division.
    const __m256i large = _mm256_srli_epi32(
        _mm256_or_si256(_mm256_abs_epi32(a), _mm256_abs_epi32(b)), 23);
    if (smallScale && _mm256_testz_si256(large, large)) {
      u = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(a), scaleSingle));
      v = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(b), scaleSingle));
    } else {
      u = Quotients(a, scale), v = Quotients(b, scale);
    }
    if (p.Flip) u = _mm256_sub_epi32(top, u), v = _mm256_sub_epi32(top, v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(us + k), u);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(vs + k), v);
    const uint32_t lanes = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(failed)));
    if (lanes != 0) return std::min(n, k + __builtin_ctz(lanes));
  }
  return n;
}
#endif

// The first texel and steps of the segment ending at point k (length[k] >= 0).
inline void SegmentStep(int32_t k, const int32_t* length, const int32_t* u, const int32_t* v,
                        const Divisor* byLength, int32_t& us, int32_t& vs, int32_t& du,
                        int32_t& dv) {
  us = std::clamp(u[k - 1], 0, length[k - 1] < 0 ? 126 : 127);
  vs = std::clamp(v[k - 1], 0, 127);
  if (length[k] == 0) return;
  const Divisor& by = byLength[length[k]];
  du = by.Quotient((std::clamp(u[k], 0, 127) - us) << 8);
  dv = by.Quotient((std::clamp(v[k], 0, 127) - vs) << 8);
}

#if defined(VORLIN_AVX2_TEXELS)
__attribute__((target("avx2"), always_inline)) inline __m256i Load(const int32_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
__attribute__((target("avx2"), always_inline)) inline __m256i Held(__m256i value, __m256i top) {
  return _mm256_min_epi32(_mm256_max_epi32(value, _mm256_setzero_si256()), top);
}
// The 8.8 steps from one texel coordinate to another over segments of the given lengths.
__attribute__((target("avx2"), always_inline)) inline __m256i Steps(__m256i from, __m256i to,
                                                                    __m256d low, __m256d high) {
  const __m256i wide = _mm256_slli_epi32(_mm256_sub_epi32(to, from), 8);
  return _mm256_set_m128i(
      _mm256_cvttpd_epi32(
          _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(wide, 1)), high)),
      _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(wide)), low)));
}

__attribute__((target("avx2"))) void StepsEightWide(int32_t n, const int32_t* length,
                                                    const int32_t* u, const int32_t* v,
                                                    int32_t* startU, int32_t* startV,
                                                    int32_t* stepU, int32_t* stepV) {
  const __m256i top = _mm256_set1_epi32(127);
  for (int32_t k = 0; k < n; k += 8) {
    // After a left end u stops at 126.
    const __m256i startTop =
        _mm256_add_epi32(top, _mm256_cmpgt_epi32(_mm256_setzero_si256(), Load(length + k - 1)));
    const __m256i us = Held(Load(u + k - 1), startTop), vs = Held(Load(v + k - 1), top);
    // A length of 0 or -1 steps nowhere; divide by 1 there.
    const __m256i lengths = _mm256_max_epi32(Load(length + k), _mm256_set1_epi32(1));
    const __m256d low = _mm256_cvtepi32_pd(_mm256_castsi256_si128(lengths)),
                  high = _mm256_cvtepi32_pd(_mm256_extracti128_si256(lengths, 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(startU + k), us);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(startV + k), vs);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(stepU + k),
                        Steps(us, Held(Load(u + k), top), low, high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(stepV + k),
                        Steps(vs, Held(Load(v + k), top), low, high));
  }
}
#endif

template <int I, int J>
TexelBatch TexelsAlong(bool vector) {
#if defined(VORLIN_AVX2_TEXELS)
  if (vector) return TexelsEightWide<I, J>;
#endif
  (void)vector;
  return TexelsOneByOne<I, J>;
}

TexelBatch TexelsFor(const TexelPlane& p, bool vector) {
  if (p.I == 2) return TexelsAlong<2, 0>(vector);
  if (p.I == 1) return TexelsAlong<1, 2>(vector);
  return TexelsAlong<0, 1>(vector);
}

// The pixels of one segment: texels stepped in 8.8 fixed point from (us, vs) by (du, dv),
// keyed texels skipped, blended or written.
template <bool Keyed, bool Blended>
void SegmentPixels(const Span& s, uint8_t* pixel, int32_t length, int32_t us, int32_t vs,
                   int32_t du, int32_t dv) {
  const uint8_t* image = s.Image;
  const uint8_t* shade = s.Shade;
  // u = us + (k du >> 8) is (256 us + k du) >> 8, since 256 us is whole in 8.8; likewise v.
  // Both stay between their ends (0..127), so one sum steps the two at once, u in 8.8 in
  // its low half and v in 8.8 in its high half, and never carries from one into the other.
  uint32_t uv = static_cast<uint32_t>(vs) << 24 | static_cast<uint32_t>(us) << 8;
  const uint32_t step = static_cast<uint32_t>(dv) * 65536 + static_cast<uint32_t>(du);
#pragma GCC unroll 4
  for (int32_t k = 0; k < length; ++k, uv += step) {
    const uint8_t texel = image[(uv >> 17 & (ImageBytes - ImageSide)) | (uv >> 8 & (ImageSide - 1))];
    if (Keyed && texel == 0) continue;
    const uint8_t colour = shade[texel];
    pixel[k] = Blended ? s.Blend[colour * 256 + pixel[k]] : colour;
  }
}

template <bool Blended>
struct FlatRow {
  static bool Fill(const Span& s, uint8_t* row, int32_t, int32_t left, int32_t right) {
    if constexpr (!Blended) {
      if (right > left) std::memset(row + left, s.Colour, right - left);
    } else {
      const uint8_t* blend = s.Blend + s.Colour * 256;
      for (int32_t x = left; x <= right; ++x) row[x] = blend[row[x]];
    }
    return true;
  }
};

constexpr int64_t EdgeLimit = int64_t{1} << 40;

// x of an edge through (x0, y0) at row y. A corner far off screen gives slopes near 2^46,
// so the product is taken wide and the result held to a range that still clips right.
inline int64_t EdgeX(int64_t y, int64_t y0, int64_t slope, int64_t x0) {
  const int64_t dy = y - y0;
  constexpr int64_t narrow = int64_t{1} << 30;
  if (dy > -narrow && dy < narrow && slope > -(narrow << 2) && slope < (narrow << 2)) {
    const int64_t x = dy * slope / 16384 + x0; // the product stays below 2^62
    return std::clamp(x, -EdgeLimit, EdgeLimit);
  }
  const __int128 x = static_cast<__int128>(dy) * slope / 16384 + x0;
  return static_cast<int64_t>(x < -EdgeLimit ? -EdgeLimit : (x > EdgeLimit ? EdgeLimit : x));
}

// An edge stepped row by row: dy x slope kept as a running sum where every product of the
// half stays below 2^62, as EdgeX takes it, otherwise EdgeX itself.
struct Edge {
  int64_t X0, Y0, Slope, Product;
  bool Narrow;
  Edge(int32_t from, int32_t to, int64_t x0, int64_t y0, int64_t slope)
      : X0(x0), Y0(y0), Slope(slope), Product(0) {
    constexpr int64_t narrow = int64_t{1} << 30;
    const int64_t first = from - y0, last = int64_t{to} - 1 - y0;
    Narrow = first > -narrow && last < narrow && slope > -(narrow << 2) && slope < (narrow << 2);
    if (Narrow) Product = first * slope;
  }
  int64_t At(int32_t y) const {
    if (Narrow) return std::clamp(Product / 16384 + X0, -EdgeLimit, EdgeLimit);
    return EdgeX(y, Y0, Slope, X0);
  }
  void Next() {
    if (Narrow) Product += Slope;
  }
};

// The rows [from, to) of one half of the triangle, between its short edge (through
// (xm, ym)) and its long edge (through (xt, yt)).
template <typename Row>
void DrawHalf(const Span& s, int32_t from, int32_t to, int64_t xm, int64_t ym, int64_t shortSlope,
              int64_t xt, int64_t yt, int64_t longSlope) {
  if (from >= to) return;
  const G3DStuff& g = *s.G;
  const int64_t width = g.ViewWidth, extra = s.Level <= 8 ? 1 : 0;
  uint8_t* row = s.Bitmap + static_cast<size_t>(g.ViewHeight - from) * g.Width;
  Edge shortEdge(from, to, xm, ym, shortSlope), longEdge(from, to, xt, yt, longSlope);
  for (int32_t y = from; y < to; ++y, row -= g.Width, shortEdge.Next(), longEdge.Next()) {
    const int64_t x1 = shortEdge.At(y), x2 = longEdge.At(y);
    const int64_t left = std::min(x1, x2), right = std::max(x1, x2) + extra;
    if (left > width || right < 0) continue;
    if (!Row::Fill(s, row, y, static_cast<int32_t>(std::max<int64_t>(left, 0)),
                   static_cast<int32_t>(std::min(right, width))))
      return;
  }
}

// The rows [from, to) of one half of a textured triangle. The texels of a batch of rows'
// segment ends are found together first, then the rows are drawn; a point whose arithmetic
// fails abandons the rest of the half from there, as drawing row by row would.
template <bool Keyed, bool Blended>
void DrawTexturedHalf(const Span& s, int32_t from, int32_t to, int64_t xm, int64_t ym,
                      int64_t shortSlope, int64_t xt, int64_t yt, int64_t longSlope) {
  if (from >= to) return;
  const G3DStuff& g = *s.G;
  SpanColumns& c = *s.Columns;
  const int32_t step = g.SpanStep;
  const int64_t width = g.ViewWidth, extra = s.Level <= 8 ? 1 : 0;
  const int32_t rowPoints = 2 + g.ViewWidth / step + 1;
  uint8_t* row = s.Bitmap + static_cast<size_t>(g.ViewHeight - from) * g.Width;
  Edge shortEdge(from, to, xm, ym, shortSlope), longEdge(from, to, xt, yt, longSlope);
  // Each array starts a vector's width in, so that a point's predecessor is always there.
  int32_t* const pointX = c.PointX.data() + 8;
  int32_t* const pointY = c.PointY.data() + 8;
  int32_t* const lengths = c.PointLength.data() + 8;
  int32_t* const texelU = c.TexelU.data() + 8;
  int32_t* const texelV = c.TexelV.data() + 8;
  int32_t* const startU = c.StartU.data() + 8;
  int32_t* const startV = c.StartV.data() + 8;
  int32_t* const stepU = c.StepU.data() + 8;
  int32_t* const stepV = c.StepV.data() + 8;
  const bool vector = WidePaths();
  for (int32_t y = from; y < to;) {
    // The points: each row's left end, then the end of each of its segments.
    int32_t n = 0, rows = 0;
    for (; y < to && n + rowPoints <= c.BatchPoints;
         ++y, row -= g.Width, shortEdge.Next(), longEdge.Next()) {
      const int64_t x1 = shortEdge.At(y), x2 = longEdge.At(y);
      const int64_t left = std::min(x1, x2), right = std::max(x1, x2) + extra;
      if (left > width || right < 0) continue;
      const int32_t l = static_cast<int32_t>(std::max<int64_t>(left, 0)),
                    r = static_cast<int32_t>(std::min(right, width));
      c.Rows[rows++] = {row, l, r};
      const int32_t vy = c.Vy[y];
      pointX[n] = c.Vx[l], pointY[n] = vy, lengths[n++] = -1;
      for (int32_t x = l;;) {
        const int32_t end = std::min(x + step, r);
        pointX[n] = c.Vx[end], pointY[n] = vy, lengths[n++] = end - x;
        if (end == r) break;
        x = end;
      }
    }
    for (int32_t k = n; k < n + 8; ++k) pointX[k] = pointY[k] = 0;
    const int32_t good = s.Texels(s.Plane, n, pointX, pointY, texelU, texelV);
    // Wide, the segments' steps go eight at a time too; one by one they are found as drawn.
    if (vector)
      SegmentSteps(true, good, lengths, texelU, texelV, nullptr, startU, startV, stepU, stepV);

    int32_t p = 0;
    for (int32_t i = 0; i < rows; ++i) {
      const auto [pixels, left, right] = c.Rows[i];
      if (p >= good) return;
      ++p;
      for (int32_t x = left;; ++p) {
        if (p >= good) return;
        const int32_t length = lengths[p];
        int32_t us = 0, vs = 0, du = 0, dv = 0;
        if (vector)
          us = startU[p], vs = startV[p], du = stepU[p], dv = stepV[p];
        else
          SegmentStep(p, lengths, texelU, texelV, c.Lengths.data(), us, vs, du, dv);
        if (length <= 0) {
          const uint8_t texel = s.Image[vs * ImageSide + us];
          if (!Keyed || texel != 0) {
            const uint8_t colour = s.Shade[texel];
            pixels[x] = Blended ? s.Blend[colour * 256 + pixels[x]] : colour;
          }
          ++p;
          break;
        }
        SegmentPixels<Keyed, Blended>(s, pixels + x, length, us, vs, du, dv);
        x += length;
        if (x >= right) {
          ++p;
          break;
        }
      }
    }
  }
}

HalfDrawer TexturedHalf(bool keyed, bool blended) {
  if (keyed) return blended ? DrawTexturedHalf<true, true> : DrawTexturedHalf<true, false>;
  return blended ? DrawTexturedHalf<false, true> : DrawTexturedHalf<false, false>;
}

const uint8_t* FaceImage(G3DStuff& g, const SoftFace& f) {
  int32_t number = f.Material;
  if (!f.Sprite) number = f.Material < TextureCount ? g.Textures[f.Material].Current : 0;
  if (number < 0 || number >= ImageCount) return nullptr;
  return g.Back->Images[number].get();
}

} // namespace

const SpanColumns& PrepareSpanColumns(G3DStuff& g) {
  SpanColumns& c = g.Back->Columns;
  if (c.CentreX == g.CentreX && c.FocalX == g.FocalX && c.Width == g.Width &&
      c.SpanStep == g.SpanStep && c.CentreY == g.CentreY && c.FocalY == g.FocalY &&
      c.ViewHeight == g.ViewHeight)
    return c;
  c.CentreX = g.CentreX;
  c.FocalX = g.FocalX;
  c.Width = g.Width;
  c.SpanStep = g.SpanStep;
  c.CentreY = g.CentreY;
  c.FocalY = g.FocalY;
  c.ViewHeight = g.ViewHeight;
  c.Valid = g.FocalX != 0;
  c.RowsValid = g.FocalY != 0;
  c.Vy.assign(static_cast<size_t>(g.ViewHeight) + 1, 0);
  if (c.RowsValid)
    for (int32_t y = 0; y <= g.ViewHeight; ++y) Divide(WMul(g.CentreY - y, 256), g.FocalY, c.Vy[y]);
  c.Vx.assign(static_cast<size_t>(std::max(g.Width, 0)), 0);
  if (c.Valid)
    for (int32_t x = 0; x < g.Width; ++x) Divide(WMul(x - g.CentreX, 256), g.FocalX, c.Vx[x]);
  c.Lengths.assign(static_cast<size_t>(std::max(g.SpanStep, 0)) + 1, Divisor());
  for (int32_t length = 1; length <= g.SpanStep; ++length) c.Lengths[length] = Divisor(length);
  // A row has its left end and at most ViewWidth / SpanStep + 1 segment ends.
  c.BatchPoints = std::max(512, 2 * (2 + g.ViewWidth / std::max(g.SpanStep, 1) + 1));
  for (auto* points : {&c.PointX, &c.PointY, &c.PointLength, &c.TexelU, &c.TexelV, &c.StartU,
                       &c.StartV, &c.StepU, &c.StepV})
    points->assign(static_cast<size_t>(c.BatchPoints) + 16, 0);
  c.Rows.resize(static_cast<size_t>(c.BatchPoints));
  return c;
}

int32_t PlaneTexels(const TexelPlane& plane, bool vector, int32_t n, const int32_t* vx,
                    const int32_t* vy, int32_t* u, int32_t* v) {
  return TexelsFor(plane, vector && WidePaths())(plane, n, vx, vy, u, v);
}

void SegmentSteps(bool vector, int32_t n, const int32_t* length, const int32_t* u,
                  const int32_t* v, const Divisor* byLength, int32_t* startU, int32_t* startV,
                  int32_t* stepU, int32_t* stepV) {
#if defined(VORLIN_AVX2_TEXELS)
  if (vector && WidePaths()) {
    StepsEightWide(n, length, u, v, startU, startV, stepU, stepV);
    return;
  }
#endif
  for (int32_t k = 0; k < n; ++k)
    if (length[k] >= 0) SegmentStep(k, length, u, v, byLength, startU[k], startV[k], stepU[k], stepV[k]);
}

bool WidePaths() {
#if defined(VORLIN_AVX2_TEXELS)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

void DrawSoftFace(G3DStuff& g, const SoftFace& f, uint8_t* bitmap) {
  Span s{};
  s.G = &g;
  s.Bitmap = bitmap;
  const int32_t light = std::clamp((f.Light[0] + f.Light[1] + f.Light[2]) / 3, 0, 255);
  s.Level = std::clamp(f.Level, 0, BlendLevels - 1);
  s.Shade = &g.ShadeTable[light * 256];
  s.Blend = &g.Back->BlendTable[s.Level * 65536];
  if (f.Kind >= KindFlat) {
    s.Colour = s.Shade[g.Back->ColourRemap[f.Material & 255]];
    s.Half = s.Level == 0 ? DrawHalf<FlatRow<false>> : DrawHalf<FlatRow<true>>;
  } else {
    s.Image = FaceImage(g, f);
    if (!s.Image) return; // an image the list never loaded: nothing to draw
    PrepareSpanColumns(g);
    s.Columns = &g.Back->Columns;
    // A focal length of 0 divides every view x or y by zero: no row could be drawn.
    if (!s.Columns->RowsValid || !s.Columns->Valid) return;
    TexelPlane& p = s.Plane;
    p.Flip = f.Orientation == 1;

    const int32_t* c = f.Corners;
    // Squared edge lengths in doubles: exact below 2^53, and any larger sum gives 10.
    const auto lengthSq = [&](int a, int b) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) {
        const double d = static_cast<double>(c[3 * a + k]) - c[3 * b + k];
        sum += d * d;
      }
      return sum;
    };
    const double edges = lengthSq(0, 1) + lengthSq(0, 2);
    const int32_t normScale = edges >= 9 * 70000.0 ? 10 : static_cast<int32_t>(edges) / 70000 + 1;
    for (int k = 0; k < 3; ++k) {
      p.P1[k] = c[k];
      p.E1[k] = WSub(c[3 + k], c[k]);
      p.E2[k] = WSub(c[6 + k], c[3 + k]);
    }
    const int32_t nx = WSub(WMul(p.E1[1], p.E2[2]), WMul(p.E2[1], p.E1[2]));
    const int32_t ny = WSub(WMul(p.E1[2], p.E2[0]), WMul(p.E2[2], p.E1[0]));
    const int32_t nz = WSub(WMul(p.E1[0], p.E2[1]), WMul(p.E2[0], p.E1[1]));
    // The normal's divisor is one of ten, each kept as a multiplication.
    static const std::array<Divisor, 11> byNormScale = [] {
      std::array<Divisor, 11> table{};
      for (int32_t k = 1; k <= 10; ++k) table[k] = Divisor(k * 128);
      return table;
    }();
    const Divisor& divisor = byNormScale[normScale];
    p.Nex = divisor.Quotient(nx), p.Ney = divisor.Quotient(ny), p.Nez = divisor.Quotient(nz);
    p.D = WMul(WAdd(WAdd(WMul(p.P1[0], p.Nex), WMul(p.P1[1], p.Ney)), WMul(p.P1[2], p.Nez)), 256);
    const int32_t ax = std::abs(p.Nex), ay = std::abs(p.Ney), az = std::abs(p.Nez);
    Axis along = Axis::Z;
    if (ay > ax && ay > az) along = Axis::Y;
    if (ax > az && ax >= ay) along = Axis::X;
    const int32_t axisNe = along == Axis::Z ? p.Nez : (along == Axis::Y ? p.Ney : p.Nex);
    p.Scale = WMul(axisNe, normScale);
    p.I = along == Axis::Z ? 0 : (along == Axis::Y ? 2 : 1);
    p.J = along == Axis::Z ? 1 : (along == Axis::Y ? 0 : 2);
    s.Texels = TexelsFor(p, WidePaths());
    s.Half = TexturedHalf(f.Kind == KindKeyed, s.Level != 0);
  }

  // Screen points top to bottom.
  int32_t x1 = f.Screen[0], y1 = f.Screen[1], x2 = f.Screen[2], y2 = f.Screen[3];
  int32_t x3 = f.Screen[4], y3 = f.Screen[5];
  if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
  if (y3 < y1) std::swap(x1, x3), std::swap(y1, y3);
  if (y3 < y2) std::swap(x2, x3), std::swap(y2, y3);
  const int32_t w = g.ViewWidth, h = g.ViewHeight;
  if ((x1 < 0 && x2 < 0 && x3 < 0) || (x1 > w && x2 > w && x3 > w) || y1 > h || y3 < 0 || y3 == y1)
    return;
  // x steps per row in 1/16384ths: below 2^47 over a 32-bit height, so the double quotient
  // truncates exactly.
  const auto slope = [](int64_t dx, int64_t dy) {
    return static_cast<int64_t>(static_cast<double>(dx * 16384) / static_cast<double>(dy));
  };
  const int64_t longSlope = slope(int64_t{x3} - x1, int64_t{y3} - y1);
  if (y2 != y1 && y2 >= 0) {
    const int64_t shortSlope = slope(int64_t{x1} - x2, int64_t{y1} - y2);
    s.Half(s, std::max(y1, 0), std::min<int32_t>(y2, h), x2, y2, shortSlope, x1, y1, longSlope);
  }
  if (y3 != y2 && y2 <= h) {
    const int64_t shortSlope = slope(int64_t{x3} - x2, int64_t{y3} - y2);
    s.Half(s, std::max(y2, 0), std::min<int32_t>(y3, h), x2, y2, shortSlope, x1, y1, longSlope);
  }
}

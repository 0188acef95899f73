// The software back-end's own part of an engine instance, and the joints between its
// front end (queueing, engine/soft/queue.cpp) and its rasteriser (engine/soft/raster.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/g3d.h"

constexpr int32_t BlendLevels = 17;
constexpr int64_t BlendTableSize = int64_t{BlendLevels} * 256 * 256; // 1,114,112 bytes
constexpr int32_t ImageBytes = ImageSide * ImageSide;

// One queued triangle; a face clipped into two gives two records.
struct SoftFace {
  int32_t Corners[9]; // camera-space X, Y, Z of the face's corners before clipping
  int32_t Points[9];  // camera-space corners of this triangle after clipping
  int32_t Screen[6];  // screen X, Y of this triangle's corners
  int32_t Material;   // texture number; for a sprite the image number
  int32_t Orientation;
  int32_t Key;
  int32_t Kind;
  int32_t Sprite;
  int32_t Light[3]; // the mesh's light, then the light level of each corner (0..255)
  int32_t Level;    // blend level 0..16
};

// Exact division toward zero by a fixed divisor through one wide multiplication: the
// divisor's ceiling reciprocal in 64 bits is exact for every 32-bit numerator.
struct Divisor {
  uint64_t Magic = 0; // ceil(2^64 / Abs); unused when Abs is 1
  uint32_t Abs = 1;
  bool Negative = false;
  Divisor() = default;
  // Any divisor but 0 (and -1, whose quotient of INT32_MIN does not fit).
  explicit Divisor(int32_t d)
      : Abs(d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d)), Negative(d < 0) {
    Magic = Abs > 1 ? UINT64_MAX / Abs + 1 : 0;
  }
  int32_t Quotient(int32_t a) const {
    const uint32_t n = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    const uint32_t q =
        Abs == 1 ? n : static_cast<uint32_t>((static_cast<unsigned __int128>(Magic) * n) >> 64);
    return static_cast<int32_t>((a < 0) != Negative ? 0u - q : q);
  }
};

// What the span filler reads per screen column, per row and per segment length instead of
// dividing: made again whenever the view's centre, focal lengths, size or span step changes.
struct SpanColumns {
  int32_t CentreX = -1, FocalX = -1, Width = -1, SpanStep = -1;
  int32_t CentreY = -1, FocalY = -1, ViewHeight = -1;
  bool Valid = false;           // FocalX is not 0
  bool RowsValid = false;       // FocalY is not 0
  std::vector<int32_t> Vx;      // ((x - CentreX) << 8) / FocalX for x in 0..Width - 1
  std::vector<int32_t> Vy;      // ((CentreY - y) << 8) / FocalY for y in 0..ViewHeight
  std::vector<Divisor> Lengths; // a divisor for every segment length 0..SpanStep
  // Room for the points of a batch of rows (view x and y and the length of the segment
  // each ends, -1 for a row's left end) and what is found for them: texels, and for each
  // segment its first texel and steps. A vector's width to spare at both ends.
  int32_t BatchPoints = 0;
  std::vector<int32_t> PointX, PointY, PointLength, TexelU, TexelV, StartU, StartV, StepU, StepV;
  struct BatchRow {
    uint8_t* Pixels;
    int32_t Left, Right;
  };
  std::vector<BatchRow> Rows;
};

// The plane of a textured triangle as its texels are found: the screen point's view ray
// meets the plane at depth z = D / (Ne . (vx, vy, 256)), and the corner-relative point's
// cross products with the edges along the chosen axis, divided by Scale, are the texel.
struct TexelPlane {
  int32_t Nex = 0, Ney = 0, Nez = 0, D = 0;
  int32_t P1[3] = {}, E1[3] = {}, E2[3] = {};
  int32_t Scale = 0;
  int32_t I = 0, J = 1; // the axis's two cross-product components: (0, 1) z, (2, 0) y, (1, 2) x
  bool Flip = false;
};

// The texels (u, v) at n view points (vx, vy) of a plane; the result is the first point
// whose arithmetic fails (a division by zero, or a quotient past 32 bits), n if none, and
// the texels before it are set. With `vector` the processor's wide path is taken where it
// has one; both give the same numbers. The arrays have room for n rounded up to 8.
int32_t PlaneTexels(const TexelPlane& plane, bool vector, int32_t n, const int32_t* vx,
                    const int32_t* vy, int32_t* u, int32_t* v);
// The segments ending at points 0..n-1 of a batch (length[k] >= 0; -1 marks a row's left
// end, which ends none): the first texel, its u held to 0..126 after a left end and 0..127
// otherwise and its v to 0..127, and the 8.8 steps toward the end's texel held to 0..127,
// truncated; the steps of a segment of length 0 are left unset. length[-1] and u[-1], v[-1]
// are readable, and all arrays have room for n rounded up to 8; `byLength` divides by
// 1..the longest length.
void SegmentSteps(bool vector, int32_t n, const int32_t* length, const int32_t* u,
                  const int32_t* v, const Divisor* byLength, int32_t* startU, int32_t* startV,
                  int32_t* stepU, int32_t* stepV);
// Whether the processor has the eight-lane (AVX2) paths the renderer takes where it can.
bool WidePaths();
// Four values rounded by the vertex transform's wide path; false where it would hand them
// back to Rounded (beyond +-2147483646, NaN) or the processor has no wide path.
bool RoundedFour(const double values[4], int32_t rounded[4]);

struct G3DBackStuff {
  // Bitmaps of Width x (Height + 5) bytes, bottom-up: screen row r is line ViewHeight - r.
  std::vector<uint8_t> View;
  std::vector<uint8_t> Eye;                 // the second eye's, for the stereoscopic mode
  std::array<uint8_t, 768> BitmapPalette{}; // the view bitmap's colour table

  std::vector<std::unique_ptr<uint8_t[]>> Images; // ImageCount slots of 128 x 128 indices
  std::array<uint8_t, 256> ColourRemap{};
  std::vector<uint8_t> BlendTable; // level * 65536 + a * 256 + b
  std::vector<uint8_t> SavedShade;
  std::array<uint8_t, 768> SavedPalette{};

  std::vector<SoftFace> Faces; // FaceQueueSize records
  SpanColumns Columns;
  std::string CacheFolder; // where the .POT cache goes when the content is read-only
};

// The software part of an instance, made on first use.
G3DBackStuff& Soft(G3DStuff& g);

// The span tables for the instance's current view, made again when it changed.
const SpanColumns& PrepareSpanColumns(G3DStuff& g);
// Draws one queued triangle into a bitmap.
void DrawSoftFace(G3DStuff& g, const SoftFace& face, uint8_t* bitmap);

// The blend table for the current MainPalette (level, then A, then B), computed.
void ComputeBlendTable(const uint8_t* palette, uint8_t* table);
// The same by the straightforward search, for comparison.
void ComputeBlendTableSlowly(const uint8_t* palette, uint8_t* table);
// Builds BlendTable from the ".POT" cache named after the list, or computes and writes it.
void LoadBlendTable(G3DStuff& g, const std::string& listName);
// The shade table for a fog colour over a palette.
void ComputeShadeTable(const uint8_t* palette, int32_t r, int32_t green, int32_t b, uint8_t* table);
// The file names the cache of a list is read from and written to, in that order.
std::vector<std::string> BlendCachePaths(const std::string& listName);

// 32-bit arithmetic that wraps on overflow, as the renderer's integer formulas expect.
inline int32_t Wrap(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}
inline int32_t WAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Division toward zero; false where the processor would fault (by zero, INT32_MIN / -1).
inline bool Divide(int32_t a, int32_t b, int32_t& q) {
  if (b == 0 || (b == -1 && a == INT32_MIN)) return false;
  q = a / b;
  return true;
}

#if defined(__SSE2__)
// Two values rounded to the nearest integer, halves to even, exactly as Rounded rounds them
// and whatever the rounding mode (the conversion truncates, the fraction left is exact);
// false when either lies beyond +-2147483646 or is NaN, where Rounded must saturate.
inline bool RoundedPair(__m128d value, int32_t& first, int32_t& second) {
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), value);
  if (_mm_movemask_pd(_mm_cmple_pd(magnitude, _mm_set1_pd(2147483646.0))) != 3) return false;
  const __m128i whole = _mm_cvttpd_epi32(value); // lanes 0 and 1
  const __m128d fraction = _mm_sub_pd(value, _mm_cvtepi32_pd(whole));
  // An odd whole part as a mask over each 64-bit lane.
  const __m128i odd = _mm_cmpeq_epi32(
      _mm_and_si128(_mm_shuffle_epi32(whole, _MM_SHUFFLE(1, 1, 0, 0)), _mm_set1_epi32(1)),
      _mm_set1_epi32(1));
  const __m128d half = _mm_set1_pd(0.5), minusHalf = _mm_set1_pd(-0.5);
  const __m128d up = _mm_or_pd(_mm_cmpgt_pd(fraction, half),
                               _mm_and_pd(_mm_cmpeq_pd(fraction, half), _mm_castsi128_pd(odd)));
  const __m128d down =
      _mm_or_pd(_mm_cmplt_pd(fraction, minusHalf),
                _mm_and_pd(_mm_cmpeq_pd(fraction, minusHalf), _mm_castsi128_pd(odd)));
  // The masks (all ones, -1) moved into the lanes of the whole parts.
  const __m128i r = _mm_add_epi32(
      _mm_sub_epi32(whole, _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(2, 0, 2, 0))),
      _mm_shuffle_epi32(_mm_castpd_si128(down), _MM_SHUFFLE(2, 0, 2, 0)));
  first = _mm_cvtsi128_si32(r);
  second = _mm_cvtsi128_si32(_mm_shuffle_epi32(r, _MM_SHUFFLE(1, 1, 1, 1)));
  return true;
}
#endif

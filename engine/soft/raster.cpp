// Software back-end rasteriser: one queued triangle, scanline by scanline, flat or with
// perspective-correct texels corrected every SpanStep pixels.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/soft/soft.h"

namespace {

enum class Axis { X, Y, Z };

struct Span;
using HalfDrawer = void (*)(const Span&, int32_t from, int32_t to, int64_t xm, int64_t ym,
                            int64_t shortSlope, int64_t xt, int64_t yt, int64_t longSlope);

// Everything a row of one triangle needs.
struct Span {
  const G3DStuff* G;
  uint8_t* Bitmap;
  const uint8_t* Shade; // the ShadeTable row of the triangle's light
  const uint8_t* Blend; // the BlendTable level of the triangle
  int32_t Level;
  uint8_t Colour;       // flat faces
  const uint8_t* Image; // textured faces
  bool Flip;
  int32_t Nex, Ney, Nez, D, NormScale;
  int32_t P1[3], E1[3], E2[3];
  int32_t Scale;              // the texel divisor: the axis's normal component x NormScale
  bool ScaleByDivisor;        // Scale is neither 0 nor -1, so ScaleDivisor divides by it
  Divisor ScaleDivisor;       // ... through a multiplication
  const SpanColumns* Columns; // view x per screen column, view y per row, length divisors
  // The rows of one half, made for the face's kind of pixel writes and texel axis.
  HalfDrawer Half;
};

// The terms of the perspective division that one row shares: its view y, and the plane's
// denominator without the column's term.
struct RowTerms {
  int32_t Vy, Den;
};

template <Axis Along>
inline int32_t Cross(const int32_t a[3], const int32_t b[3]) {
  if constexpr (Along == Axis::Z)
    return WSub(WMul(a[0], b[1]), WMul(a[1], b[0]));
  else if constexpr (Along == Axis::Y)
    return WSub(WMul(a[2], b[0]), WMul(a[0], b[2]));
  else
    return WSub(WMul(a[1], b[2]), WMul(a[2], b[1]));
}

// The texel coordinates of the face's plane seen at screen (x, row of vy); false when the
// arithmetic fails (the rest of the half-triangle is then abandoned). The perspective
// division is the only one: the view x comes from the column table and the texel scale
// divides through a multiplication, both exact.
template <Axis Along>
inline bool TexelAt(const Span& s, const RowTerms& r, int32_t x, int32_t& u, int32_t& v) {
  const int32_t vx = s.Columns->Vx[x];
  const int32_t den = WAdd(r.Den, WMul(vx, s.Nex)); // wrapped sums add in any order
  int32_t z = 0;
  if (!Divide(s.D, den, z)) return false;
  const int32_t q[3] = {WSub(WMul(z, vx) >> 8, s.P1[0]), WSub(WMul(z, r.Vy) >> 8, s.P1[1]),
                        WSub(z, s.P1[2])};
  const int32_t a = Cross<Along>(q, s.E2), b = Cross<Along>(s.E1, q);
  if (s.ScaleByDivisor) {
    u = s.ScaleDivisor.Quotient(a);
    v = s.ScaleDivisor.Quotient(b);
  } else if (!Divide(a, s.Scale, u) || !Divide(b, s.Scale, v)) {
    return false;
  }
  if (s.Flip) u = 127 - u, v = 127 - v;
  return true;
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

// One textured row from left up to (not including) right; false to abandon the half.
template <Axis Along, bool Keyed, bool Blended>
struct TexturedRow {
  static bool Fill(const Span& s, uint8_t* row, int32_t y, int32_t left, int32_t right) {
    const SpanColumns& c = *s.Columns;
    const int32_t vy = c.Vy[y];
    const RowTerms terms{vy, WAdd(WMul(s.Nez, 256), WMul(vy, s.Ney))};
    int32_t us = 0, vs = 0;
    if (!TexelAt<Along>(s, terms, left, us, vs)) return false;
    us = std::clamp(us, 0, 126);
    vs = std::clamp(vs, 0, 127);
    const int32_t step = s.G->SpanStep;
    for (int32_t x = left;;) {
      int32_t end = x + step;
      const bool last = end >= right;
      if (last) end = right;
      int32_t ue = 0, ve = 0;
      if (!TexelAt<Along>(s, terms, end, ue, ve)) return false;
      ue = std::clamp(ue, 0, 127);
      ve = std::clamp(ve, 0, 127);
      const int32_t length = end - x;
      if (length <= 0) {
        const uint8_t texel = s.Image[vs * ImageSide + us];
        if (!Keyed || texel != 0) {
          const uint8_t colour = s.Shade[texel];
          row[x] = Blended ? s.Blend[colour * 256 + row[x]] : colour;
        }
        return true;
      }
      const Divisor& byLength = c.Lengths[length];
      const int32_t du = byLength.Quotient((ue - us) << 8),
                    dv = byLength.Quotient((ve - vs) << 8);
      SegmentPixels<Keyed, Blended>(s, row + x, length, us, vs, du, dv);
      if (last) return true;
      x = end, us = ue, vs = ve;
    }
  }
};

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

template <Axis Along>
HalfDrawer TexturedHalf(bool keyed, bool blended) {
  if (keyed)
    return blended ? DrawHalf<TexturedRow<Along, true, true>>
                   : DrawHalf<TexturedRow<Along, true, false>>;
  return blended ? DrawHalf<TexturedRow<Along, false, true>>
                 : DrawHalf<TexturedRow<Along, false, false>>;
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
  return c;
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
    s.Columns = &PrepareSpanColumns(g);
    // A focal length of 0 divides every view x or y by zero: no row could be drawn.
    if (!s.Columns->RowsValid || !s.Columns->Valid) return;
    s.Flip = f.Orientation == 1;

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
    s.NormScale = edges >= 9 * 70000.0 ? 10 : static_cast<int32_t>(edges) / 70000 + 1;
    for (int k = 0; k < 3; ++k) {
      s.P1[k] = c[k];
      s.E1[k] = WSub(c[3 + k], c[k]);
      s.E2[k] = WSub(c[6 + k], c[3 + k]);
    }
    const int32_t nx = WSub(WMul(s.E1[1], s.E2[2]), WMul(s.E2[1], s.E1[2]));
    const int32_t ny = WSub(WMul(s.E1[2], s.E2[0]), WMul(s.E2[2], s.E1[0]));
    const int32_t nz = WSub(WMul(s.E1[0], s.E2[1]), WMul(s.E2[0], s.E1[1]));
    const int32_t divisor = s.NormScale * 128;
    s.Nex = nx / divisor, s.Ney = ny / divisor, s.Nez = nz / divisor;
    s.D = WMul(WAdd(WAdd(WMul(s.P1[0], s.Nex), WMul(s.P1[1], s.Ney)), WMul(s.P1[2], s.Nez)), 256);
    const int32_t ax = std::abs(s.Nex), ay = std::abs(s.Ney), az = std::abs(s.Nez);
    Axis along = Axis::Z;
    if (ay > ax && ay > az) along = Axis::Y;
    if (ax > az && ax >= ay) along = Axis::X;
    const int32_t axisNe = along == Axis::Z ? s.Nez : (along == Axis::Y ? s.Ney : s.Nex);
    s.Scale = WMul(axisNe, s.NormScale);
    s.ScaleByDivisor = s.Scale != 0 && s.Scale != -1;
    if (s.ScaleByDivisor) s.ScaleDivisor = Divisor(s.Scale);
    const bool keyed = f.Kind == KindKeyed, blended = s.Level != 0;
    s.Half = along == Axis::Z   ? TexturedHalf<Axis::Z>(keyed, blended)
             : along == Axis::Y ? TexturedHalf<Axis::Y>(keyed, blended)
                                : TexturedHalf<Axis::X>(keyed, blended);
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
  const int64_t longSlope = (int64_t{x3} - x1) * 16384 / (int64_t{y3} - y1);
  if (y2 != y1 && y2 >= 0) {
    const int64_t shortSlope = (int64_t{x1} - x2) * 16384 / (int64_t{y1} - y2);
    s.Half(s, std::max(y1, 0), std::min<int32_t>(y2, h), x2, y2, shortSlope, x1, y1, longSlope);
  }
  if (y3 != y2 && y2 <= h) {
    const int64_t shortSlope = (int64_t{x3} - x2) * 16384 / (int64_t{y3} - y2);
    s.Half(s, std::max(y2, 0), std::min<int32_t>(y3, h), x2, y2, shortSlope, x1, y1, longSlope);
  }
}

// Software back-end rasteriser: one queued triangle, scanline by scanline, flat or with
// perspective-correct texels corrected every SpanStep pixels.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/soft/soft.h"

namespace {

enum class Axis { X, Y, Z };

// Everything a row of one triangle needs.
struct Span {
  const G3DStuff* G;
  uint8_t* Bitmap;
  const uint8_t* Shade; // the ShadeTable row of the triangle's light
  const uint8_t* Blend; // the BlendTable level of the triangle
  int32_t Level;
  bool Flat;
  uint8_t Colour;       // flat faces
  const uint8_t* Image; // textured faces
  bool Keyed;
  bool Flip;
  Axis Along;
  int32_t Nex, Ney, Nez, D, NormScale;
  int32_t P1[3], E1[3], E2[3];
  int32_t Scale;              // the texel divisor: the axis's normal component x NormScale
  bool ScaleByDivisor;        // Scale is neither 0 nor -1, so ScaleDivisor divides by it
  Divisor ScaleDivisor;       // ... through a multiplication
  const SpanColumns* Columns; // view x per screen column, view y per row, length divisors
  // The row filler for the face's kind of texel writes.
  bool (*Row)(const Span&, uint8_t* row, int32_t y, int32_t left, int32_t right);
};

// The terms of the perspective division that one row shares: its view y, and the plane's
// denominator without the column's term.
struct RowTerms {
  int32_t Vy, Den;
};

int32_t Cross(const Span& s, const int32_t a[3], const int32_t b[3]) {
  switch (s.Along) {
  case Axis::Z:
    return WSub(WMul(a[0], b[1]), WMul(a[1], b[0]));
  case Axis::Y:
    return WSub(WMul(a[2], b[0]), WMul(a[0], b[2]));
  default:
    return WSub(WMul(a[1], b[2]), WMul(a[2], b[1]));
  }
}

// The texel coordinates of the face's plane seen at screen (x, row of vy); false when the
// arithmetic fails (the rest of the half-triangle is then abandoned). The perspective
// division is the only one: the view x comes from the column table and the texel scale
// divides through a multiplication, both exact.
inline bool TexelAt(const Span& s, const RowTerms& r, int32_t x, int32_t& u, int32_t& v) {
  const int32_t vx = s.Columns->Vx[x];
  const int32_t den = WAdd(r.Den, WMul(vx, s.Nex)); // wrapped sums add in any order
  int32_t z = 0;
  if (!Divide(s.D, den, z)) return false;
  const int32_t q[3] = {WSub(WMul(z, vx) >> 8, s.P1[0]), WSub(WMul(z, r.Vy) >> 8, s.P1[1]),
                        WSub(z, s.P1[2])};
  const int32_t a = Cross(s, q, s.E2), b = Cross(s, s.E1, q);
  if (s.ScaleByDivisor) {
    u = s.ScaleDivisor.Quotient(a);
    v = s.ScaleDivisor.Quotient(b);
  } else if (!Divide(a, s.Scale, u) || !Divide(b, s.Scale, v)) {
    return false;
  }
  if (s.Flip) u = 127 - u, v = 127 - v;
  return true;
}

inline void Put(const Span& s, uint8_t* pixel, uint8_t texel) {
  if (s.Keyed && texel == 0) return;
  const uint8_t colour = s.Shade[texel];
  *pixel = s.Level == 0 ? colour : s.Blend[colour * 256 + *pixel];
}

// The pixels of one segment: texels stepped in 8.8 fixed point from (us, vs) by (du, dv),
// keyed texels skipped, blended or written.
template <bool Keyed, bool Blended>
void SegmentPixels(const Span& s, uint8_t* pixel, int32_t length, int32_t us, int32_t vs,
                   int32_t du, int32_t dv) {
  const uint8_t* image = s.Image;
  const uint8_t* shade = s.Shade;
  // u = us + (k du >> 8) is (256 us + k du) >> 8, since 256 us is whole in 8.8; likewise v,
  // whose wrap at 256 the image's own wrap at 128 rows takes care of.
  int32_t uu = us * 256, vv = vs * 256;
  for (int32_t k = 0; k < length; ++k, uu += du, vv += dv) {
    const uint8_t texel = image[((vv >> 8) * ImageSide + (uu >> 8)) & (ImageBytes - 1)];
    if (Keyed && texel == 0) continue;
    const uint8_t colour = shade[texel];
    pixel[k] = Blended ? s.Blend[colour * 256 + pixel[k]] : colour;
  }
}

// One textured row from left up to (not including) right; false to abandon the half (a
// focal length of 0 divides every view x or y by zero).
template <bool Keyed, bool Blended>
bool TexturedRow(const Span& s, uint8_t* row, int32_t y, int32_t left, int32_t right) {
  const SpanColumns& c = *s.Columns;
  if (!c.RowsValid || !c.Valid) return false;
  const int32_t vy = c.Vy[y];
  const RowTerms terms{vy, WAdd(WMul(s.Nez, 256), WMul(vy, s.Ney))};
  int32_t us = 0, vs = 0;
  if (!TexelAt(s, terms, left, us, vs)) return false;
  us = std::clamp(us, 0, 126);
  vs = std::clamp(vs, 0, 127);
  const int32_t step = s.G->SpanStep;
  for (int32_t x = left;;) {
    int32_t end = x + step;
    const bool last = end >= right;
    if (last) end = right;
    int32_t ue = 0, ve = 0;
    if (!TexelAt(s, terms, end, ue, ve)) return false;
    ue = std::clamp(ue, 0, 127);
    ve = std::clamp(ve, 0, 127);
    const int32_t length = end - x;
    if (length <= 0) {
      Put(s, row + x, s.Image[vs * ImageSide + us]);
      return true;
    }
    const Divisor& byLength = c.Lengths[length];
    const int32_t du = byLength.Quotient((ue - us) << 8), dv = byLength.Quotient((ve - vs) << 8);
    SegmentPixels<Keyed, Blended>(s, row + x, length, us, vs, du, dv);
    if (last) return true;
    x = end, us = ue, vs = ve;
  }
}

void FlatRow(const Span& s, uint8_t* row, int32_t left, int32_t right) {
  if (s.Level == 0) {
    if (right > left) std::memset(row + left, s.Colour, right - left);
    return;
  }
  for (int32_t x = left; x <= right; ++x) row[x] = s.Blend[s.Colour * 256 + row[x]];
}

// x of an edge through (x0, y0) at row y. A corner far off screen gives slopes near 2^46,
// so the product is taken wide and the result held to a range that still clips right.
inline int64_t EdgeX(int64_t y, int64_t y0, int64_t slope, int64_t x0) {
  constexpr int64_t limit = int64_t{1} << 40;
  const int64_t dy = y - y0;
  constexpr int64_t narrow = int64_t{1} << 30;
  if (dy > -narrow && dy < narrow && slope > -(narrow << 2) && slope < (narrow << 2)) {
    const int64_t x = dy * slope / 16384 + x0; // the product stays below 2^62
    return x < -limit ? -limit : (x > limit ? limit : x);
  }
  const __int128 x = static_cast<__int128>(dy) * slope / 16384 + x0;
  return static_cast<int64_t>(x < -limit ? -limit : (x > limit ? limit : x));
}

// The rows [from, to) of one half of the triangle, between its short edge (through
// (xm, ym)) and its long edge (through (xt, yt)).
void DrawHalf(const Span& s, int32_t from, int32_t to, int64_t xm, int64_t ym, int64_t shortSlope,
              int64_t xt, int64_t yt, int64_t longSlope) {
  const G3DStuff& g = *s.G;
  for (int32_t y = from; y < to; ++y) {
    const int64_t x1 = EdgeX(y, ym, shortSlope, xm), x2 = EdgeX(y, yt, longSlope, xt);
    int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    if (s.Level <= 8) ++right;
    if (left > g.ViewWidth || right < 0) continue;
    left = std::max<int64_t>(left, 0);
    right = std::min<int64_t>(right, g.ViewWidth);
    uint8_t* row = s.Bitmap + static_cast<size_t>(g.ViewHeight - y) * g.Width;
    if (s.Flat) {
      FlatRow(s, row, static_cast<int32_t>(left), static_cast<int32_t>(right));
    } else if (!s.Row(s, row, y, static_cast<int32_t>(left), static_cast<int32_t>(right))) {
      return;
    }
  }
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
  s.Flat = f.Kind >= KindFlat;
  if (s.Flat) {
    s.Colour = s.Shade[g.Back->ColourRemap[f.Material & 255]];
  } else {
    s.Image = FaceImage(g, f);
    if (!s.Image) return; // an image the list never loaded: nothing to draw
    s.Keyed = f.Kind == KindKeyed;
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
    s.Along = Axis::Z;
    if (ay > ax && ay > az) s.Along = Axis::Y;
    if (ax > az && ax >= ay) s.Along = Axis::X;
    const int32_t axisNe = s.Along == Axis::Z ? s.Nez : (s.Along == Axis::Y ? s.Ney : s.Nex);
    s.Scale = WMul(axisNe, s.NormScale);
    s.ScaleByDivisor = s.Scale != 0 && s.Scale != -1;
    if (s.ScaleByDivisor) s.ScaleDivisor = Divisor(s.Scale);
    s.Columns = &PrepareSpanColumns(g);
    if (s.Keyed)
      s.Row = s.Level == 0 ? TexturedRow<true, false> : TexturedRow<true, true>;
    else
      s.Row = s.Level == 0 ? TexturedRow<false, false> : TexturedRow<false, true>;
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
    DrawHalf(s, std::max(y1, 0), std::min<int32_t>(y2, h), x2, y2, shortSlope, x1, y1, longSlope);
  }
  if (y3 != y2 && y2 <= h) {
    const int64_t shortSlope = (int64_t{x3} - x2) * 16384 / (int64_t{y3} - y2);
    DrawHalf(s, std::max(y2, 0), std::min<int32_t>(y3, h), x2, y2, shortSlope, x1, y1, longSlope);
  }
}

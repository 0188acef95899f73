// Software back-end front end: meshes into camera space, near clipping, projection,
// sprites, the queue of triangles and its drawing far to near.
#include <algorithm>
#include <cmath>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/soft/soft.h"
#include "media/numbers.h"

namespace {

struct Point {
  int32_t X, Y, Z;
};

// Q moved toward A onto the plane z = Near (A deeper than Near, Q not).
Point ClipToward(const Point& q, const Point& a, int32_t near) {
  int32_t sx = 0, sy = 0, ox = 0, oy = 0;
  const int32_t dz = WSub(q.Z, a.Z);
  Divide(WMul(WSub(q.X, a.X), 64), dz, sx);
  Divide(WMul(WSub(q.Y, a.Y), 64), dz, sy);
  Divide(WMul(sx, WSub(near, a.Z)), 64, ox);
  Divide(WMul(sy, WSub(near, a.Z)), 64, oy);
  return {WAdd(a.X, ox), WAdd(a.Y, oy), near};
}

void Project(const G3DStuff& g, const Point& p, int32_t& sx, int32_t& sy) {
  int32_t qx = 0, qy = 0;
  Divide(WMul(g.FocalX, p.X), p.Z, qx);
  Divide(WMul(g.FocalY, p.Y), p.Z, qy);
  sx = WAdd(qx, g.CentreX);
  sy = WSub(g.CentreY, qy);
}

bool OffScreen(const G3DStuff& g, const int32_t s[6]) {
  const auto all = [&](auto test, int axis) {
    return test(s[axis]) && test(s[axis + 2]) && test(s[axis + 4]);
  };
  return all([&](int32_t v) { return v > g.ViewWidth; }, 0) ||
         all([](int32_t v) { return v < 0; }, 0) ||
         all([&](int32_t v) { return v > g.ViewHeight; }, 1) ||
         all([](int32_t v) { return v < 0; }, 1);
}

// Whether trunc(w / z) is at most k, and at least k, for z > 0, without dividing.
inline bool QuotientAtMost(int64_t w, int64_t z, int64_t k) {
  return k >= 0 ? w < (k + 1) * z : w <= k * z;
}
inline bool QuotientAtLeast(int64_t w, int64_t z, int64_t k) {
  return k <= 0 ? w > (k - 1) * z : w >= k * z;
}

// OffScreen for a triangle wholly beyond a near plane of at least 1, before projecting it:
// the same comparisons made on the products the projection would divide.
bool OffScreenUnprojected(const G3DStuff& g, const Point p[3]) {
  const auto all = [&](auto test) { return test(p[0]) && test(p[1]) && test(p[2]); };
  const int64_t right = int64_t{g.ViewWidth} - g.CentreX + 1, left = -int64_t{g.CentreX} - 1;
  const int64_t below = int64_t{g.CentreY} - g.ViewHeight - 1, above = int64_t{g.CentreY} + 1;
  return all([&](const Point& c) { return QuotientAtLeast(WMul(g.FocalX, c.X), c.Z, right); }) ||
         all([&](const Point& c) { return QuotientAtMost(WMul(g.FocalX, c.X), c.Z, left); }) ||
         all([&](const Point& c) { return QuotientAtMost(WMul(g.FocalY, c.Y), c.Z, below); }) ||
         all([&](const Point& c) { return QuotientAtLeast(WMul(g.FocalY, c.Y), c.Z, above); });
}

SoftFace* NewRecord(G3DStuff& g) {
  if (g.FaceCount >= FaceQueueSize) return nullptr; // a full queue drops further faces
  return &g.Back->Faces[g.FaceCount++];
}

void FillRecord(SoftFace& r, const Point corners[3], const Point points[3], int32_t material,
                int32_t orientation, int32_t key, int32_t kind, int32_t sprite, int32_t light,
                int32_t level) {
  for (int k = 0; k < 3; ++k) {
    r.Corners[3 * k] = corners[k].X, r.Corners[3 * k + 1] = corners[k].Y;
    r.Corners[3 * k + 2] = corners[k].Z;
    r.Points[3 * k] = points[k].X, r.Points[3 * k + 1] = points[k].Y;
    r.Points[3 * k + 2] = points[k].Z;
    r.Light[k] = light;
  }
  r.Material = material, r.Orientation = orientation, r.Key = key, r.Kind = kind;
  r.Sprite = sprite, r.Level = level;
}

// Clips a face against the near plane, projects it and queues one or two triangles.
void QueueFace(G3DStuff& g, const FaceStuff& f, const Point p[3], int32_t light, int32_t level) {
  const int32_t near = g.Near;
  int32_t key = 0;
  for (int k = 0; k < 3; ++k)
    key = WAdd(key, WAdd(WMul(p[k].X, p[k].X), WAdd(WMul(p[k].Y, p[k].Y), WMul(p[k].Z, p[k].Z))));

  // Depth order A (deepest), B, C; order[k] is the face corner at sorted place k.
  Point s[3] = {p[0], p[1], p[2]};
  int order[3] = {0, 1, 2};
  const auto swap = [&](int i, int j) {
    std::swap(s[i], s[j]);
    std::swap(order[i], order[j]);
  };
  if (s[1].Z > s[0].Z) swap(0, 1);
  if (s[2].Z > s[0].Z) swap(0, 2);
  if (s[2].Z > s[1].Z) swap(1, 2);

  Point first[3] = {s[0], s[1], s[2]};
  Point second[3] = {};
  bool split = false;
  if (s[1].Z <= near) {
    first[1] = ClipToward(s[1], s[0], near);
    first[2] = ClipToward(s[2], s[0], near);
  } else if (s[2].Z <= near) {
    first[2] = ClipToward(s[2], s[0], near);
    second[0] = first[2];
    second[1] = s[1];
    second[2] = ClipToward(s[2], s[1], near);
    split = true;
  }

  // The first triangle goes back into the face's own corner order.
  Point triangle[3];
  for (int k = 0; k < 3; ++k) triangle[order[k]] = first[k];
  int32_t screen[6];
  for (int k = 0; k < 3; ++k) Project(g, triangle[k], screen[2 * k], screen[2 * k + 1]);
  if (!OffScreen(g, screen))
    if (SoftFace* r = NewRecord(g)) {
      FillRecord(*r, p, triangle, f.Material, f.Orientation, key, f.Kind, 0, light, level);
      std::copy(screen, screen + 6, r->Screen);
    }
  if (!split) return;
  for (int k = 0; k < 3; ++k) Project(g, second[k], screen[2 * k], screen[2 * k + 1]);
  if (!OffScreen(g, screen))
    if (SoftFace* r = NewRecord(g)) {
      FillRecord(*r, p, second, f.Material, f.Orientation, key, f.Kind, 0, light, level);
      std::copy(screen, screen + 6, r->Screen);
    }
}

// A directional sprite: a camera-facing rectangle whose image is the view of the object
// from the camera's direction, turned by the mesh's yaw.
void QueueSprite(G3DStuff& g, const MeshStuff& mesh, const FaceStuff& f, const Point& p, int32_t x,
                 int32_t z, int32_t yaw, int32_t light, int32_t level) {
  if (p.Z <= g.Near) return;
  const TextureStuff texture = f.Material < TextureCount ? g.Textures[f.Material] : TextureStuff{};
  int32_t n = WAdd(WSub(texture.Last, texture.First), 1);
  if (n == 0) n = 1; // would divide by zero; no content names such a range
  const double dx = static_cast<double>(mesh.X[f.V1]) + x - g.CameraX;
  const double dz = static_cast<double>(mesh.Z[f.V1]) + z - g.CameraZ;
  int64_t a = Rounded(std::atan2(dz, dx) * 180.0 / M_PI);
  if (a < 0) a += 360;
  a -= WMul(yaw, 180) / 16384;
  a = (a + 160 / n) % 360;
  if (a < 0) a += 360;
  const int32_t image = Wrap(a * n / 360 + texture.First);

  const double cr = G3DCos(g.CameraRoll), sr = G3DSin(g.CameraRoll);
  const double wx = f.V2 * cr, wy = f.V2 * sr, hx = -f.V3 * sr, hy = f.V3 * cr;
  const double x0 = p.X - wx / 2 - hx / 2, y0 = p.Y - wy / 2 - hy / 2;
  const auto corner = [&](double cx, double cy) { return Point{Rounded(cx), Rounded(cy), p.Z}; };
  const Point c0 = corner(x0, y0), c1 = corner(x0 + wx, y0 + wy), c2 = corner(x0 + hx, y0 + hy),
              c3 = corner(x0 + wx + hx, y0 + wy + hy);
  const Point halves[2][3] = {{c1, c0, c2}, {c2, c3, c1}};
  for (int half = 0; half < 2; ++half) {
    SoftFace* r = NewRecord(g);
    if (!r) return;
    FillRecord(*r, halves[half], halves[half], image, half == 0 ? 1 : 0, std::abs(p.Z), KindKeyed,
               1, light, level);
    for (int k = 0; k < 3; ++k) Project(g, halves[half][k], r->Screen[2 * k], r->Screen[2 * k + 1]);
  }
}

// The offset of mesh vertex i from the camera, turned by the mesh's matrix when it has one.
inline void Offset(const MeshStuff& mesh, int32_t i, const float (*turn)[3], int64_t ox,
                   int64_t oy, int64_t oz, double d[3]) {
  int64_t p[3] = {mesh.X[i], mesh.Y[i], mesh.Z[i]};
  if (turn) RotateVertex(turn, mesh.X[i], mesh.Y[i], mesh.Z[i], p);
  d[0] = Wrap(p[0] + ox), d[1] = Wrap(p[1] + oy), d[2] = Wrap(p[2] + oz);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four values rounded as RoundedPair rounds two; false when any lies beyond +-2147483646 or
// is NaN.
__attribute__((target("avx2"), always_inline)) inline bool RoundedQuad(__m256d value,
                                                                       __m128i& rounded) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), value);
  if (_mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(2147483646.0), _CMP_LE_OQ)) != 15)
    return false;
  const __m128i whole = _mm256_cvttpd_epi32(value);
  const __m256d fraction = _mm256_sub_pd(value, _mm256_cvtepi32_pd(whole));
  const __m256d odd = _mm256_castsi256_pd(_mm256_cmpeq_epi64(
      _mm256_cvtepi32_epi64(_mm_and_si128(whole, _mm_set1_epi32(1))), _mm256_set1_epi64x(1)));
  const __m256d half = _mm256_set1_pd(0.5), minusHalf = _mm256_set1_pd(-0.5);
  const __m256d up =
      _mm256_or_pd(_mm256_cmp_pd(fraction, half, _CMP_GT_OQ),
                   _mm256_and_pd(_mm256_cmp_pd(fraction, half, _CMP_EQ_OQ), odd));
  const __m256d down =
      _mm256_or_pd(_mm256_cmp_pd(fraction, minusHalf, _CMP_LT_OQ),
                   _mm256_and_pd(_mm256_cmp_pd(fraction, minusHalf, _CMP_EQ_OQ), odd));
  // The masks (all ones, -1) narrowed to the whole parts' 32-bit lanes.
  const __m256i narrow = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  const __m128i up32 =
      _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(up), narrow));
  const __m128i down32 =
      _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(down), narrow));
  rounded = _mm_add_epi32(_mm_sub_epi32(whole, up32), down32);
  return true;
}

// Unturned vertices four at a time: the offsets wrap to 32 bits as Offset's do, and the sums
// are the two-at-a-time ones lane by lane. Returns how many vertices it did.
__attribute__((target("avx2"))) int32_t CameraSpaceFourWide(const double m[3][3],
                                                            const MeshStuff& mesh,
                                                            int32_t vertices, int64_t ox,
                                                            int64_t oy, int64_t oz,
                                                            int32_t* const out[3]) {
  const __m128i offsets[3] = {_mm_set1_epi32(Wrap(ox)), _mm_set1_epi32(Wrap(oy)),
                              _mm_set1_epi32(Wrap(oz))};
  const int32_t* const in[3] = {mesh.X, mesh.Y, mesh.Z};
  int32_t i = 0;
  for (; i + 3 < vertices; i += 4) {
    __m256d d[3];
    for (int k = 0; k < 3; ++k)
      d[k] = _mm256_cvtepi32_pd(_mm_add_epi32(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[k] + i)), offsets[k]));
    for (int row = 0; row < 3; ++row) {
      const __m256d sum = _mm256_add_pd(
          _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(m[row][0]), d[0]),
                        _mm256_mul_pd(_mm256_set1_pd(m[row][1]), d[1])),
          _mm256_mul_pd(_mm256_set1_pd(m[row][2]), d[2]));
      __m128i rounded;
      if (RoundedQuad(sum, rounded)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[row] + i), rounded);
      } else {
        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, sum);
        for (int k = 0; k < 4; ++k) out[row][i + k] = Rounded(lanes[k]);
      }
    }
  }
  return i;
}
#endif

// Camera-space vertices: each coordinate a row of the view matrix times the offset, rounded
// halves to even. Two vertices go through SSE2 at a time: a packed product or sum is the
// scalar one lane by lane, and RoundedPair rounds as Rounded does.
void ToCameraSpace(const G3DStuff& g, const MeshStuff& mesh, int32_t vertices,
                   const float (*turn)[3], int64_t ox, int64_t oy, int64_t oz,
                   ScratchMeshStuff& s) {
  double m[3][3];
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 3; ++k) m[row][k] = g.ViewMatrix[row][k];
  int32_t* const out[3] = {s.X, s.Y, s.Z};
  int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (!turn && WidePaths()) i = CameraSpaceFourWide(m, mesh, vertices, ox, oy, oz, out);
#endif
#if defined(__SSE2__)
  for (; i + 1 < vertices; i += 2) {
    double a[3], b[3];
    Offset(mesh, i, turn, ox, oy, oz, a);
    Offset(mesh, i + 1, turn, ox, oy, oz, b);
    const __m128d dx = _mm_setr_pd(a[0], b[0]), dy = _mm_setr_pd(a[1], b[1]),
                  dz = _mm_setr_pd(a[2], b[2]);
    for (int row = 0; row < 3; ++row) {
      const __m128d sum =
          _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(m[row][0]), dx),
                                _mm_mul_pd(_mm_set1_pd(m[row][1]), dy)),
                     _mm_mul_pd(_mm_set1_pd(m[row][2]), dz));
      if (!RoundedPair(sum, out[row][i], out[row][i + 1])) {
        out[row][i] = Rounded(_mm_cvtsd_f64(sum));
        out[row][i + 1] = Rounded(_mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum)));
      }
    }
  }
#endif
  for (; i < vertices; ++i) {
    double d[3];
    Offset(mesh, i, turn, ox, oy, oz, d);
    for (int row = 0; row < 3; ++row)
      out[row][i] = Rounded(m[row][0] * d[0] + m[row][1] * d[1] + m[row][2] * d[2]);
  }
}

} // namespace

bool RoundedFour(const double values[4], int32_t rounded[4]) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (WidePaths()) return [&]() __attribute__((target("avx2"))) {
    __m128i r;
    if (!RoundedQuad(_mm256_loadu_pd(values), r)) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rounded), r);
    return true;
  }();
#endif
  (void)values, (void)rounded;
  return false;
}

void G3DAddMesh(const MeshStuff* mesh, int32_t x, int32_t y, int32_t z, int32_t yaw, int32_t roll,
                int32_t pitch, int32_t light, int32_t transparency, G3DStuff& g) {
  if (!mesh) return;
  Soft(g);
  ScratchMeshStuff& s = ScratchMesh();
  const int32_t vertices = mesh->LastVertex + 1;
  if (vertices > s.VertexRoom) return;

  float r[3][3];
  const bool rotate = yaw != 0 || roll != 0 || pitch != 0;
  RotationMatrix(yaw, pitch, roll, r);
  ToCameraSpace(g, *mesh, vertices, rotate ? r : nullptr, int64_t{x} - g.CameraX,
                int64_t{y} - g.CameraY, int64_t{z} - g.CameraZ, s);

  for (int32_t i = 0; i <= mesh->LastFace; ++i) {
    const FaceStuff& f = mesh->Faces[i];
    const int32_t percent = std::clamp(transparency + f.Transparency, 0, 100);
    const int32_t level = percent * 16 / 100;
    if (f.V1 >= vertices) continue; // corners beyond the vertices: nothing to draw
    const Point p1{s.X[f.V1], s.Y[f.V1], s.Z[f.V1]};
    if (f.Kind == KindSprite) {
      QueueSprite(g, *mesh, f, p1, x, z, yaw, light, level);
      continue;
    }
    if (f.V2 >= vertices || f.V3 >= vertices) continue;
    const Point p[3] = {p1, {s.X[f.V2], s.Y[f.V2], s.Z[f.V2]}, {s.X[f.V3], s.Y[f.V3], s.Z[f.V3]}};
    if (p[0].Z <= g.Near && p[1].Z <= g.Near && p[2].Z <= g.Near) continue;
    // A triangle off the view is dropped before the work of queueing it (its screen points
    // would be sums that cannot wrap: the depth is at least 2).
    if (g.Near >= 1 && p[0].Z > g.Near && p[1].Z > g.Near && p[2].Z > g.Near &&
        OffScreenUnprojected(g, p))
      continue;
    if (!f.DoubleSided) {
      const int32_t nx = WSub(WMul(WSub(p[1].Y, p[0].Y), WSub(p[2].Z, p[1].Z)),
                              WMul(WSub(p[2].Y, p[1].Y), WSub(p[1].Z, p[0].Z))) >>
                         8;
      const int32_t ny = WSub(WMul(WSub(p[1].Z, p[0].Z), WSub(p[2].X, p[1].X)),
                              WMul(WSub(p[2].Z, p[1].Z), WSub(p[1].X, p[0].X))) >>
                         8;
      const int32_t nz = WSub(WMul(WSub(p[1].X, p[0].X), WSub(p[2].Y, p[1].Y)),
                              WMul(WSub(p[2].X, p[1].X), WSub(p[1].Y, p[0].Y))) >>
                         8;
      int32_t cx = 0, cy = 0, cz = 0;
      Divide(WAdd(WAdd(p[0].X, p[1].X), p[2].X), 3, cx);
      Divide(WAdd(WAdd(p[0].Y, p[1].Y), p[2].Y), 3, cy);
      Divide(WAdd(WAdd(p[0].Z, p[1].Z), p[2].Z), 3, cz);
      if (WAdd(WAdd(WMul(nx, cx), WMul(ny, cy)), WMul(nz, cz)) > 0) continue;
    }
    QueueFace(g, f, p, light, level);
  }
}

namespace {

// The light level (0..255) at a camera-space point from the scene's lights, which are
// already in camera space.
int32_t LightAt(const G3DStuff& g, const LightStuff* lights, int32_t base, int32_t x, int32_t y,
                int32_t z) {
  if (g.LastLight < 0) return base & 255;
  int64_t level = base;
  for (int32_t i = 0; i <= g.LastLight; ++i) {
    const LightStuff& l = lights[i];
    if (l.LightReach <= 0) continue; // a negative radius reaches nowhere
    const double dx = static_cast<double>(l.LightX) - x, dy = static_cast<double>(l.LightY) - y,
                 dz = static_cast<double>(l.LightZ) - z;
    const int64_t distance = Rounded(std::sqrt(dx * dx + dy * dy + dz * dz));
    // At or beyond the reach the share is 255 - 255: no division needed.
    if (distance + 1 >= l.LightReach) continue;
    level += 255 - std::min<int64_t>(255, (distance + 1) * 255 / l.LightReach);
  }
  return static_cast<int32_t>(std::clamp<int64_t>(level, 0, 255));
}

} // namespace

void G3DRenderFaces(G3DStuff& g) {
  G3DBackStuff& soft = Soft(g);
  if (g.FaceCount > 0) {
    LightStuff lights[MaxLights];
    const float(&v)[3][3] = g.ViewMatrix;
    for (int32_t i = 0; i <= g.LastLight; ++i) {
      const LightStuff& l = g.Lights[i];
      const double dx = static_cast<double>(l.LightX) - g.CameraX,
                   dy = static_cast<double>(l.LightY) - g.CameraY,
                   dz = static_cast<double>(l.LightZ) - g.CameraZ;
      lights[i] = {Rounded(v[0][0] * dx + v[0][1] * dy + v[0][2] * dz),
                   Rounded(v[1][0] * dx + v[1][1] * dy + v[1][2] * dz),
                   Rounded(v[2][0] * dx + v[2][1] * dy + v[2][2] * dz), l.LightReach};
    }
    if (g.DrawOrder.size() < static_cast<size_t>(g.FaceCount)) g.DrawOrder.resize(FaceQueueSize);
    for (int32_t i = 0; i < g.FaceCount; ++i) {
      SoftFace& r = soft.Faces[i];
      for (int k = 0; k < 3; ++k)
        r.Light[k] = LightAt(g, lights, r.Light[k], r.Corners[3 * k], r.Corners[3 * k + 1],
                             r.Corners[3 * k + 2]);
      g.DrawOrder[i] = {i, r.Key};
    }
    SortDrawOrder(g.DrawOrder.data(), g.FaceCount);
    if (!soft.View.empty()) {
      for (int32_t i = 0; i < g.FaceCount; ++i)
        DrawSoftFace(g, soft.Faces[g.DrawOrder[i].Face], soft.View.data());
      if (g.StereoOn) {
        // The displaced eye: the same triangles moved by the gap, projected without the
        // near plane's help (|z| + 1 keeps the division away from zero).
        for (int32_t i = 0; i < g.FaceCount; ++i) {
          SoftFace r = soft.Faces[g.DrawOrder[i].Face];
          for (int k = 0; k < 3; ++k) {
            r.Corners[3 * k] = WAdd(r.Corners[3 * k], g.StereoGap);
            r.Points[3 * k] = WAdd(r.Points[3 * k], g.StereoGap);
            const int32_t depth = WAdd(std::abs(r.Points[3 * k + 2]), 1);
            int32_t qx = 0, qy = 0;
            Divide(WMul(r.Points[3 * k], g.FocalX), depth, qx);
            Divide(WMul(r.Points[3 * k + 1], g.FocalY), depth, qy);
            r.Screen[2 * k] = WAdd(qx, g.CentreX);
            r.Screen[2 * k + 1] = WSub(g.CentreY, qy);
          }
          DrawSoftFace(g, r, soft.Eye.data());
        }
      }
    }
  }
  g.FaceCount = 0;
  g.LastLight = -1;
}

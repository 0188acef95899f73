// The ray through a pixel of the view, for pointing at what the view shows: each back-end
// gives its own projection, the core turns it back into a direction.
#include <cmath>

#include "engine/backend.h"
#include "engine/g3d.h"

namespace {

// The inverse of a 4x4 matrix by Gauss-Jordan elimination; false when it has none.
bool Invert(const double in[4][4], double out[4][4]) {
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? in[r][c] : (c - 4 == r ? 1 : 0);
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (std::fabs(a[pivot][c]) < 1e-12) return false;
    for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
    const double d = a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = a[r][c + 4];
  return true;
}

} // namespace

bool UnprojectRay(const double clipFromCamera[4][4], double ndcX, double ndcY, double dir[3]) {
  double inverse[4][4];
  if (!Invert(clipFromCamera, inverse)) return false;
  double ends[2][3];
  for (int e = 0; e < 2; ++e) {
    const double clip[4] = {ndcX, ndcY, e ? 1.0 : -1.0, 1.0};
    double p[4] = {};
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) p[r] += inverse[r][k] * clip[k];
    if (std::fabs(p[3]) < 1e-12) return false;
    for (int k = 0; k < 3; ++k) ends[e][k] = p[k] / p[3];
  }
  for (int k = 0; k < 3; ++k) dir[k] = ends[1][k] - ends[0][k];
  return std::isfinite(dir[0]) && std::isfinite(dir[1]) && std::isfinite(dir[2]) &&
         (dir[0] != 0 || dir[1] != 0 || dir[2] != 0);
}

bool G3DPixelRay(const G3DStuff& g, float px, float py, float dir[3]) {
  if (g.Width <= 0 || g.Height <= 0) return false;
  double d[3];
  if (!BackPixelRay(g, px, py, d)) return false;
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (!(length > 0)) return false;
  for (int k = 0; k < 3; ++k) dir[k] = static_cast<float>(d[k] / length);
  return true;
}

// The D3DX helpers of the device layer: row-vector matrices, look-at and perspective, the
// sizes of the flexible vertex formats.
#include <cmath>

#include "engine/d3d/d3d8.h"

// Builds the row-vector matrices behind the device's transforms, where a point is multiplied on
// the left as v * M, and gives the vertex sizes of the two flexible vertex formats. FvfSize
// matches the whole format exactly, so a partial one such as FvfXyz | FvfDiffuse gets 0.
uint32_t FvfSize(uint32_t fvf) {
  if (fvf == FvfScene) return sizeof(SceneVertex);
  if (fvf == FvfScreen) return sizeof(ScreenVertex);
  return 0;
}

D3DMatrix MatrixIdentity() {
  D3DMatrix m{};
  for (int i = 0; i < 4; ++i) m.M[i][i] = 1;
  return m;
}

D3DMatrix MatrixMultiply(const D3DMatrix& a, const D3DMatrix& b) {
  D3DMatrix m{};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      for (int k = 0; k < 4; ++k) m.M[row][col] += a.M[row][k] * b.M[k][col];
  return m;
}

namespace {

D3DVector Normalised(const D3DVector& v) {
  const float length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  // A zero vector comes back unchanged rather than dividing by zero; eye equal to at then gives a
  // degenerate view.
  if (length == 0) return v;
  return {v.X / length, v.Y / length, v.Z / length};
}

D3DVector Cross(const D3DVector& a, const D3DVector& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

float Dot(const D3DVector& a, const D3DVector& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

} // namespace

D3DMatrix MatrixLookAtLH(const D3DVector& eye, const D3DVector& at, const D3DVector& up) {
  const D3DVector z = Normalised({at.X - eye.X, at.Y - eye.Y, at.Z - eye.Z});
  const D3DVector x = Normalised(Cross(up, z));
  // z and x are already unit and perpendicular, so their cross product needs no normalising.
  const D3DVector y = Cross(z, x);
  D3DMatrix m = MatrixIdentity();
  const D3DVector axes[3] = {x, y, z};
  for (int col = 0; col < 3; ++col) {
    m.M[0][col] = axes[col].X;
    m.M[1][col] = axes[col].Y;
    m.M[2][col] = axes[col].Z;
    // The last row moves the eye to the view-space origin.
    m.M[3][col] = -Dot(axes[col], eye);
  }
  return m;
}

D3DMatrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
  // Example: fovy = pi/2 gives yScale 1; with aspect 4/3, xScale is 0.75.
  const float yScale = 1.0f / std::tan(fovy / 2);
  return MatrixPerspectiveLH(yScale / aspect, yScale, zn, zf);
}

D3DMatrix MatrixPerspectiveLH(float xScale, float yScale, float zn, float zf) {
  D3DMatrix m{};
  m.M[0][0] = xScale;
  m.M[1][1] = yScale;
  // With w = view z (the 1 below), z = zn maps to depth 0 and z = zf to 1.
  m.M[2][2] = zf / (zf - zn);
  m.M[2][3] = 1;
  m.M[3][2] = -zn * zf / (zf - zn);
  return m;
}

std::array<float, 4> TransformPoint(const D3DMatrix& m, const D3DVector& p) {
  std::array<float, 4> out{};
  const float v[4] = {p.X, p.Y, p.Z, 1};
  for (int col = 0; col < 4; ++col)
    for (int k = 0; k < 4; ++k) out[col] += v[k] * m.M[k][col];
  return out;
}

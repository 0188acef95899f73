// Pointing into the level view: the ray through a pixel walks the grid cell by cell and
// meets the triangles the view draws for each cell (cubes shaped by their stretch, other
// objects by their mesh), so what is picked is what is seen.
#include <algorithm>
#include <cmath>

#include "editor/editor.h"
#include "editor/pick.h"
#include "world/collision.h"
#include "world/cube.h"
#include "world/objects.h"

namespace {

constexpr int32_t Reach = 16; // cells drawn around the camera on each axis, as the world draws

struct Ray {
  double O[3], D[3];
};

bool IsCubeAt(int32_t x, int32_t y, int32_t z) {
  const BlocStuff& b = BlocAt(GetCell(Level, x, y, z));
  return !b.Empty && b.Cube;
}

// Möller-Trumbore: the distance along the ray to the triangle, or -1. Single-sided
// triangles are met only from their front, as the engine drops the others.
double MeetTriangle(const Ray& r, const double a[3], const double b[3], const double c[3],
                    bool doubleSided, double normal[3]) {
  double e1[3], e2[3];
  for (int k = 0; k < 3; ++k) e1[k] = b[k] - a[k], e2[k] = c[k] - a[k];
  normal[0] = e1[1] * e2[2] - e1[2] * e2[1];
  normal[1] = e1[2] * e2[0] - e1[0] * e2[2];
  normal[2] = e1[0] * e2[1] - e1[1] * e2[0];
  const double facing = normal[0] * r.D[0] + normal[1] * r.D[1] + normal[2] * r.D[2];
  if (!doubleSided && facing > 0) return -1;
  const double p[3] = {r.D[1] * e2[2] - r.D[2] * e2[1], r.D[2] * e2[0] - r.D[0] * e2[2],
                       r.D[0] * e2[1] - r.D[1] * e2[0]};
  const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  if (std::fabs(det) < 1e-9) return -1;
  const double inv = 1 / det;
  const double s[3] = {r.O[0] - a[0], r.O[1] - a[1], r.O[2] - a[2]};
  const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
  if (u < 0 || u > 1) return -1;
  const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                       s[0] * e1[1] - s[1] * e1[0]};
  const double v = (r.D[0] * q[0] + r.D[1] * q[1] + r.D[2] * q[2]) * inv;
  if (v < 0 || u + v > 1) return -1;
  return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
}

// The side of a face: the axis its normal leans along most, toward the ray's origin.
void SideOf(const double normal[3], const Ray& r, int& axis, int& side) {
  axis = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(normal[k]) > std::fabs(normal[axis])) axis = k;
  side = r.D[axis] > 0 ? -1 : 1;
}

// One mesh placed at a cell's centre: its nearest triangle the ray meets beyond near.
void MeetMesh(const Ray& r, const MeshStuff* mesh, const int32_t cell[3], double near,
              CellFace& best) {
  if (!mesh) return;
  const double centre[3] = {CellCentre(cell[0]), CellCentre(cell[1]), CellCentre(cell[2])};
  for (int32_t f = 0; f <= mesh->LastFace; ++f) {
    const FaceStuff& face = mesh->Faces[f];
    if (face.Kind == KindSprite) continue;
    const uint16_t v[3] = {face.V1, face.V2, face.V3};
    if (v[0] > mesh->LastVertex || v[1] > mesh->LastVertex || v[2] > mesh->LastVertex) continue;
    double p[3][3];
    for (int i = 0; i < 3; ++i) {
      p[i][0] = centre[0] + mesh->X[v[i]];
      p[i][1] = centre[1] + mesh->Y[v[i]];
      p[i][2] = centre[2] + mesh->Z[v[i]];
    }
    double normal[3];
    const double t = MeetTriangle(r, p[0], p[1], p[2], face.DoubleSided != 0, normal);
    if (t < near || (best.Hit && t >= best.Distance)) continue;
    best.Hit = true;
    best.Distance = t;
    std::copy(cell, cell + 3, best.Cell);
    SideOf(normal, r, best.Axis, best.Side);
    for (int k = 0; k < 3; ++k) best.Normal[k] = normal[k];
    for (int k = 0; k < 3; ++k) best.Point[k] = static_cast<float>(r.O[k] + t * r.D[k]);
  }
}

// The triangles of the cell the view draws, met by the ray.
void MeetCell(const Ray& r, const int32_t c[3], double near, CellFace& best) {
  const uint16_t bloc = GetCell(Level, c[0], c[1], c[2]);
  const BlocStuff& b = BlocAt(bloc);
  if (b.Empty) return;
  if (!b.Cube) {
    MeetMesh(r, b.MorphMesh, c, near, best);
    return;
  }
  static const int32_t neighbours[6][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1},
                                           {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  ShapeCube(c[0], c[1], c[2]);
  for (int f = 0; f < 6; ++f) {
    const int32_t* n = neighbours[f];
    if (IsCubeAt(c[0] + n[0], c[1] + n[1], c[2] + n[2])) continue;
    MeetMesh(r, Level.FaceMeshes[f], c, near, best);
  }
}

// The triangles of the cell that lie in the plane of the face met, for showing it.
void CollectFace(CellFace& hit) {
  hit.Triangles.clear();
  const uint16_t bloc = GetCell(Level, hit.Cell[0], hit.Cell[1], hit.Cell[2]);
  const BlocStuff& b = BlocAt(bloc);
  const double length = std::sqrt(hit.Normal[0] * hit.Normal[0] + hit.Normal[1] * hit.Normal[1] +
                                  hit.Normal[2] * hit.Normal[2]);
  if (!(length > 0)) return;
  const double n[3] = {hit.Normal[0] / length, hit.Normal[1] / length, hit.Normal[2] / length};
  const double centre[3] = {CellCentre(hit.Cell[0]), CellCentre(hit.Cell[1]),
                            CellCentre(hit.Cell[2])};
  const double plane = n[0] * (hit.Point[0] - centre[0]) + n[1] * (hit.Point[1] - centre[1]) +
                       n[2] * (hit.Point[2] - centre[2]);
  auto take = [&](const MeshStuff* mesh) {
    if (!mesh) return;
    for (int32_t f = 0; f <= mesh->LastFace; ++f) {
      const FaceStuff& face = mesh->Faces[f];
      if (face.Kind == KindSprite) continue;
      const uint16_t v[3] = {face.V1, face.V2, face.V3};
      if (v[0] > mesh->LastVertex || v[1] > mesh->LastVertex || v[2] > mesh->LastVertex) continue;
      std::array<float, 9> t{};
      bool inPlane = true;
      for (int i = 0; i < 3; ++i) {
        const double p[3] = {double(mesh->X[v[i]]), double(mesh->Y[v[i]]), double(mesh->Z[v[i]])};
        if (std::fabs(n[0] * p[0] + n[1] * p[1] + n[2] * p[2] - plane) > 2) inPlane = false;
        for (int k = 0; k < 3; ++k) t[3 * i + k] = static_cast<float>(p[k]);
      }
      if (inPlane) hit.Triangles.push_back(t);
    }
  };
  if (!b.Cube) {
    take(b.MorphMesh);
    return;
  }
  ShapeCube(hit.Cell[0], hit.Cell[1], hit.Cell[2]);
  for (int f = 0; f < 6; ++f) take(Level.FaceMeshes[f]);
}

} // namespace

CellFace PickCells(const float origin[3], const float dir[3], double near) {
  CellFace best;
  const Ray r{{origin[0], origin[1], origin[2]}, {dir[0], dir[1], dir[2]}};
  const int32_t sizes[3] = {Level.SizeX, Level.SizeY, Level.SizeZ};
  int32_t camera[3], low[3], high[3], cell[3], step[3];
  double next[3], delta[3];
  for (int k = 0; k < 3; ++k) {
    camera[k] = static_cast<int32_t>(std::floor(r.O[k] / CellSize));
    low[k] = std::max(0, camera[k] - Reach);
    high[k] = std::min(sizes[k] - 1, camera[k] + Reach);
    if (low[k] > high[k]) return best;
  }
  // Where the ray enters the box of drawn cells.
  double enter = 0, leave = 1e30;
  for (int k = 0; k < 3; ++k) {
    const double a = double(low[k]) * CellSize, b = double(high[k] + 1) * CellSize;
    if (std::fabs(r.D[k]) < 1e-12) {
      if (r.O[k] < a || r.O[k] > b) return best;
      continue;
    }
    double t0 = (a - r.O[k]) / r.D[k], t1 = (b - r.O[k]) / r.D[k];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0), leave = std::min(leave, t1);
  }
  if (enter > leave) return best;
  for (int k = 0; k < 3; ++k) {
    const double p = r.O[k] + r.D[k] * (enter + 1e-6);
    cell[k] = std::clamp(static_cast<int32_t>(std::floor(p / CellSize)), low[k], high[k]);
    step[k] = r.D[k] > 0 ? 1 : -1;
    if (std::fabs(r.D[k]) < 1e-12) {
      next[k] = delta[k] = 1e30;
      continue;
    }
    const double edge = double(cell[k] + (r.D[k] > 0 ? 1 : 0)) * CellSize;
    next[k] = (edge - r.O[k]) / r.D[k];
    delta[k] = CellSize / std::fabs(r.D[k]);
  }
  for (;;) {
    MeetCell(r, cell, near, best);
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (next[k] < next[axis]) axis = k;
    // Nothing beyond the cell can be nearer than what it met.
    if (best.Hit && best.Distance <= next[axis]) break;
    cell[axis] += step[axis];
    if (cell[axis] < low[axis] || cell[axis] > high[axis]) break;
    next[axis] += delta[axis];
  }
  if (!best.Hit) return best;
  for (int k = 0; k < 3; ++k) best.Front[k] = best.Cell[k];
  best.Front[best.Axis] += best.Side;
  CollectFace(best);
  return best;
}

CellFace PickView(const G3DStuff& view, float x, float y) {
  float dir[3];
  if (x < 0 || y < 0 || x >= view.Width || y >= view.Height || !G3DPixelRay(view, x, y, dir))
    return {};
  const float origin[3] = {float(view.CameraX), float(view.CameraY), float(view.CameraZ)};
  // Nothing nearer than the view's near plane is drawn: along this ray the plane lies
  // farther than along the view's axis (the third row of its matrix).
  const float ahead = dir[0] * view.ViewMatrix[2][0] + dir[1] * view.ViewMatrix[2][1] +
                      dir[2] * view.ViewMatrix[2][2];
  if (ahead <= 0) return {};
  return PickCells(origin, dir, view.Near / ahead);
}

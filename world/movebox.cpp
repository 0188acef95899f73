// Moving an axis-aligned box through the grid and the moving blocks.
#include "world/movebox.h"

#include <algorithm>
#include <span>

#include "media/numbers.h"
#include "world/collision.h"

namespace {

constexpr double Cell = CellSize;

int32_t CellIndexOf(double v) {
  return Trunc(v / Cell);
}

// The replacement rule shared by the mover pushes: v takes the mover's speed w when both
// move the same way and v is beyond w in the sense the comparison gives.
bool SameWayBeyond(float v, float w, bool faster) {
  if (v > 0 && w > 0) return faster ? v > w : v < w;
  if (v <= 0 && w <= 0) return faster ? v >= w : v <= w;
  return false;
}

// The highest top the object's box can have over its footprint: interpolations between
// the corner heights, truncated, stay within them.
int32_t HighestTop(const BlocStuff& b) {
  if (b.Empty) return 512;
  return std::max({b.YMax1, b.YMax2, b.YMax3, b.YMax4});
}

// The reach of the moved box's outermost points on each axis, before a mover's position is
// subtracted: summed in the order the point test sums them, so that subtracting the
// position gives the same numbers bit for bit.
struct Reach {
  double Low[3], High[3];
  Reach(float x, float y, float z, int32_t hh, int32_t hw, float dx, float dy, float dz) {
    Low[0] = double(x) + dx - hw + 256, High[0] = double(x) + dx + hw + 256;
    Low[1] = double(y) + dy - hh + 256, High[1] = double(y) + dy + hh + 256;
    Low[2] = double(z) + dz - hw + 256, High[2] = double(z) + dz + hw + 256;
  }
  // Whether no point of the box can touch mover m: the outermost points on some axis
  // already miss its box. Rounding keeps the points' order, so a mover that one of them
  // touches is never rejected.
  bool Misses(const MoverStuff& m, const BlocStuff& b) const {
    if (Low[0] - m.X > b.XMax || High[0] - m.X < b.XMin) return true;
    if (Low[2] - m.Z > b.ZMax || High[2] - m.Z < b.ZMin) return true;
    return Low[1] - m.Y > HighestTop(b) || High[1] - m.Y < b.YMin;
  }
};

// Phase 1: the movers push the box beside them, stop it below them and carry it on top.
bool CollideMovers(float x, float& y, float z, int32_t s, int32_t hh, int32_t hw, float& dx,
                   float& dy, float& dz) {
  bool touched = false;
  float bestY = y;
  Reach reach(x, y, z, hh, hw, dx, dy, dz);
  const int32_t last = std::min(Level.MoverLast, ListSlots - 1);
  for (int32_t i = 0; i <= last; ++i) {
    const MoverStuff& m = Level.Movers[i];
    // A mover sharing a coordinate exactly with the box is the box itself.
    if (m.X == x || m.Y == y || m.Z == z) continue;
    const BlocStuff& b = BlocAt(m.Bloc);
    if (!b.Collision || reach.Misses(m, b)) continue;
    bool touches = false;
    for (int a = -1; a <= 1; ++a)
      for (int v = -1; v <= 1; ++v)
        for (int c = -1; c <= 1; ++c) {
          const double px = double(x) + dx + a * hw + 256 - m.X;
          const double py = double(y) + dy + v * hh + 256 - m.Y;
          const double pz = double(z) + dz + c * hw + 256 - m.Z;
          const int32_t t = TopHeight(m.Bloc, pz, px);
          if (b.XMin > px || px > b.XMax || b.ZMin > pz || pz > b.ZMax) continue;
          if (b.YMin > py || py > t) continue;
          touches = true;
          if (v == -1 && t - s < py) bestY = std::max(bestY, m.Y + t + hh - 256);
        }
    if (!touches) continue;
    touched = true;
    const double px = double(x) + 256 - m.X, py = double(y) + 256 - m.Y;
    const double pz = double(z) + 256 - m.Z;
    const double qx = std::clamp(px, double(b.XMin), double(b.XMax));
    const double qz = std::clamp(pz, double(b.ZMin), double(b.ZMax));
    const int32_t t = TopHeight(m.Bloc, qz, qx);
    if (b.YMin <= py + hh && py - hh + s <= t) {
      if (dx * m.VelX <= 0) dx = m.VelX;
      if (px <= b.XMin && SameWayBeyond(dx, m.VelX, true)) dx = m.VelX;
      if (px >= b.XMax && SameWayBeyond(dx, m.VelX, false)) dx = m.VelX;
      if (dz * m.VelZ <= 0) dz = m.VelZ;
      if (pz <= b.ZMin && SameWayBeyond(dz, m.VelZ, true)) dz = m.VelZ;
      if (pz >= b.ZMax && SameWayBeyond(dz, m.VelZ, false)) dz = m.VelZ;
    }
    if (dy * m.VelY <= 0) dy = m.VelY;
    if (py + hh <= b.YMin && SameWayBeyond(dy, m.VelY, true)) dy = m.VelY;
    if (py - hh + s >= t) {
      dx += m.VelX;
      dz += m.VelZ;
      y = bestY - 1;
      if (SameWayBeyond(dy, m.VelY, false)) dy = m.VelY;
    }
    reach = Reach(x, y, z, hh, hw, dx, dy, dz);
  }
  return touched;
}

// One horizontal axis: the box moves along u; w is the other horizontal coordinate.
struct Axis {
  bool AlongX;
  int32_t CellX(int32_t u, int32_t w) const { return AlongX ? u : w; }
  int32_t CellZ(int32_t u, int32_t w) const { return AlongX ? w : u; }
  double UMin(const BlocStuff& o) const { return AlongX ? o.XMin : o.ZMin; }
  double UMax(const BlocStuff& o) const { return AlongX ? o.XMax : o.ZMax; }
  double WMin(const BlocStuff& o) const { return AlongX ? o.ZMin : o.XMin; }
  double WMax(const BlocStuff& o) const { return AlongX ? o.ZMax : o.XMax; }
  // The top of a shape from CellShape at the cell-local point (lu, lw).
  int32_t Top(const BlocStuff& o, double lu, double lw) const {
    return AlongX ? ShapeTop(o, lw, lu) : ShapeTop(o, lu, lw);
  }
  bool Probe(int32_t s, double u, double y, double w) const {
    return AlongX ? PointInSolidLowered(s, u, y, w) : PointInSolidLowered(s, w, y, u);
  }
};

// Phases 2 and 3: moves u by du unless the leading face probes into a solid shape.
void MoveAcross(const Axis& axis, float& u, float y, float w, int32_t s, int32_t hh, int32_t hw,
                float du, int32_t size) {
  const int32_t cu = CellIndexOf(u);
  const int32_t cy = CellIndexOf(y), cw = CellIndexOf(w);
  const double ly = double(y) - Cell * cy;
  const double lw = double(w) - Cell * cw;
  const double f = du > 0 ? double(u) + du + hw : double(u) + du - hw;
  const int32_t n = CellIndexOf(f);
  // A move that stays in its column probes it once: a second pass over the same shapes
  // could shorten du no further and writes the same shapes again.
  const int32_t columns[2] = {cu, n};
  for (int32_t column : std::span(columns, n == cu ? 1 : 2)) {
    const double lu = double(u) - Cell * column;
    for (int b = -1; b <= 1; ++b)
      for (int k = -1; k <= 1; ++k) {
        const double py = double(y) + b * hh, pw = double(w) + k * hw;
        const int32_t pointRow = CellIndexOf(py), cellW = CellIndexOf(pw);
        const double lpw = pw - Cell * cellW;
        const int32_t gx = axis.CellX(column, cellW), gz = axis.CellZ(column, cellW);
        const BlocStuff& o = CellShape(gx, pointRow, gz);
        if (!o.Collision) continue;
        if (axis.WMin(o) > lw + hw || axis.WMax(o) < lw - hw) continue;
        if (o.YMin - s > ly + hh) continue;
        if (ly - hh > axis.Top(o, lu, lpw) - s) continue;
        const double umin = axis.UMin(o), umax = axis.UMax(o);
        if (du > 0) {
          const double face = lu + hw;
          if (umin >= face && umax <= face + du && umin - face < du) du = float(umin - face);
        } else {
          const double face = lu - hw;
          if (umax <= face && umin >= face + du && du < umax - face) du = float(umax - face);
        }
      }
  }
  bool blocked = false;
  for (int b = -1; b <= 1 && !blocked; ++b)
    for (int k = -1; k <= 1 && !blocked; ++k)
      blocked = axis.Probe(s, f, double(y) + b * hh, double(w) + k * hw);
  if (!blocked && du != 0) u += du;
  u = std::clamp(u, 0.0f, float(Cell * size));
}

// Phase 4: the vertical move with its sweep, probe, ground snap and clamps.
bool MoveVertical(float x, float& y, float z, int32_t hh, int32_t hw, float dy) {
  const bool rising = dy > 0;
  const double f = rising ? double(y) + dy + hh : double(y) + dy - hh;
  double limit = rising ? 512 : 0;
  const int32_t n = CellIndexOf(f);
  const int32_t cx = CellIndexOf(x), cy = CellIndexOf(y), cz = CellIndexOf(z);
  const double lx = double(x) - Cell * cx, lz = double(z) - Cell * cz;
  bool stopped = false;

  // As across: one row probed once.
  const int32_t rows[2] = {cy, n};
  for (int32_t row : std::span(rows, n == cy ? 1 : 2)) {
    const double ly = double(y) - Cell * row;
    for (int a = -1; a <= 1; ++a)
      for (int k = -1; k <= 1; ++k) {
        const double px = double(x) + a * hw, pz = double(z) + k * hw;
        const int32_t gx = CellIndexOf(px), gz = CellIndexOf(pz);
        const double lpx = px - Cell * gx, lpz = pz - Cell * gz;
        const BlocStuff& o = CellShape(gx, row, gz);
        if (!o.Collision) continue;
        if (o.ZMin > lz + hw || o.ZMax < lz - hw || o.XMin > lx + hw || o.XMax < lx - hw) continue;
        const int32_t t = ShapeTop(o, lpz, lpx);
        if (!rising) {
          const double bottom = ly - hh;
          if (t <= bottom && bottom + dy <= o.YMin && dy < t - bottom) dy = float(t - bottom);
        } else {
          const double top = ly + hh;
          if (top <= o.YMin && t <= top + dy && o.YMin - top < dy) dy = float(o.YMin - top);
        }
      }
  }

  for (int a = -1; a <= 1; ++a)
    for (int k = -1; k <= 1; ++k) {
      const double px = double(x) + a * (hw - 1), pz = double(z) + k * (hw - 1);
      if (!PointInSolid(px, f, pz)) continue;
      stopped = true;
      const int32_t gx = CellIndexOf(px), gz = CellIndexOf(pz);
      const BlocStuff& o = CellShape(gx, n, gz);
      if (rising)
        limit = std::min(limit, double(o.YMin - hh - 1));
      else
        limit =
            std::max(limit, double(CellTop(gx, n, gz, pz - Cell * gz, px - Cell * gx) + hh + 1));
    }
  if (stopped)
    y = float(Cell * n + limit);
  else
    y += dy;

  if (!rising) {
    const double bottom = double(y) - hh;
    const int32_t r = CellIndexOf(bottom);
    for (int a = -1; a <= 1; ++a)
      for (int k = -1; k <= 1; ++k) {
        const double px = double(x) + a * (hw - 1), pz = double(z) + k * (hw - 1);
        if (!PointInSolid(px, bottom, pz)) continue;
        stopped = true;
        const int32_t gx = CellIndexOf(px), gz = CellIndexOf(pz);
        const double ground = CellTop(gx, r, gz, pz - Cell * gz, px - Cell * gx) + Cell * r + hh;
        y = std::max(y, float(ground));
      }
  }

  if (y < 256) {
    y = 256;
    stopped = true;
  }
  if (y > Cell * Level.SizeY) {
    y = float(Cell * Level.SizeY);
    stopped = true;
  }
  return stopped;
}

} // namespace

bool MoveBox(float& x, float& y, float& z, int32_t s, int32_t height, int32_t width, float dx,
             float dy, float dz) {
  const int32_t hw = width / 2, hh = height / 2;
  dx = std::clamp(dx, -510.0f, 510.0f);
  dy = std::clamp(dy, -510.0f, 510.0f);
  dz = std::clamp(dz, -510.0f, 510.0f);
  const bool touched = CollideMovers(x, y, z, s, hh, hw, dx, dy, dz);
  MoveAcross(Axis{true}, x, y, z, s, hh, hw, dx, Level.SizeX);
  MoveAcross(Axis{false}, z, y, x, s, hh, hw, dz, Level.SizeZ);
  const bool stopped = MoveVertical(x, y, z, hh, hw, dy);
  return stopped || touched;
}

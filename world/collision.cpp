// The solid shape of a cell.
#include "world/collision.h"

#include "media/numbers.h"
#include "world/cube.h"

namespace {

// Real-valued interpolation of v0..v1 over a..b at p; flat (v0) when a = b.
double Lerp(double p, int32_t a, int32_t b, int32_t v0, int32_t v1) {
  if (a == b) return v0;
  return (p - a) * (v1 - v0) / double(b - a) + v0;
}

// The point's cell and local coordinates; false when a coordinate is negative or beyond
// the grid size (a coordinate equal to the size reads object 0 like any outside cell).
struct PointCell {
  int32_t X, Y, Z;
  double LX, LY, LZ;
};

bool LocatePoint(double px, double py, double pz, PointCell& c) {
  c.X = Trunc(px / CellSize);
  c.Y = Trunc(py / CellSize);
  c.Z = Trunc(pz / CellSize);
  if (c.X < 0 || c.Y < 0 || c.Z < 0) return false;
  if (c.X > Level.SizeX || c.Y > Level.SizeY || c.Z > Level.SizeZ) return false;
  c.LX = px - double(CellSize) * c.X;
  c.LY = py - double(CellSize) * c.Y;
  c.LZ = pz - double(CellSize) * c.Z;
  return true;
}

// o is the point's cell already shaped by CellShape.
bool InShape(const PointCell& c, const BlocStuff& o, int32_t lower) {
  if (o.XMin > c.LX || c.LX > o.XMax || o.ZMin > c.LZ || c.LZ > o.ZMax) return false;
  const int32_t top = ShapeTop(o, c.LZ, c.LX);
  return o.YMin - lower <= c.LY && c.LY <= top - lower;
}

} // namespace

BlocStuff& NoBloc() {
  static BlocStuff none;
  none = BlocStuff{};
  return none;
}

uint16_t BlocIndex(int32_t bloc) {
  return bloc >= 0 && bloc < BlocCount ? static_cast<uint16_t>(bloc) : 0;
}

int32_t TopHeight(int32_t bloc, double lz, double lx) {
  return ShapeTop(BlocAt(bloc), lz, lx);
}

int32_t ShapeTop(const BlocStuff& o, double lz, double lx) {
  if (o.Empty) return 512;
  const int32_t g = Trunc(Lerp(lz, o.ZMin, o.ZMax, o.YMax2, o.YMax3));
  const int32_t r = Trunc(Lerp(lz, o.ZMin, o.ZMax, o.YMax1, o.YMax4));
  return Trunc(Lerp(lx, o.XMin, o.XMax, r, g));
}

BlocStuff& CellShape(int32_t x, int32_t y, int32_t z) {
  const uint16_t bloc = GetCell(Level, x, y, z);
  BlocStuff& o = BlocAt(bloc);
  if (o.Cube && bloc < BlocCount) ShapeCubeBox(x, y, z);
  return o;
}

int32_t CellTop(int32_t x, int32_t y, int32_t z, double lz, double lx) {
  const uint16_t bloc = GetCell(Level, x, y, z);
  if (BlocAt(bloc).Empty) return 512;
  CellShape(x, y, z);
  return TopHeight(bloc, lz, lx);
}

int32_t CellBottom(int32_t x, int32_t y, int32_t z, int32_t margin) {
  return CellShape(x, y, z).YMin - margin;
}

bool PointInSolid(double px, double py, double pz) {
  return PointInSolidLowered(0, px, py, pz);
}

bool PointInSolidLowered(int32_t s, double px, double py, double pz) {
  PointCell c;
  if (!LocatePoint(px, py, pz, c)) return false;
  const BlocStuff& o = CellShape(c.X, c.Y, c.Z);
  return o.Collision && InShape(c, o, s);
}

bool PointInShape(double px, double py, double pz) {
  PointCell c;
  if (!LocatePoint(px, py, pz, c)) return false;
  return InShape(c, CellShape(c.X, c.Y, c.Z), 0);
}

// The solid shape of a cell: top heights, bottoms and point tests against the grid.
#pragma once

#include <cstdint>

#include "world/level.h"

// An empty definition, made afresh on every call, so that a write through it never sticks.
BlocStuff& NoBloc();

// The definition of an object index of the program's level. An index outside 0..256 (a
// level or a script may write one) reads as an empty definition, never past the table.
inline BlocStuff& BlocAt(int32_t bloc) {
  if (bloc >= 0 && bloc < BlocCount) return Level.Blocs[bloc];
  return NoBloc();
}
// The object index a level or script gives, as a cell may hold it: outside 0..256 is 0.
uint16_t BlocIndex(int32_t bloc);

// The top of the object's current box at a cell-local point: the four corner heights
// interpolated over the footprint; 512 for an empty object. A footprint of zero width or
// depth is flat along that axis at its low edge, so it never divides by zero.
int32_t TopHeight(int32_t bloc, double lz, double lx);
// The same for a definition in hand, such as a cell's shape from CellShape.
int32_t ShapeTop(const BlocStuff& o, double lz, double lx);
// The object of a cell with its shape for that cell (a cube object's collision box is
// deformed by the stretch around the cell first; the face meshes are left alone).
BlocStuff& CellShape(int32_t x, int32_t y, int32_t z);
// The top of the cell's shape at a cell-local point; 512 for an empty object.
int32_t CellTop(int32_t x, int32_t y, int32_t z, double lz, double lx);
// The bottom of the cell's shape minus margin.
int32_t CellBottom(int32_t x, int32_t y, int32_t z, int32_t margin);

// Whether a world point lies inside a solid (Collision) shape of the grid.
bool PointInSolid(double px, double py, double pz);
// The same with the shape's vertical range lowered by s.
bool PointInSolidLowered(int32_t s, double px, double py, double pz);
// Whether a world point lies inside the shape of its cell, solid or not.
bool PointInShape(double px, double py, double pz);

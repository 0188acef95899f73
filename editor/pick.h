// Pointing into the level view: the face of the drawn cells under a pixel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/g3d.h"

struct CellFace {
  bool Hit = false;
  int32_t Cell[3] = {};  // the cell whose face the ray meets
  int32_t Front[3] = {}; // the cell in front of that face, on the ray's side
  int Axis = 0;          // the axis the face looks along most (0 x, 1 y, 2 z)
  int Side = 0;          // and toward which end: -1 or 1
  double Distance = 0;   // from the ray's origin, in world units
  float Point[3] = {};   // where the ray meets the face
  double Normal[3] = {}; // of the triangle met, as its corners turn
  // The cell's triangles in the plane of the face, relative to the cell's centre: the face
  // as drawn (both triangles of a cube's side, the top of a slab ...).
  std::vector<std::array<float, 9>> Triangles;
};

// The first face of the level's drawn cells (those within the view's reach of the origin)
// that the ray from origin along dir (a unit vector) meets beyond near units. The cells of
// the world record Level: the caller swaps in the view's world when that is what is drawn.
CellFace PickCells(const float origin[3], const float dir[3], double near);
// The face under the point (x, y) of a view, pixels from its top-left, as its last camera
// drew the level; no hit off the view.
CellFace PickView(const G3DStuff& view, float x, float y);

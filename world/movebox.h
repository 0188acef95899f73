// Moving an axis-aligned box through the grid and the moving blocks.
#pragma once

#include <cstdint>

// Moves the box centred on (x, y, z), width wide and height high, by (dx, dy, dz) (each
// limited to +-510): first against the movers (which carry a box standing on them and
// push one beside them), then along x and along z (a probe lowered by the step height s
// lets the box walk into shapes whose top is within s; a sweep stops it at the near face
// of a shape it would pass whole), then along y with the ground snap that lifts the box
// onto what it walked into. x and z stay within the grid, y within 256 .. 512 * SizeY.
// True when the vertical move was stopped or clamped, or the box touched a mover.
bool MoveBox(float& x, float& y, float& z, int32_t s, int32_t height, int32_t width, float dx,
             float dy, float dz);

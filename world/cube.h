// Cube objects: the six face meshes they are drawn from and their deformation by the
// stretch of the cells around a vertex.
#pragma once

#include <cstdint>

// The face meshes A..F of Level.FaceMeshes: squares of two triangles at +-256 around the
// cell centre (A -z, B +x, C +z, D -x, E top, F bottom), flat colour 66, single-sided.
// Built once at program start; a bank load leaves them alone.
void BuildFaceMeshes();
// Writes the undeformed heights (+-256) back into the six face meshes.
void ResetFaceMeshes();
// For a cube cell: moves each corner of the cube by the stretch of one cell around it,
// into the six face meshes and into the shared definition's collision box (YMin and the
// four corner heights). Nothing for any other cell.
void ShapeCube(int32_t x, int32_t y, int32_t z);
// The same deformation of the definition's collision box alone, leaving the face meshes as
// they are: what collision needs, since drawing shapes or resets the meshes before use.
void ShapeCubeBox(int32_t x, int32_t y, int32_t z);

// Meshes: integer vertices and triangles of eight 16-bit words, the ".3do" file and the
// mesh operations (allocate, free, copy, interpolate).
#pragma once

#include <cstdint>
#include <string>

// One triangle: eight unsigned 16-bit words, in the order of the ".3do" file.
struct FaceStuff {
  uint16_t V1 = 0;           // corner vertex; Kind 2: the sprite's position
  uint16_t V2 = 0;           // corner vertex; Kind 2: sprite width in world units
  uint16_t V3 = 0;           // corner vertex; Kind 2: sprite height in world units
  uint16_t Material = 0;     // Kind 0..2: texture number; Kind 3 or more: colour number
  uint16_t Orientation = 0;  // 0: texture half (0,0) (1,0) (1,1); 1: the other half
  uint16_t DoubleSided = 0;  // 0: dropped when its back is turned to the camera
  uint16_t Kind = 0;         // 0 textured, 1 colour-keyed, 2 directional sprite, 3+ flat
  uint16_t Transparency = 0; // percent added to the mesh's transparency
};
static_assert(sizeof(FaceStuff) == 16);

constexpr uint16_t KindTextured = 0;
constexpr uint16_t KindKeyed = 1;
constexpr uint16_t KindSprite = 2;
constexpr uint16_t KindFlat = 3;

// One mesh on the heap. X, Y, Z hold LastVertex + 1 coordinates, Faces LastFace + 1 faces;
// the rooms say how many entries were allocated (a copy keeps one spare of each).
struct MeshStuff {
  uint16_t LastVertex = 0;
  uint16_t LastFace = 0;
  int32_t* X = nullptr;
  int32_t* Y = nullptr;
  int32_t* Z = nullptr;
  FaceStuff* Faces = nullptr;
  int32_t VertexRoom = 0;
  int32_t FaceRoom = 0;
};

// Reads a ".3do" file (a content name) into mesh, freeing what it held. A file that
// cannot be opened is fatal ("G3D: The 3D file NAME is missing"). A file shorter than
// its counts say leaves the missing entries zero.
void G3DLoadMesh(const std::string& name, MeshStuff*& mesh);

// Frees what mesh holds and allocates room for lastVertex + 1 vertices and lastFace + 1
// faces; LastVertex and LastFace take the given values (as 16-bit words). The contents
// are zero. Grows the engine's work mesh when the new mesh is larger than it. When the
// allocation fails (or a count is negative) mesh is left empty.
void G3DNewMesh(MeshStuff*& mesh, int32_t lastVertex, int32_t lastFace);

// Frees the arrays and the record and empties the variable; an empty one is left alone.
void G3DFreeMesh(MeshStuff*& mesh);

// Makes destination a copy of source (vertices and faces, one spare entry of each);
// nothing when source is empty.
void G3DCopyMesh(const MeshStuff* source, MeshStuff*& destination);

// Sets result's vertices between a's (t = 0) and b's (t = 1): a + rounded((b - a) * t),
// halves to even. An empty result, or one whose LastVertex differs from a's, first becomes
// a copy of a. Nothing when a or b is empty. Vertices that b lacks keep a's coordinates.
void G3DMorphMesh(const MeshStuff* a, const MeshStuff* b, MeshStuff*& result, float t);

// The work mesh into which a queued mesh is transformed: it can hold any allocated mesh.
// Starts with room for 5000 vertices and 15000 faces.
struct ScratchMeshStuff {
  int32_t VertexRoom = 0;
  int32_t FaceRoom = 0;
  int64_t RecordedSize = 0; // bytes of the largest mesh it was sized for
  int32_t* X = nullptr;
  int32_t* Y = nullptr;
  int32_t* Z = nullptr;
  FaceStuff* Faces = nullptr;
};
ScratchMeshStuff& ScratchMesh();

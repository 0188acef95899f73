// Meshes: the ".3do" reader, allocation, copy and interpolation, and the work mesh.
#include "engine/mesh.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/backend.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/host.h"
#include "media/numbers.h"

namespace {

// A single function-local work mesh for the whole program. It has no arrays until ScratchMesh
// first sizes it.
ScratchMeshStuff& Scratch() {
  static ScratchMeshStuff scratch;
  return scratch;
}

// (Re)allocates the work mesh's arrays for the given rooms; keeps the old ones on failure.
void SizeScratch(int32_t vertices, int32_t faces) {
  ScratchMeshStuff& s = Scratch();
  // All four arrays are allocated before any old one is freed. If one allocation fails, the work
  // mesh keeps its old arrays and rooms, which still match each other.
  int32_t* x = new (std::nothrow) int32_t[vertices];
  int32_t* y = new (std::nothrow) int32_t[vertices];
  int32_t* z = new (std::nothrow) int32_t[vertices];
  FaceStuff* f = new (std::nothrow) FaceStuff[faces];
  if (!x || !y || !z || !f) {
    // delete[] of a null pointer does nothing, so only the allocations that succeeded are freed
    // here.
    delete[] x, delete[] y, delete[] z, delete[] f;
    return;
  }
  delete[] s.X, delete[] s.Y, delete[] s.Z, delete[] s.Faces;
  s.X = x, s.Y = y, s.Z = z, s.Faces = f;
  s.VertexRoom = vertices;
  s.FaceRoom = faces;
}

int64_t MeshSize(int64_t lastVertex, int64_t lastFace) {
  // Twelve bytes per vertex and sixteen per face, plus 28. Example: 5000 and 15000 give 60000 +
  // 240000 + 28 = 300028.
  return lastVertex * 12 + lastFace * 16 + 28;
}

} // namespace

ScratchMeshStuff& ScratchMesh() {
  ScratchMeshStuff& s = Scratch();
  // The first call gives the work mesh its starting rooms.
  if (!s.X) {
    SizeScratch(5000, 15000);
    s.RecordedSize = MeshSize(5000, 15000);
  }
  return s;
}

void G3DFreeMesh(MeshStuff*& mesh) {
  if (!mesh) return;
  delete[] mesh->X, delete[] mesh->Y, delete[] mesh->Z, delete[] mesh->Faces;
  delete mesh;
  mesh = nullptr;
}

// The work mesh grows by size as it always did, and also whenever either count alone
// exceeds its room (a mesh of few faces but many vertices would not fit otherwise).
void G3DNewMesh(MeshStuff*& mesh, int32_t lastVertex, int32_t lastFace) {
  G3DFreeMesh(mesh);
  // G3DFreeMesh has already run, so a negative count leaves the variable empty.
  if (lastVertex < 0 || lastFace < 0) return;
  ScratchMeshStuff& s = ScratchMesh();
  const int64_t size = MeshSize(lastVertex, lastFace);
  // Example: with rooms of 5000 and 15000, counts 6000 and 10 give a size of 72188. That is below
  // 300028, but 6001 exceeds 5000, so the vertex room grows to 6002 and the face room stays at
  // 15000.
  if (size > s.RecordedSize || lastVertex + 1 > s.VertexRoom || lastFace + 1 > s.FaceRoom) {
    SizeScratch(std::max(s.VertexRoom, lastVertex + 2), std::max(s.FaceRoom, lastFace + 2));
    s.RecordedSize = std::max(s.RecordedSize, size);
  }
  MeshStuff* m = new (std::nothrow) MeshStuff;
  if (!m) return;
  // The trailing () zeroes every entry.
  m->X = new (std::nothrow) int32_t[lastVertex + 1]();
  m->Y = new (std::nothrow) int32_t[lastVertex + 1]();
  m->Z = new (std::nothrow) int32_t[lastVertex + 1]();
  m->Faces = new (std::nothrow) FaceStuff[lastFace + 1]();
  if (!m->X || !m->Y || !m->Z || !m->Faces) {
    G3DFreeMesh(m);
    return;
  }
  m->LastVertex = static_cast<uint16_t>(lastVertex);
  m->LastFace = static_cast<uint16_t>(lastFace);
  m->VertexRoom = lastVertex + 1;
  m->FaceRoom = lastFace + 1;
  mesh = m;
}

void G3DLoadMesh(const std::string& name, MeshStuff*& mesh) {
  int64_t size = 0;
  const FileHandle file = OpenForRead(ContentPath(name), size);
  if (file == NoFile) GetHost().Fatal(G3DMissingMessage(MissingKind::Mesh, name));
  uint8_t counts[4] = {0, 0, 0, 0};
  ReadAt(file, 0, counts, 4);
  const int32_t lastVertex = counts[0] | (counts[1] << 8);
  const int32_t lastFace = counts[2] | (counts[3] << 8);
  G3DNewMesh(mesh, lastVertex, lastFace);
  if (mesh) {
    // Little-endian on disk and in memory alike: the arrays are read straight in.
    const int64_t n = lastVertex + 1, m = lastFace + 1;
    // The layout is four count bytes, then X, Y and Z of 4n bytes each, then 16 bytes per face.
    // Example: lastVertex 2 gives n 3, so Y starts at 16, Z at 28 and the faces at 40.
    ReadAt(file, 4, mesh->X, 4 * n);
    ReadAt(file, 4 + 4 * n, mesh->Y, 4 * n);
    ReadAt(file, 4 + 8 * n, mesh->Z, 4 * n);
    ReadAt(file, 4 + 12 * n, mesh->Faces, 16 * m);
  }
  CloseFile(file);
}

void G3DCopyMesh(const MeshStuff* source, MeshStuff*& destination) {
  if (!source || source == destination) return;
  // The counts are passed one higher, which leaves a spare entry of each. The lines below put the
  // last indices back to the source's.
  G3DNewMesh(destination, source->LastVertex + 1, source->LastFace + 1);
  if (!destination) return;
  destination->LastVertex = source->LastVertex;
  destination->LastFace = source->LastFace;
  const size_t n = source->LastVertex + 1u, m = source->LastFace + 1u;
  std::memcpy(destination->X, source->X, n * sizeof(int32_t));
  std::memcpy(destination->Y, source->Y, n * sizeof(int32_t));
  std::memcpy(destination->Z, source->Z, n * sizeof(int32_t));
  std::memcpy(destination->Faces, source->Faces, m * sizeof(FaceStuff));
}

void G3DMorphMesh(const MeshStuff* a, const MeshStuff* b, MeshStuff*& result, float t) {
  if (!a || !b) return;
  // Faces, and the vertex count, come only from a, and only when result is rebuilt here.
  if (!result || result->LastVertex != a->LastVertex) G3DCopyMesh(a, result);
  if (!result) return;
  const auto step = [t](int32_t from, int32_t to) {
    // The difference is taken in 64 bits, so two extreme int32 coordinates cannot overflow it.
    // Example: from 10, to 20 and t 0.5 give a delta of 5 and a result of 15.
    const float delta = static_cast<float>(static_cast<int64_t>(to) - from) * t;
    return static_cast<int32_t>(static_cast<int64_t>(from) + Rounded(delta));
  };
  for (int32_t i = 0; i <= a->LastVertex; ++i) {
    // Vertices that b lacks keep a's values, so a morph between meshes of different sizes stays
    // within a's arrays.
    if (i > b->LastVertex) {
      result->X[i] = a->X[i], result->Y[i] = a->Y[i], result->Z[i] = a->Z[i];
      continue;
    }
    result->X[i] = step(a->X[i], b->X[i]);
    result->Y[i] = step(a->Y[i], b->Y[i]);
    result->Z[i] = step(a->Z[i], b->Z[i]);
  }
}

// Meshes: the ".3do" reader, allocation and the work mesh, copy and interpolation.
#include "tests/engine/engine_fixture.h"

using Meshes = EngineTest;

TEST_F(Meshes, LoadsTheSmallestFile) {
  const std::vector<uint8_t> file = EncodeMesh({-5}, {6}, {70000}, {{0, 0, 0, 12, 1, 1, 3, 40}});
  ASSERT_EQ(file.size(), 32u); // 4 + 12 n + 16 m
  WriteBytes(Content / "ONE.3DO", file);
  MeshStuff* mesh = nullptr;
  G3DLoadMesh("one.3do", mesh);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->LastVertex, 0);
  EXPECT_EQ(mesh->LastFace, 0);
  EXPECT_EQ(mesh->X[0], -5);
  EXPECT_EQ(mesh->Z[0], 70000);
  EXPECT_EQ(mesh->Faces[0].Material, 12);
  EXPECT_EQ(mesh->Faces[0].Transparency, 40);
  G3DFreeMesh(mesh);
  EXPECT_FALSE(mesh);
  G3DFreeMesh(mesh); // twice: the second does nothing
}

TEST_F(Meshes, ShortFileLeavesZerosAndMissingFileIsFatal) {
  std::vector<uint8_t> file =
      EncodeMesh({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {{0, 1, 2, 1, 0, 0, 0, 0}});
  file.resize(4 + 12 + 2); // X complete, half of Y's first entry
  WriteBytes(Content / "SHORT.3DO", file);
  MeshStuff* mesh = nullptr;
  G3DLoadMesh("SHORT.3DO", mesh);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->X[2], 3);
  EXPECT_EQ(mesh->Y[1], 0);
  EXPECT_EQ(mesh->Faces[0].V2, 0);
  try {
    G3DLoadMesh("3do/none.3do", mesh);
    FAIL();
  } catch (const HostFatalError& e) {
    EXPECT_STREQ(e.what(), "G3D: The 3D file 3do/none.3do is missing");
  }
  G3DFreeMesh(mesh);
}

TEST_F(Meshes, WorkMeshGrowsAndNeverShrinks) {
  ScratchMeshStuff& scratch = ScratchMesh();
  EXPECT_GE(scratch.VertexRoom, 5000);
  EXPECT_GE(scratch.FaceRoom, 15000);
  MeshStuff* mesh = nullptr;
  G3DNewMesh(mesh, 5999, 20000);
  EXPECT_GE(scratch.VertexRoom, 6000);
  EXPECT_GE(scratch.FaceRoom, 20001);
  const int32_t room = scratch.VertexRoom;
  G3DNewMesh(mesh, 4999, 10);
  EXPECT_EQ(scratch.VertexRoom, room);
  // Many vertices and few faces: smaller than the recorded size, still too many vertices.
  G3DNewMesh(mesh, 20000, 0);
  EXPECT_GE(scratch.VertexRoom, 20001);
  G3DFreeMesh(mesh);
  G3DNewMesh(mesh, -1, 0);
  EXPECT_FALSE(mesh);
}

TEST_F(Meshes, CopyAndMorph) {
  MeshStuff* a = MakeMesh({{0, 0, 0}, {10, -10, 4}}, {{0, 1, 1, 5, 0, 0, 3, 0}});
  MeshStuff* b = MakeMesh({{3, 5, 0}, {20, 10, 4}, {9, 9, 9}}, {{0, 1, 2, 6, 0, 0, 3, 0}});
  MeshStuff* copy = nullptr;
  G3DCopyMesh(a, copy);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->LastVertex, 1);
  EXPECT_EQ(copy->VertexRoom, 3); // one spare entry
  EXPECT_EQ(copy->X[1], 10);
  EXPECT_EQ(copy->Faces[0].Material, 5);
  MeshStuff* none = nullptr;
  G3DCopyMesh(none, copy);
  EXPECT_TRUE(copy);

  struct Case {
    float t;
    int32_t x0, y0, x1, y1;
  };
  // 0 to 3 at 0.5 is 1.5: 2; 0 to 5 is 2.5: 2; -10 to 10 is 0.
  for (const Case& c : {Case{0, 0, 0, 10, -10}, Case{1, 3, 5, 20, 10}, Case{0.5f, 2, 2, 15, 0}}) {
    MeshStuff* result = nullptr;
    G3DMorphMesh(a, b, result, c.t);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->X[0], c.x0) << c.t;
    EXPECT_EQ(result->Y[0], c.y0) << c.t;
    EXPECT_EQ(result->X[1], c.x1) << c.t;
    EXPECT_EQ(result->Y[1], c.y1) << c.t;
    EXPECT_EQ(result->Faces[0].Material, 5); // A's faces
    G3DFreeMesh(result);
  }
  // A result of A's vertex count keeps its own faces.
  copy->Faces[0].Material = 77;
  G3DMorphMesh(a, b, copy, 1);
  EXPECT_EQ(copy->Faces[0].Material, 77);
  EXPECT_EQ(copy->X[0], 3);
  // B with fewer vertices than A: the vertices B lacks keep A's coordinates.
  G3DMorphMesh(b, a, copy, 1);
  EXPECT_EQ(copy->LastVertex, 2);
  EXPECT_EQ(copy->X[1], 10);
  EXPECT_EQ(copy->X[2], 9);
  G3DMorphMesh(nullptr, b, copy, 1);
  G3DFreeMesh(a), G3DFreeMesh(b), G3DFreeMesh(copy);
}

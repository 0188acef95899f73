// Queueing for the OpenGL and Direct3D builds: culling, opacity, depth key, material, the
// shade of each corner and directional sprites.
#include "engine/queue.h"
#include "tests/engine/engine_fixture.h"

using CommonQueue = EngineTest;

TEST_F(CommonQueue, CullingOpacityKeyAndMaterial) {
  Start();
  // A triangle at depth 100 facing the camera, its mirror image, a keyed face and a face
  // with a corner beyond the vertices.
  MeshStuff* mesh =
      MakeMesh({{-50, -50, 100}, {0, 50, 100}, {50, -50, 100}}, {{0, 1, 2, 9, 0, 0, KindFlat, 40},
                                                                 {2, 1, 0, 3, 1, 0, KindKeyed, 0},
                                                                 {2, 1, 0, 3, 1, 1, KindKeyed, 0},
                                                                 {0, 1, 5, 9, 0, 1, KindFlat, 0}});
  G3DSetCamera(0, 0, -20, 0, 0, 0, G);
  std::vector<QueuedFaceStuff> queue;
  QueueMeshFaces(mesh, 0, 0, 0, 0, 0, 0, 128, 70, G, queue);
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(G.FaceCount, 2);
  const QueuedFaceStuff& flat = queue[0];
  EXPECT_TRUE(flat.Flat);
  EXPECT_FLOAT_EQ(flat.Opacity, 0); // 70 + 40 percent
  EXPECT_FLOAT_EQ(flat.R, G.ColourPalette[9] / 256.0f);
  EXPECT_FLOAT_EQ(flat.Z[0], 120);   // relative to the camera, not rotated
  EXPECT_EQ(flat.Key, 0 + 16 + 120); // |-50 + 0 + 50| / 3 + |(-50 + 50 - 50) / 3| + 120
  EXPECT_TRUE(flat.FirstHalf);
  const QueuedFaceStuff& keyed = queue[1]; // the double-sided mirror image
  EXPECT_TRUE(keyed.Keyed);
  EXPECT_FALSE(keyed.FirstHalf);
  EXPECT_EQ(keyed.Image, G.Textures[3].Current);
  EXPECT_NEAR(keyed.Opacity, 0.3f, 1e-6);
  // With no light, every corner's shade is 1 - light / 256.
  for (float shade : keyed.Shade) EXPECT_FLOAT_EQ(shade, 0.5f);
  G3DFreeMesh(mesh);
}

TEST_F(CommonQueue, LightLevels) {
  Start();
  G3DSetCamera(100, 0, 0, 0, 0, 0, G);
  EXPECT_FLOAT_EQ(LightLevel(G, 64, 5, 5, 5), 0.25f);
  G3DAddLight(105, 5, 5, G, 99); // at the point itself: (0 + 1) / 100 short of 1
  EXPECT_NEAR(LightLevel(G, 0, 5, 5, 5), 0.99f, 1e-6);
  G3DAddLight(105, 5, 5, G, 0); // radius 0 adds nothing
  EXPECT_NEAR(LightLevel(G, 0, 5, 5, 5), 0.99f, 1e-6);
  EXPECT_FLOAT_EQ(LightLevel(G, 100, 5, 5, 5), 1); // the sum is held to 1
  EXPECT_NEAR(LightLevel(G, 0, 5, 55, 5), 1 - 51 / 100.0f, 1e-6);
}

TEST_F(CommonQueue, TurnsTheMeshAndKeepsTheQueueLimit) {
  Start();
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  // The object matrix has the camera matrix's form: yaw 8192 takes +z to -x.
  MeshStuff* mesh =
      MakeMesh({{0, 0, 100}, {0, 10, 100}, {0, 0, 110}}, {{0, 1, 2, 9, 0, 1, KindFlat, 0}});
  std::vector<QueuedFaceStuff> queue;
  QueueMeshFaces(mesh, 0, 0, 0, 8192, 0, 0, 0, 0, G, queue);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_FLOAT_EQ(queue[0].X[0], -100);
  EXPECT_FLOAT_EQ(queue[0].Z[0], 0);
  G3DFreeMesh(mesh);
  mesh = MakeMesh({{0, 0, 100}, {0, 10, 100}, {10, 0, 100}},
                  std::vector<FaceStuff>(10500, FaceStuff{0, 1, 2, 9, 0, 1, KindFlat, 0}));
  QueueMeshFaces(mesh, 0, 0, 0, 0, 0, 0, 0, 0, G, queue);
  EXPECT_EQ(G.FaceCount, 10000);
  EXPECT_EQ(queue.size(), 10000u);
  G3DFreeMesh(mesh);
}

// A sprite shows the view the software build picks, as two keyed faces of a rectangle that
// faces the camera and stays upright in the world whatever the camera's roll.
TEST_F(CommonQueue, SpritesFaceTheCameraWithTheViewOfTheirDirection) {
  Start();
  MeshStuff* sprite = nullptr;
  G3DLoadMesh("SPRITE.3DO", sprite); // 256 x 256 of texture 3: images 10..17
  struct Case {
    int32_t CameraYaw, X, Z, MeshYaw, Image;
  } cases[] = {
      {8192, 1000, 0, 0, 10},   // direction 0 degrees: view 0
      {0, 0, 1000, 0, 12},      // 90 degrees: view 2
      {0, 0, 1000, 8192, 10},   // the mesh turned by 90 degrees
      {-8192, -1000, 0, 0, 14}, // 180 degrees: view 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + " " + std::to_string(c.Z) + " " + std::to_string(c.MeshYaw));
    G3DSetCamera(0, 0, 0, c.CameraYaw, 0, 0, G);
    std::vector<QueuedFaceStuff> queue;
    QueueMeshFaces(sprite, c.X, 0, c.Z, c.MeshYaw, 0, 0, 255, 30, G, queue);
    ASSERT_EQ(queue.size(), 2u);
    for (const QueuedFaceStuff& q : queue) {
      EXPECT_EQ(q.Image, c.Image);
      EXPECT_TRUE(q.Keyed);
      EXPECT_FALSE(q.Flat);
      EXPECT_EQ(q.Key, 1000);
      EXPECT_NEAR(q.Opacity, 0.7f, 1e-6);
    }
    EXPECT_TRUE(queue[0].FirstHalf);
    EXPECT_FALSE(queue[1].FirstHalf);
  }
  // Looking along +x, the camera's right is -z: the first half runs top-left, top-right,
  // bottom-right; a rolled camera leaves the rectangle upright.
  for (const int32_t roll : {0, 8192}) {
    SCOPED_TRACE(roll);
    G3DSetCamera(0, 0, 0, 8192, 0, roll, G);
    std::vector<QueuedFaceStuff> queue;
    QueueMeshFaces(sprite, 1000, 0, 0, 0, 0, 0, 255, 0, G, queue);
    ASSERT_EQ(queue.size(), 2u);
    const float want[3][3] = {{1000, 128, 128}, {1000, 128, -128}, {1000, -128, -128}};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(queue[0].X[k], want[k][0], 0.1);
      EXPECT_NEAR(queue[0].Y[k], want[k][1], 0.1);
      EXPECT_NEAR(queue[0].Z[k], want[k][2], 0.1);
    }
  }
  // Behind the near plane nothing is queued.
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  std::vector<QueuedFaceStuff> queue;
  QueueMeshFaces(sprite, 0, 0, -10, 0, 0, 0, 255, 0, G, queue);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(G.FaceCount, 0);
  G3DFreeMesh(sprite);
}

// The scene interface shared by the back-ends: camera matrix, visibility, lights, the sort
// of the queue and bitmap text.
#include <random>

#include "engine/mesh.h"
#include "tests/engine/engine_fixture.h"

using Scene = EngineTest;

TEST_F(Scene, CameraLooksAlongItsYawAndPitch) {
  Start();
  struct Case {
    int32_t yaw, pitch;
    float x, y, z; // the depth row: the direction the camera looks
  };
  const Case cases[] = {{0, 0, 0, 0, 1},      {8192, 0, 1, 0, 0}, {16384, 0, 0, 0, -1},
                        {-8192, 0, -1, 0, 0}, {0, 8192, 0, 1, 0}, {0, -4096, 0, -0.7071f, 0.7071f}};
  for (const Case& c : cases) {
    G3DSetCamera(0, 0, 0, c.yaw, c.pitch, 0, G);
    EXPECT_NEAR(G.ViewMatrix[2][0], c.x, 1e-3) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(G.ViewMatrix[2][1], c.y, 1e-3) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(G.ViewMatrix[2][2], c.z, 1e-3) << c.yaw << " " << c.pitch;
  }
  // Roll turns the camera's X and Y rows about the depth axis.
  G3DSetCamera(0, 0, 0, 0, 0, 8192, G);
  EXPECT_NEAR(G.ViewMatrix[0][1], -1, 1e-3);
  EXPECT_NEAR(G.ViewMatrix[1][0], 1, 1e-3);
}

TEST_F(Scene, InView) {
  Start();
  G3DSetCamera(1000, 0, 0, 0, 0, 0, G);
  EXPECT_TRUE(G3DInView(1280, G, 1000, 0, -1279)); // behind, but within the margin
  EXPECT_FALSE(G3DInView(1280, G, 1000, 0, -1280));
  EXPECT_TRUE(G3DInView(0, G, 1000, 0, 10)); // exactly Near in front, centred
  EXPECT_FALSE(G3DInView(0, G, 1000, 0, 9));
  // The screen widened by half its width: sx = 127 x / z + 160 must lie in -160..479
  // (FocalX is 127 once the camera is set).
  EXPECT_TRUE(G3DInView(0, G, 1000 + 251, 0, 100));  // sx 478
  EXPECT_FALSE(G3DInView(0, G, 1000 + 252, 0, 100)); // sx 480
  EXPECT_FALSE(G3DInView(0, G, 1000 - 252, 0, 100));
  // Vertically the same half width counts: sy = 120 - 127 y / z must lie in -160..399.
  EXPECT_TRUE(G3DInView(0, G, 1000, -219, 100));  // sy 398
  EXPECT_FALSE(G3DInView(0, G, 1000, -220, 100)); // sy 399
}

namespace {

// The quicksort written out as plainly as possible, to hold the engine's against.
void ReferenceSort(std::vector<DrawOrderStuff>& e, int lo, int hi) {
  if (lo >= hi) return;
  const int32_t pivot = e[hi].Key;
  int i = lo - 1, j = hi;
  do {
    do i++;
    while (e[i].Key > pivot && i < hi);
    do j--;
    while (e[j].Key < pivot && j > lo);
    std::swap(e[i], e[j]);
  } while (i < j);
  const DrawOrderStuff old = e[j];
  e[j] = e[i];
  e[i] = e[hi];
  e[hi] = old;
  ReferenceSort(e, lo, i - 1);
  ReferenceSort(e, i + 1, hi);
}

} // namespace

TEST(DrawOrder, QuicksortKeepsItsOrderOfEqualKeys) {
  std::mt19937 random(5);
  for (int round = 0; round < 50; ++round) {
    const int count = 1 + static_cast<int>(random() % 300);
    const int spread = 1 + static_cast<int>(random() % 8); // few distinct keys: many ties
    std::vector<DrawOrderStuff> order(count);
    for (int i = 0; i < count; ++i) order[i] = {i, static_cast<int32_t>(random() % spread) - 3};
    std::vector<DrawOrderStuff> expected = order;
    ReferenceSort(expected, 0, count - 1);
    SortDrawOrder(order.data(), count);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(order[i].Face, expected[i].Face) << round << " " << i;
      if (i) {
        ASSERT_GE(order[i - 1].Key, order[i].Key);
      }
    }
  }
  // Sorted and reversed runs of 10000 (a full queue) do not exhaust the stack.
  std::vector<DrawOrderStuff> order(10000);
  for (int i = 0; i < 10000; ++i) order[i] = {i, i};
  SortDrawOrder(order.data(), 10000);
  EXPECT_EQ(order[0].Key, 9999);
}

TEST_F(Scene, LightsAreCappedAndEmptiedByEveryScene) {
  Start();
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  for (int i = 0; i < 300; ++i) G3DAddLight(i, 0, 0, G, 99);
  EXPECT_EQ(G.LastLight, 255);
  EXPECT_EQ(G.Lights[255].LightX, 255);
  EXPECT_EQ(G.Lights[0].LightReach, 100);
  G3DClearScreen(7, G);
  G3DRenderFaces(G); // no faces: the frame stays as cleared
  EXPECT_EQ(G.LastLight, -1);
  EXPECT_EQ(Pixel(160, 120), 7);
  G3DAddLight(0, 0, 0, G, 10);
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  EXPECT_EQ(G.LastLight, -1);
}

TEST_F(Scene, TextIsDrawnCellByCellWithCarriageReturns) {
  Start();
  EXPECT_FLOAT_EQ(TextWidth("ABCD", 0, G), 0.05f);
  EXPECT_FLOAT_EQ(TextWidth("ABCD", 1, G), 0.1f);
  for (const int32_t height : {240, 200}) {
    Start(320, height);
    G3DLoadFonts(G);
    G3DClearScreen(5, G);
    DrawText("1\r11", 0, 0.1f, 0.1f, G);
    const uint8_t ink = Blend(0, Shade(255, 216), 5);
    const int32_t top = static_cast<int32_t>(0.1f * height + 0.5f);
    // '1' (010 / 110 / 010 / 010 / 111 from the cell's second row): its third row has
    // only the middle column.
    EXPECT_EQ(Pixel(33, top + 3), ink) << height;
    EXPECT_EQ(Pixel(32, top + 3), 5) << height;
    // The second line: 8 pixels lower (8/240 or 8/200 of the view), back at x = 32, and
    // the next character 4 pixels on.
    EXPECT_EQ(Pixel(33, top + 8 + 3), ink) << height;
    EXPECT_EQ(Pixel(37, top + 8 + 3), ink) << height;
    EXPECT_EQ(Pixel(37, top + 3), 5) << height;
  }
}

// In a view wider than 4:3 the glyphs keep their size in pixels: they are laid out in
// the centred 4:3 area's 320ths, not the view's.
TEST_F(Scene, TextKeepsItsShapeInAWideView) {
  G3DStart(640, 240, G, &Screen, true);
  G3DLoadTextureList("TEST.LST", G);
  G3DSetFogColour(G, 0, 0, 0);
  const G3DAreaStuff area = G3DArea(G);
  EXPECT_FLOAT_EQ(area.Width, 0.5f);
  EXPECT_FLOAT_EQ(area.X(0), 0.25f);
  EXPECT_FLOAT_EQ(TextWidth("ABCD", 0, G), 0.025f);
  G3DLoadFonts(G);
  G3DClearScreen(5, G);
  DrawText("11", 0, area.X(0.1f), 0.1f, G);
  const uint8_t ink = Blend(0, Shade(255, 216), 5);
  // At x 160 + 32 as a 4:3 view's 32, the next glyph 4 pixels on.
  EXPECT_EQ(Pixel(193, 27), ink);
  EXPECT_EQ(Pixel(192, 27), 5);
  EXPECT_EQ(Pixel(197, 27), ink);
  EXPECT_EQ(Pixel(196, 27), 5);
}

// The mouse in the level view: rays against hand-placed cells, and the gestures (click,
// paint drag, Ctrl+click, Shift+drag, right drag, wheel, eyedropper) on the drawn frame.
#include <cmath>
#include <optional>

#include "editor/commands.h"
#include "editor/mouse.h"
#include "tests/editor/editor_fixture.h"
#include "world/collision.h"

namespace {

class MouseTest : public EditorTest {
protected:
  void SetUp() override {
    EditorTest::SetUp();
    AnimateLevel = false;
    Settle();
  }
  // A panel pixel whose face is on the floor (y = 0), near the given share of the panel.
  std::optional<std::pair<int32_t, int32_t>> FloorPixel(float sx, float sy) {
    const FormRect& p = Layout.LevelView;
    for (int32_t r = 0; r < 60; ++r)
      for (int32_t dx = -r; dx <= r; ++dx) {
        const int32_t x = int32_t(sx * p.Width) + dx * 3, y = int32_t(sy * p.Height) + r * 3;
        float vx = 0, vy = 0;
        PanelToView(x, y, vx, vy);
        const CellFace f = PickView(MainView, vx, vy);
        if (f.Hit && f.Cell[1] == 0 && f.Axis == 1) return std::pair{x, y};
      }
    return std::nullopt;
  }
  CellFace FaceAt(int32_t x, int32_t y) {
    float vx = 0, vy = 0;
    PanelToView(x, y, vx, vy);
    return PickView(MainView, vx, vy);
  }
  int32_t FirstNonCube() {
    for (int32_t b = 1; b < BlocCount; ++b)
      if (!Level.Blocs[b].Empty && !Level.Blocs[b].Cube && Level.Blocs[b].MorphMesh) return b;
    return -1;
  }
};

// Rays from hand-placed origins against hand-placed cells: each side of a cube, a ray that
// starts inside a cube (its faces turned away are not drawn), a face nearer than the near
// plane, a cube beyond the drawn reach, and a ray that leaves the level.
TEST_F(MouseTest, RaysMeetTheFaceOfTheDrawnCellTheyReachFirst) {
  const int32_t wall = 1;
  SetCell(Level, 20, 5, 20, wall);
  SetCell(Level, 40, 5, 40, wall);
  const auto centre = [](int32_t c) { return 512.0f * c + 256; };
  struct Case {
    const char* Name;
    float From[3], Dir[3];
    double Near;
    bool Hit;
    int32_t Cell[3], Front[3];
  } cases[] = {
      {"from -x",
       {centre(17), centre(5), centre(20)},
       {1, 0, 0},
       1,
       true,
       {20, 5, 20},
       {19, 5, 20}},
      {"from +x",
       {centre(23), centre(5), centre(20)},
       {-1, 0, 0},
       1,
       true,
       {20, 5, 20},
       {21, 5, 20}},
      {"from -z",
       {centre(20), centre(5), centre(16)},
       {0, 0, 1},
       1,
       true,
       {20, 5, 20},
       {20, 5, 19}},
      {"from +z",
       {centre(20), centre(5), centre(25)},
       {0, 0, -1},
       1,
       true,
       {20, 5, 20},
       {20, 5, 21}},
      {"from above",
       {centre(20), centre(9), centre(20)},
       {0, -1, 0},
       1,
       true,
       {20, 5, 20},
       {20, 6, 20}},
      {"from below",
       {centre(20), centre(2), centre(20)},
       {0, 1, 0},
       1,
       true,
       {20, 5, 20},
       {20, 4, 20}},
      {"down to the floor",
       {centre(30), centre(6), centre(30)},
       {0, -1, 0},
       1,
       true,
       {30, 0, 30},
       {30, 1, 30}},
      {"slanting",
       {centre(20) - 200, centre(8), centre(20) + 100},
       {0.3f, -0.95f, 0},
       1,
       true,
       {20, 5, 20},
       {20, 6, 20}},
      {"from inside the cube",
       {centre(20), centre(5), centre(20)},
       {0, -1, 0},
       1,
       true,
       {20, 0, 20},
       {20, 1, 20}},
      {"nearer than the near plane",
       {centre(20) - 256 - 5, centre(5), centre(20)},
       {1, 0, 0},
       10,
       false,
       {},
       {}},
      {"beyond the drawn reach",
       {centre(40), centre(5), centre(40) - 512 * 18},
       {0, 0, 1},
       1,
       false,
       {},
       {}},
      {"out of the level", {centre(50), centre(5), centre(50)}, {0, 1, 0}, 1, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    float d[3];
    const float n = std::sqrt(c.Dir[0] * c.Dir[0] + c.Dir[1] * c.Dir[1] + c.Dir[2] * c.Dir[2]);
    for (int k = 0; k < 3; ++k) d[k] = c.Dir[k] / n;
    const CellFace f = PickCells(c.From, d, c.Near);
    ASSERT_EQ(f.Hit, c.Hit);
    if (!c.Hit) continue;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(f.Cell[k], c.Cell[k]) << k;
      EXPECT_EQ(f.Front[k], c.Front[k]) << k;
    }
    EXPECT_EQ(f.Triangles.size(), 2u); // a cube's side as drawn
  }
}

// An object that is not a cube is met on its own triangles, not on its cell's box.
TEST_F(MouseTest, AMeshObjectIsMetOnItsOwnFaces) {
  const int32_t bloc = FirstNonCube();
  ASSERT_GT(bloc, 0);
  SetCell(Level, 20, 1, 20, static_cast<uint16_t>(bloc));
  const MeshStuff* mesh = Level.Blocs[bloc].MorphMesh;
  int32_t top = -256;
  for (int32_t v = 0; v <= mesh->LastVertex; ++v) top = std::max(top, mesh->Y[v]);
  const float from[3] = {512.0f * 20 + 256, 512.0f * 4, 512.0f * 20 + 256}, down[3] = {0, -1, 0};
  const CellFace f = PickCells(from, down, 1);
  ASSERT_TRUE(f.Hit);
  EXPECT_EQ(f.Cell[1], 1);
  // On the mesh: no higher than its top, and its face's triangles go with it.
  EXPECT_LE(f.Point[1], 512.0f * 1 + 256 + top + 0.5f);
  EXPECT_GT(f.Point[1], 512.0f);
  EXPECT_FALSE(f.Triangles.empty());
}

// The view's own pixels: its corners pick, a pixel off it does not.
TEST_F(MouseTest, PointsOffTheViewPickNothing) {
  const G3DStuff& v = MainView; // the floor fills its lower half
  for (const auto& [x, y] : {std::pair{0.5f, v.Height - 0.5f}, {v.Width - 0.5f, v.Height - 0.5f}})
    EXPECT_TRUE(PickView(v, x, y).Hit) << x << "," << y;
  for (const auto& [x, y] :
       {std::pair{-1.0f, 5.0f}, {float(v.Width), 5.0f}, {5.0f, float(v.Height)}})
    EXPECT_FALSE(PickView(v, x, y).Hit) << x << "," << y;
}

// A click moves the cursor in front of the face; a drag paints every face it passes with
// the current object, as one step of the history; Ctrl+click empties the cell.
TEST_F(MouseTest, ClickMovesDragPaintsAsOneStepAndCtrlClickEmpties) {
  const auto a = FloorPixel(0.3f, 0.7f), b = FloorPixel(0.7f, 0.7f);
  ASSERT_TRUE(a && b);
  const CellFace first = FaceAt(a->first, a->second);

  ViewMousePress(ViewButton::Left, a->first, a->second, false, false);
  ViewMouseRelease(ViewButton::Left, a->first, a->second);
  int32_t t[3];
  TargetCell(t);
  EXPECT_EQ(t[0], first.Front[0]);
  EXPECT_EQ(t[1], 1);
  EXPECT_EQ(t[2], first.Front[2]);
  EXPECT_EQ(UndoSteps(), 0u);

  CurrentObject = 3;
  ViewMousePress(ViewButton::Left, a->first, a->second, false, false);
  for (int i = 1; i <= 10; ++i) ViewMouseMove(a->first + (b->first - a->first) * i / 10, a->second);
  ViewMouseRelease(ViewButton::Left, b->first, b->second);
  EXPECT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(UndoName(), "Paint");
  int painted = 0;
  for (int32_t x = 0; x < Level.SizeX; ++x)
    for (int32_t z = 0; z < Level.SizeZ; ++z) painted += GetCell(Level, x, 0, z) == 3;
  EXPECT_GE(painted, 3);
  EXPECT_EQ(GetCell(Level, first.Cell[0], 0, first.Cell[2]), 3);
  UndoEdit();
  for (int32_t x = 0; x < Level.SizeX; ++x)
    for (int32_t z = 0; z < Level.SizeZ; ++z) ASSERT_EQ(GetCell(Level, x, 0, z), 1);

  ViewMousePress(ViewButton::Left, a->first, a->second, true, false);
  ViewMouseRelease(ViewButton::Left, a->first, a->second);
  EXPECT_EQ(GetCell(Level, first.Cell[0], 0, first.Cell[2]), 0);
  EXPECT_EQ(UndoName(), "Delete cell");
}

// Shift+drag sets A on the first face and B on its plane; the right drag turns and tilts,
// the wheel zooms, the middle button takes the object under the pointer.
TEST_F(MouseTest, BoxTurnZoomAndEyedropper) {
  const auto a = FloorPixel(0.3f, 0.7f), b = FloorPixel(0.7f, 0.8f);
  ASSERT_TRUE(a && b);
  const CellFace fa = FaceAt(a->first, a->second), fb = FaceAt(b->first, b->second);
  ViewMousePress(ViewButton::Left, a->first, a->second, false, true);
  ViewMouseMove(b->first, b->second);
  ViewMouseRelease(ViewButton::Left, b->first, b->second);
  EXPECT_EQ(PointA.X, fa.Cell[0]);
  EXPECT_EQ(PointA.Z, fa.Cell[2]);
  EXPECT_EQ(PointB.X, fb.Cell[0]);
  EXPECT_EQ(PointB.Z, fb.Cell[2]);
  EXPECT_EQ(PointA.Y, 0);
  EXPECT_EQ(PointB.Y, 0);
  EXPECT_TRUE(WhyNot(*FindCommand("CubefromAtoB1")).empty());

  const float yaw = TargetYaw, pitch = ViewPitchTarget, zoom = ZoomTarget;
  ViewMousePress(ViewButton::Right, 100, 100, false, false);
  ViewMouseMove(140, 110);
  ViewMouseRelease(ViewButton::Right, 140, 110);
  EXPECT_GT(TargetYaw, yaw);
  EXPECT_LT(ViewPitchTarget, pitch);
  ViewMouseWheel(2);
  EXPECT_LT(ZoomTarget, zoom);

  Settle();
  const CellFace now = FaceAt(a->first, a->second);
  ASSERT_TRUE(now.Hit);
  SetCell(Level, now.Cell[0], now.Cell[1], now.Cell[2], 4);
  CurrentObject = 1;
  ViewMouseMove(a->first, a->second);
  ViewMousePress(ViewButton::Middle, a->first, a->second, false, false);
  EXPECT_EQ(CurrentObject, 4);
  ViewMouseLeave();
  EXPECT_FALSE(TakeObjectUnderPointer());
}

// The face under the pointer is drawn over the face in the frame, under the pointer.
TEST_F(MouseTest, TheFaceUnderThePointerShowsUnderThePointer) {
  // Off the middle, where the cursor's marker stands over the floor.
  const auto a = FloorPixel(0.25f, 0.75f);
  ASSERT_TRUE(a);
  float vx = 0, vy = 0;
  PanelToView(a->first, a->second, vx, vy);
  ViewMouseLeave();
  Run(2);
  const uint8_t before = Main.Index(int32_t(vx), int32_t(vy));
  ViewMouseMove(a->first, a->second);
  Run(2);
  EXPECT_TRUE(Hover.Hit);
  EXPECT_NE(Main.Index(int32_t(vx), int32_t(vy)), before);
  ViewMouseLeave();
  Run(2);
  EXPECT_EQ(Main.Index(int32_t(vx), int32_t(vy)), before);
}

} // namespace

// The editor's logic headless: start-up, cursor keys, status texts, layout, files, undo,
// the single-cell tools and the views, on the default content.

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "editor/editor.h"
#include "editor/pictures.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "media/input.h"
#include "support/temp_dir.h"

#include "editor_fixture.h"

namespace {

// A new level is 100 cells on each side, with a floor of block 1 at y = 0 and light 128. Cells are
// 512 units wide, and the target sits at a cell's middle: 50 * 512 + 256 for x, and 1 * 512 + 256
// = 768 for y.
TEST_F(EditorTest, StartsWithAnEmptyLevelAndTheCursorInTheCentre) {
  EXPECT_TRUE(Activated);
  EXPECT_FALSE(InputSuspended);
  EXPECT_EQ(Level.SizeX, 100);
  EXPECT_EQ(UndoWorld.SizeY, 100);
  EXPECT_EQ(GetCell(Level, 7, 0, 9), 1);
  EXPECT_EQ(GetCell(Level, 7, 1, 9), 0);
  EXPECT_EQ(GetLight(Level, 7, 5, 9), 128);
  EXPECT_EQ(TargetX, 50 * 512 + 256);
  EXPECT_EQ(TargetY, 768);
  EXPECT_EQ(EditorCamera.Z, TargetZ);
  EXPECT_EQ(Level.StartX, 50);
  EXPECT_EQ(Level.ExitX, -50);
  EXPECT_EQ(PointA.X, FreeSlot);
  EXPECT_FALSE(Lists.Objects.empty());
  EXPECT_FALSE(Lists.Skies.empty());
  EXPECT_EQ(CurrentObject, 0);
  // A second activation leaves everything as it is.
  TargetX = 1000;
  ActivateEditor();
  EXPECT_EQ(TargetX, 1000);
}

TEST_F(EditorTest, StatusShowsTheTargetCellAndItsContents) {
  Run(1);
  EXPECT_EQ(Status.Caption, "Level Editor");
  EXPECT_EQ(Status.XPos, "X:50 / 100");
  EXPECT_EQ(Status.YPos, "Y:1 / 100");
  // Light 128 is shown as 50%. A cell outside the grid reports zeros throughout.
  EXPECT_EQ(Status.Info, "BLOC: 0  LIGHT: 50%  STRETCH: 0%");
  EXPECT_EQ(InfoText(3, 0, 3), "BLOC: 1  LIGHT: 50%  STRETCH: 0%");
  EXPECT_EQ(InfoText(-1, 0, 3), "BLOC: 0  LIGHT: 0%  STRETCH: 0%");
  EXPECT_EQ(CaptionFor("/x/a.lev"), "Level Editor - /x/a.lev");
  EXPECT_FALSE(Status.ClipBoxVisible);
}

TEST_F(EditorTest, HeldKeysMoveTheTargetACellAFrameAndTheCursorGlidesAfter) {
  // Each frame a key is held moves the target one cell, so three frames take z from 50 to 53.
  Hold(VK_UP, 3);
  EXPECT_EQ(TargetCellAxis(2), 53);
  EXPECT_EQ(TargetCellAxis(0), 50);
  EXPECT_LT(EditorCamera.Z, TargetZ); // still gliding
  Settle();
  EXPECT_NEAR(EditorCamera.Z, TargetZ, 1);

  Hold(VK_RIGHT, 1); // a quarter turn: Up now walks along +x
  // 8192 is a quarter turn.
  EXPECT_EQ(TargetYaw, 8192);
  Hold(VK_UP, 2);
  EXPECT_EQ(TargetCellAxis(0), 52);
  Host.HoldKey(VK_CONTROL, true);
  Hold(VK_RIGHT, 1); // with Ctrl: a step to the right, no turn
  Host.HoldKey(VK_CONTROL, false);
  EXPECT_EQ(TargetYaw, 8192);
  EXPECT_EQ(TargetCellAxis(2), 52);
  Hold('H', 2);
  // 'H' raises the target one cell per frame: from 1 to 3 in two frames.
  EXPECT_EQ(TargetCellAxis(1), 3);
}

TEST_F(EditorTest, TheTargetStopsAtTheGridsEdgeAndTheCursorSnapsThere) {
  Hold(VK_UP, 80, 40);
  // The target stops at the middle of cell 99, 99 * 512 + 256. The cursor then snaps there instead
  // of gliding.
  EXPECT_EQ(TargetZ, 99 * 512 + 256);
  EXPECT_EQ(EditorCamera.Z, TargetZ);
  Hold('B', 4);
  EXPECT_EQ(TargetY, 256);
}

TEST_F(EditorTest, ZoomAndPitchKeysStopAtTheirLimits) {
  // Pitch is clamped to -8192 .. 8192 and zoom to 0 .. MaxZoom, however long a key is held.
  Hold(VK_PRIOR, 5);
  EXPECT_EQ(ViewPitchTarget, -8192);
  Hold(VK_NEXT, 9);
  EXPECT_EQ(ViewPitchTarget, 8192);
  Hold(VK_ADD, 3);
  EXPECT_EQ(ZoomTarget, 0);
  Hold(VK_SUBTRACT, 20);
  EXPECT_EQ(ZoomTarget, MaxZoom);
}

TEST_F(EditorTest, WithoutTheFocusTheKeysDoNothing) {
  // Focus is asked through FormOps.EditorFocused, so keys held while this is false move nothing.
  Focused = false;
  Hold(VK_UP, 3);
  Hold(VK_OEM_7, 1);
  EXPECT_EQ(TargetCellAxis(2), 50);
  EXPECT_EQ(CurrentObject, 0);
  Focused = true;
  Hold(VK_UP, 1);
  EXPECT_EQ(TargetCellAxis(2), 51);
}

TEST_F(EditorTest, TheObjectKeyCyclesThroughTheListBothWays) {
  ASSERT_GE(Lists.Objects.size(), 3u);
  const int32_t n = static_cast<int32_t>(Lists.Objects.size());
  Hold(VK_OEM_7, 1);
  EXPECT_EQ(Lists.ObjectItem, Lists.ObjectItem >= 0 ? Lists.ObjectItem : 0);
  const int32_t first = Lists.ObjectItem;
  Hold(VK_OEM_7, 1);
  EXPECT_EQ(Lists.ObjectItem, (first + 1) % n);
  EXPECT_EQ(Level.Blocs[CurrentObject].Name, Lists.Objects[Lists.ObjectItem]);
  Host.HoldKey(VK_SHIFT, true);
  // Two frames with Shift step back twice from first + 1, to first - 1, wrapping around the list.
  Hold(VK_OEM_7, 2);
  Host.HoldKey(VK_SHIFT, false);
  EXPECT_EQ(Lists.ObjectItem, (first - 1 + n) % n);
  Lists.ObjectItem = 0;
  CycleObject(true);
  EXPECT_EQ(Lists.ObjectItem, n - 1); // before the first comes the last
  CycleObject(false);
  EXPECT_EQ(Lists.ObjectItem, 0);
  // A name no object has leaves the object as it was.
  const int32_t object = CurrentObject;
  ObjectComboChange("no such object");
  EXPECT_EQ(CurrentObject, object);
}

TEST_F(EditorTest, UndoTakesBackThePressOfAKeyAndSaysWhatItWas) {
  CurrentObject = 2;
  // The key press opens the undo step; the held frame then paints the cell.
  EditorKeyDown(VK_SPACE);
  Hold(VK_SPACE, 1);
  EXPECT_EQ(GetCell(Level, 50, 1, 50), 2);
  EXPECT_EQ(UndoName(), "Put object");
  UndoEdit();
  EXPECT_EQ(GetCell(Level, 50, 1, 50), 0);
  EXPECT_EQ(RedoName(), "Put object");

  EditorKeyDown(VK_SPACE);
  Hold(VK_SPACE, 1);
  // 'P' takes an undo step of its own, so the next UndoEdit takes back only that step and the cell
  // stays 2.
  EditorKeyDown('P'); // a snapshot of the painted cell
  UndoEdit();
  EXPECT_EQ(GetCell(Level, 50, 1, 50), 2);
  EditorKeyDown(VK_UP); // moving takes none
  UndoEdit();           // the step before goes back too
  EXPECT_EQ(GetCell(Level, 50, 1, 50), 0);
  EXPECT_TRUE(RedoEdit());
  EXPECT_EQ(GetCell(Level, 50, 1, 50), 2);
}

TEST_F(EditorTest, SingleCellToolsKeepTheirLimits) {
  struct Case {
    void (*Tool)();
    bool Light;
    uint8_t From, To;
  } cases[] = {
      {BrightenCell, true, 253, 255}, {BrightenCell, true, 100, 102}, {DarkenCell, true, 1, 0},
      {DarkenCell, true, 100, 98},    {StretchDown, false, 96, 100},  {StretchDown, false, 0, 5},
      {StretchUp, false, 4, 0},       {StretchUp, false, 50, 45},
  };
  for (const Case& c : cases) {
    if (c.Light)
      SetLight(Level, 50, 1, 50, c.From);
    else
      SetStretch(Level, 50, 1, 50, c.From);
    c.Tool();
    EXPECT_EQ(c.Light ? GetLight(Level, 50, 1, 50) : GetStretch(Level, 50, 1, 50), c.To)
        << int(c.From);
  }
}

TEST_F(EditorTest, DeleteFreesTriggersAndEventsAndKeepsTheStretch) {
  // Triggers and events fill their tables from the last slot downward.
  PutClipSpot();
  PutClipSpot(); // a second one on the same cell changes nothing
  PutEvent();
  EXPECT_EQ(Level.ClipSpots[ClipSpotCount - 1].X, 50);
  EXPECT_EQ(Level.ClipSpots[ClipSpotCount - 2].X, FreeSlot);
  EXPECT_EQ(Level.Events[EventCount - 1].Z, 50);
  Run(1);
  EXPECT_TRUE(Status.ClipBoxVisible);
  EXPECT_TRUE(Status.EventBoxVisible);
  SetCell(Level, 50, 1, 50, 3);
  SetLight(Level, 50, 1, 50, 20);
  SetStretch(Level, 50, 1, 50, 40);
  // The cell and its light go back to 0 and 128, but the stretch is left as it was.
  DeleteCell();
  EXPECT_EQ(GetCell(Level, 50, 1, 50), 0);
  EXPECT_EQ(GetLight(Level, 50, 1, 50), 128);
  EXPECT_EQ(GetStretch(Level, 50, 1, 50), 40);
  EXPECT_EQ(Level.ClipSpots[ClipSpotCount - 1].X, FreeSlot);
  EXPECT_EQ(Level.Events[EventCount - 1].X, FreeSlot);
  Run(1);
  EXPECT_FALSE(Status.ClipBoxVisible);
}

TEST_F(EditorTest, StartAndExitTakeTheTargetCell) {
  Hold(VK_RIGHT, 1);
  Hold(VK_UP, 1); // the target has moved, the cursor still glides
  // The target has moved to x = 51 with yaw 8192, but the gliding cursor has not. Both points take
  // the target cell, and the start also takes the yaw.
  PutStartPoint();
  PutExitPoint();
  EXPECT_EQ(Level.StartX, 51);
  EXPECT_EQ(Level.StartAngle, 8192);
  EXPECT_EQ(Level.ExitX, 51);
  EXPECT_EQ(Level.ExitZ, 50);
}

TEST_F(EditorTest, ResizeKeepsTheHeightAndAViewWidthOfFours) {
  struct Case {
    int32_t W, H, Height, ViewWidth;
  } cases[] = {{640, 445, 445, 456}, {641, 300, 417, 456}, {643, 417, 417, 456},
               {644, 416, 417, 460}, {800, 600, 600, 616}, {100, 100, 417, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(ResizeEditor(c.W, c.H), c.Height) << c.W << "x" << c.H;
    EXPECT_EQ(Layout.LevelView.Width, c.ViewWidth);
    EXPECT_EQ(Layout.LevelView.Height, c.Height - 5);
    EXPECT_EQ(Layout.InfoBox.Left, c.W - 169);
    EXPECT_EQ(MainView.Width, c.ViewWidth);
  }
  ForceLowRes = true;
  ResizeEditor(800, 600);
  EXPECT_EQ(MainView.Width, 320);
  Run(1);
  // The 320-wide view is centred in the 616-wide panel, (616 - 320) / 2 = 148 in.
  EXPECT_EQ(Main.X, -(320 - 616) / 2); // centred on the view panel
}

TEST_F(EditorTest, FramesShowBothViewsWithTheCursorMarker) {
  Run(2);
  EXPECT_EQ(Main.Width, 456);
  // 456 is the view width at 640. 440 is the height 445 less 5.
  EXPECT_EQ(Main.Height, 440);
  EXPECT_EQ(Preview.Width, 164);
  EXPECT_EQ(Preview.Height, 158);
  // The select marker is white, and nothing else near the cursor is that light.
  int whites = 0;
  for (int32_t y = 100; y < 340; ++y)
    for (int32_t x = 100; x < 356; ++x) {
      const uint8_t i = Main.Index(x, y);
      // Palette holds red at i, green at 256 + i and blue at 512 + i.
      whites += Main.Palette[i] > 220 && Main.Palette[256 + i] > 220 && Main.Palette[512 + i] > 220;
    }
  EXPECT_GT(whites, 20);
  // A cube object fills the preview's middle.
  CurrentObject = 1;
  Run(1);
  EXPECT_NE(Preview.Index(82, 79), 0);
}

// A sentry near the cursor shows as its orange marker mesh; with none placed nothing is
// that colour.
TEST_F(EditorTest, SentriesShowInTheLevelView) {
  const auto orange = [this] {
    int n = 0;
    for (int32_t y = 0; y < Main.Height; ++y)
      for (int32_t x = 0; x < Main.Width; ++x) {
        const uint8_t i = Main.Index(x, y);
        const int r = Main.Palette[i], g = Main.Palette[256 + i], b = Main.Palette[512 + i];
        n += r > 200 && g > 80 && g < 180 && b < 80;
      }
    return n;
  };
  Run(2);
  EXPECT_EQ(orange(), 0);
  // A placed sentry must also be counted for the editor to draw it.
  Level.SentryCount = 1;
  PlaceSentry(0);
  Run(2);
  EXPECT_GT(orange(), 50);
}

TEST_F(EditorTest, TheEyeOrbitsTheCursor) {
  int32_t eye[3];
  // With the last argument 0 the eye sits 60 above the point passed in. With -8192 as the fifth
  // argument, the last argument, 512, goes straight up. With 0 there, the eye lies 512 back along
  // -z.
  EditorEye(1000, 2000, 3000, 0, 0, 0, eye);
  EXPECT_EQ(eye[0], 1000);
  EXPECT_EQ(eye[1], 2060);
  EXPECT_EQ(eye[2], 3000);
  EditorEye(1000, 2000, 3000, 0, -8192, 512, eye);
  EXPECT_EQ(eye[1], 2000 + 60 + 512);
  EXPECT_NEAR(eye[2], 3000, 1);
  EditorEye(1000, 2000, 3000, 0, 0, 512, eye);
  EXPECT_EQ(eye[2], 3000 - 512); // behind the cursor, against Up
}

TEST_F(EditorTest, OpenPutsTheCursorOnTheStartAndSaveAsWritesWhatIsShown) {
  const std::string level = ContentPath("LEVEL/LEVEL01.lev");
  ASSERT_TRUE(OpenLevelFile(level));
  EXPECT_EQ(LevelFileName, level);
  // Opening puts the target on the start cell with the start's angle, and copies the cells into
  // UndoWorld.
  EXPECT_EQ(CellOf(TargetX), Level.StartX);
  EXPECT_EQ(CellOf(EditorCamera.Y), Level.StartY);
  EXPECT_EQ(TargetYaw, Level.StartAngle);
  EXPECT_EQ(UndoWorld.Cells, Level.Cells);
  Run(1);
  EXPECT_EQ(Status.Caption, "Level Editor - " + level);

  CurrentObject = 2;
  PutObject();
  const std::string saved = Dir / "mine.lev";
  ASSERT_TRUE(SaveLevelFile(saved));
  // Saving under a new name makes it the level's file name.
  EXPECT_EQ(LevelFileName, saved);
  LevelFile back;
  ASSERT_TRUE(ParseLevelFile(saved, back));
  EXPECT_EQ(back.Cells, Level.Cells);
  EXPECT_EQ(back.StartX, Level.StartX);
  EXPECT_EQ(back.Bank, "STANDARD.BNK");
}

TEST_F(EditorTest, FailedOpenAndSaveAreReportedAndChangeNothing) {
  const std::string bad = Dir / "bad.lev";
  WriteTextFile(bad, "not a level");
  const std::vector<uint16_t> cells = Level.Cells;
  EXPECT_FALSE(OpenLevelFile(bad));
  EXPECT_FALSE(OpenLevelFile(Dir / "missing.lev"));
  // Each failed open reports one message, and the level and its file name stay as they were.
  EXPECT_EQ(Host.Messages.size(), 2u);
  EXPECT_EQ(Level.Cells, cells);
  EXPECT_TRUE(LevelFileName.empty());

  // A folder that is a file cannot be written into, whoever runs the test.
  WriteTextFile(Dir / "plain", "");
  // Saving fails because "plain" is a file, so the path can't be created; it adds a third message.
  EXPECT_FALSE(SaveLevelFile(Dir / "plain/level.lev"));
  EXPECT_EQ(Host.Messages.size(), 3u);
  EXPECT_TRUE(LevelFileName.empty());
}

TEST_F(EditorTest, DialogsStartInTheLevelFolder) {
  EXPECT_EQ(LevelFolder(), ContentPath("Level"));
}

TEST(EditorPictures, EveryButtonHasADrawing) {
  for (int i = 0; i < ButtonPictureCount; ++i) {
    const ButtonPictureStuff p = DrawButtonPicture(static_cast<ButtonPicture>(i));
    const auto lit = std::count_if(p.Pixels.begin(), p.Pixels.end(), [](uint8_t v) { return v; });
    EXPECT_GT(lit, 8) << i;
    // Each picture is 24 x 24. More than 8 pixels and fewer than half of 576 must be lit.
    EXPECT_LT(lit, 24 * 24 / 2) << i;
  }
}

} // namespace

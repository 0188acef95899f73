// The editing tools, the level properties, undo and redo, the checks and the test-play
// copy, headless with prompts answered by the test.
#include <deque>
#include <filesystem>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "media/files.h"
#include "media/input.h"

#include "editor_fixture.h"

namespace {

// The editor with its prompts answered from a queue: a string is typed, nothing cancels.
class ToolsTest : public EditorTest {
protected:
  void SetUp() override {
    EditorTest::SetUp();
    PromptOps = EditorPromptOps{};
    PromptOps.Ask = [this](const std::string& title, const std::string& text,
                           const std::string& defaultText) -> std::optional<std::string> {
      Asked.push_back(title + " | " + text + " | " + defaultText);
      EXPECT_TRUE(InputSuspended || title.find("Level ") == 0) << title;
      if (Answers.empty()) return std::nullopt;
      std::optional<std::string> a = Answers.front();
      Answers.pop_front();
      return a;
    };
  }
  void TearDown() override {
    PromptOps = EditorPromptOps{};
    UndoByteLimit = size_t(96) << 20;
    EditorTest::TearDown();
  }
  void Answer(std::initializer_list<std::optional<std::string>> answers) {
    Answers.assign(answers.begin(), answers.end());
  }
  void Points(CellPoint a, CellPoint b) { PointA = a, PointB = b; }
  // Cells of the grid holding object, as (x, y, z) triples in array order.
  std::vector<std::array<int32_t, 3>> CellsHolding(uint16_t object) {
    std::vector<std::array<int32_t, 3>> found;
    for (int32_t z = 0; z < Level.SizeZ; ++z)
      for (int32_t y = 0; y < Level.SizeY; ++y)
        for (int32_t x = 0; x < Level.SizeX; ++x)
          if (GetCell(Level, x, y, z) == object) found.push_back({x, y, z});
    return found;
  }
  std::deque<std::optional<std::string>> Answers;
  std::vector<std::string> Asked;
};

using Cells = std::vector<std::array<int32_t, 3>>;

TEST_F(ToolsTest, LinesStepAlongTheAxisOfTheLargestDifference) {
  CurrentObject = 7;
  Points({0, 0, 0}, {4, 2, 0});
  DrawLine(false);
  EXPECT_EQ(CellsHolding(7), (Cells{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 2, 0}}));
  DrawLine(true);
  EXPECT_TRUE(CellsHolding(7).empty());

  Points({3, 3, 3}, {3, 3, 3});
  DrawLine(false);
  EXPECT_TRUE(CellsHolding(7).empty()); // A = B draws nothing

  // Equal differences in x and y: y drives, stepping down from A.
  Points({2, 4, 1}, {0, 2, 1});
  DrawLine(false);
  EXPECT_EQ(CellsHolding(7), (Cells{{0, 2, 1}, {1, 3, 1}, {2, 4, 1}}));
}

TEST_F(ToolsTest, CubesFillTheBoxAndHollowCubesItsBoundary) {
  CurrentObject = 7;
  Points({5, 1, 5}, {3, 1, 3}); // corners in any order
  FillCube(false);
  EXPECT_EQ(CellsHolding(7).size(), 9u);
  FillCube(true);
  EXPECT_TRUE(CellsHolding(7).empty());

  Points({10, 10, 10}, {12, 12, 12});
  FillHollowCube(false);
  EXPECT_EQ(CellsHolding(7).size(), 26u);
  EXPECT_EQ(GetCell(Level, 11, 11, 11), 0);
  FillHollowCube(true);
  EXPECT_TRUE(CellsHolding(7).empty());

  // An unset point only makes the box reach out of the grid.
  Points({}, {1, 2, 1});
  FillCube(false);
  EXPECT_EQ(CellsHolding(7).size(), 12u); // x from -666 to 1, y 0 to 2, z 0 to 1
}

TEST_F(ToolsTest, PlanesFillTheLayerThroughThePositionCell) {
  CurrentObject = 7;
  PlaceCursor(3, 4, 5);
  FillPlane(0, false);
  EXPECT_EQ(CellsHolding(7).size(), 100u * 100u);
  EXPECT_EQ(GetCell(Level, 3, 99, 0), 7);
  FillPlane(0, true);
  FillPlane(1, false);
  EXPECT_EQ(GetCell(Level, 99, 4, 0), 7);
  EXPECT_EQ(GetCell(Level, 3, 0, 0), 0); // cleared with the X plane
  EXPECT_EQ(GetCell(Level, 4, 0, 0), 1);
  FillPlane(2, false);
  EXPECT_EQ(GetCell(Level, 0, 0, 5), 7);
  EXPECT_EQ(GetLight(Level, 0, 0, 5), 128); // only objects change
}

TEST_F(ToolsTest, AreaToolsAskForANumberAndClampEachCell) {
  Points({1, 1, 1}, {2, 1, 1});
  SetLight(Level, 1, 1, 1, 10);
  FinishEdit();
  UndoEdit(); // the light set here is a step of its own, taken back and made again
  RedoEdit();
  Answer({"abc", " -300 "});
  EXPECT_TRUE(RunCommand(*FindCommand("DarkerareafromAtoB1"), [] { EXPECT_TRUE(DarkerArea()); }));
  EXPECT_EQ(Host.Messages, std::vector<std::string>{"You must enter a number."});
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(Asked[0], "Darker/Lighter area | Please enter the light additive factor (-255 to "
                      "+255) | ");
  EXPECT_EQ(GetLight(Level, 1, 1, 1), 0);
  EXPECT_EQ(GetLight(Level, 2, 1, 1), 0);
  EXPECT_FALSE(InputSuspended);
  EXPECT_TRUE(UndoEdit());
  EXPECT_EQ(GetLight(Level, 1, 1, 1), 10);

  Answer({"70"});
  EXPECT_TRUE(RaiseArea());
  Answer({"70"});
  EXPECT_TRUE(RaiseArea());
  EXPECT_EQ(GetStretch(Level, 2, 1, 1), 100);

  // An empty answer, a cancel and digits that are no integer end the command unchanged.
  Host.Messages.clear();
  for (const char* bad : {"", "-", "1-2", "99999999999"}) {
    Answer({bad});
    EXPECT_FALSE(RaiseArea()) << bad;
  }
  Answer({});
  EXPECT_FALSE(DarkerArea());
  EXPECT_EQ(Host.Messages.size(), 3u); // "-", "1-2" and the too large one
  EXPECT_EQ(GetStretch(Level, 2, 1, 1), 100);
}

TEST_F(ToolsTest, CopyCutAndPaste) {
  const std::vector<uint16_t> cells = Level.Cells;
  PasteBox(); // before any copy: only a snapshot
  EXPECT_EQ(Level.Cells, cells);

  SetCell(Level, 1, 1, 1, 7);
  SetLight(Level, 1, 1, 1, 20);
  Points({2, 2, 2}, {1, 1, 1});
  RunCommand("Copy1");
  EXPECT_TRUE(ClipboardValid);
  PlaceCursor(10, 5, 10);
  RunCommand("Paste1"); // the low corner lands on the target
  EXPECT_EQ(GetCell(Level, 10, 5, 10), 7);
  EXPECT_EQ(GetLight(Level, 10, 5, 10), 20);

  RunCommand("Cut1");
  EXPECT_EQ(GetCell(Level, 1, 1, 1), 0);
  EXPECT_EQ(GetLight(Level, 1, 1, 1), 20); // only objects are cleared
  EXPECT_TRUE(UndoEdit());
  EXPECT_EQ(GetCell(Level, 1, 1, 1), 7);
}

TEST_F(ToolsTest, CountAndNextFindTheCurrentObject) {
  CurrentObject = 0;
  EXPECT_EQ(CountObject(), 100 * 99 * 100); // the empty cells inside the level
  CurrentObject = 7;
  EXPECT_EQ(CountObject(), 0);
  NextObject(); // none: cell (0, 0, 0)
  EXPECT_EQ(TargetX, 256);
  EXPECT_EQ(TargetY, 256);

  SetCell(Level, 2, 3, 4, 7);
  SetCell(Level, 5, 1, 1, 7);
  EXPECT_EQ(CountObject(), 2);
  PlaceCursor(0, 0, 0);
  NextObject();
  EXPECT_EQ(CellOf(TargetX), 2);
  PlaceCursor(2, 3, 4);
  NextObject();
  EXPECT_EQ(CellOf(TargetX), 5);
  PlaceCursor(5, 1, 1); // the last: round to the first
  NextObject();
  EXPECT_EQ(CellOf(TargetX), 2);
  EXPECT_EQ(CellOf(TargetZ), 4);
  EXPECT_EQ(CellOf(EditorCamera.X), 5); // only the target moves
}

TEST_F(ToolsTest, GotoCoordinatesClampsAndACancelDropsIt) {
  PlaceCursor(7, 8, 9);
  Answer({"-4", "500", "12"});
  EXPECT_TRUE(GotoCoordinates());
  EXPECT_EQ(Asked[0], "Goto coordinates | Please enter the X Coordinate (in cells) | 7");
  EXPECT_EQ(Asked[2], "Goto coordinates | Please enter the Z Coordinate (in cells) | 9");
  EXPECT_EQ(CellOf(TargetX), 0);
  EXPECT_EQ(CellOf(TargetY), 100); // the size; the frame's clamp takes it onto the last cell
  EXPECT_EQ(EditorCamera.Z, TargetZ);
  Run(1);
  EXPECT_EQ(CellOf(TargetY), 99);

  Answer({"3", std::nullopt});
  EXPECT_FALSE(GotoCoordinates());
  EXPECT_EQ(CellOf(TargetX), 0);

  Level.StartX = 4, Level.ExitX = 6;
  GotoStart();
  EXPECT_EQ(CellOf(EditorCamera.X), 4);
  GotoExit();
  EXPECT_EQ(CellOf(TargetX), 6);
}

TEST_F(ToolsTest, NewAsksThreeDimensions) {
  SetCell(Level, 3, 3, 3, 7);
  Answer({"0", "0", "0"});
  ASSERT_TRUE(NewLevel());
  EXPECT_EQ(Level.SizeX * Level.SizeY * Level.SizeZ, 1);
  EXPECT_EQ(GetCell(Level, 0, 0, 0), 1);
  EXPECT_EQ(Level.StartY, 1); // outside the grid
  EXPECT_EQ(Level.ExitX, 0);
  EXPECT_EQ(Level.ExitY, 1);
  EXPECT_EQ(UndoWorld.Cells.size(), 1u);
  // The level's own size is offered.
  EXPECT_EQ(Asked[1],
            "Level dimensions | Please enter the Height (Y) in cells of the new map | 100");

  Answer({"10", "5", "10"});
  ASSERT_TRUE(NewLevel());
  EXPECT_EQ(Level.StartX, 5);
  EXPECT_EQ(Level.ExitX, -5);
  EXPECT_EQ(Level.ExitZ, -5);
  EXPECT_EQ(CellOf(TargetX), 5);
  EXPECT_EQ(TargetY, 768);
  EXPECT_EQ(PointA.X, FreeSlot);
  EXPECT_FALSE(LevelModified());
  EXPECT_FALSE(UndoEdit()); // nothing to undo into

  // A cancel, or a size no grid can have, leaves the level as it was.
  SetCell(Level, 1, 1, 1, 7);
  Answer({"20", std::nullopt});
  EXPECT_FALSE(NewLevel());
  Answer({"5000", "5000", "5000"});
  EXPECT_FALSE(NewLevel());
  EXPECT_EQ(Host.Messages.size(), 1u);
  EXPECT_EQ(Level.SizeX, 10);
  EXPECT_EQ(GetCell(Level, 1, 1, 1), 7);
}

TEST_F(ToolsTest, DescriptionAuthorSentriesAndSeed) {
  Level.Description = "old";
  Answer({std::string(300, 'd')});
  AskDescription();
  EXPECT_EQ(Level.Description, std::string(255, 'd'));
  EXPECT_EQ(Asked[0], "Level description | Please enter a short level description | old");
  Answer({});
  AskDescription(); // a cancel keeps the text
  EXPECT_EQ(Level.Description.size(), 255u);
  Answer({"Me"});
  AskAuthor();
  EXPECT_EQ(Level.Author, "Me");

  Answer({"x", "300"});
  AskSentryCount();
  EXPECT_EQ(Host.Messages, std::vector<std::string>{"You must enter a positive number."});
  EXPECT_EQ(Level.SentryCount, 255);
  EXPECT_EQ(Lists.Sentries.size(), 255u);
  Answer({"2"});
  AskSentryCount();
  EXPECT_EQ(Lists.Sentries, (std::vector<std::string>{"NME #1", "NME #2"}));

  Answer({"40000"}); // the range in the text is not held to
  AskRandomSeed();
  EXPECT_EQ(Level.RandomSeed, 40000);
  Answer({""});
  AskRandomSeed();
  EXPECT_EQ(Level.RandomSeed, 40000);

  PlaceCursor(4, 2, 6);
  TargetYaw = 8192;
  PlaceSentry(1);
  EXPECT_EQ(Level.Sentries[2].CellX, 4);
  EXPECT_EQ(Level.Sentries[2].Z, 6 * 512 + 256);
  EXPECT_EQ(Level.Sentries[2].Yaw, -8192);
  EXPECT_TRUE(UndoEdit());
  EXPECT_NE(Level.Sentries[2].CellX, 4);
}

TEST_F(ToolsTest, FogColourFromTheDialogAndSkyChoicesAreUndone) {
  PromptOps.ChooseColour = [](uint8_t& r, uint8_t& g, uint8_t& b) {
    r = 255, g = 0, b = 0;
    return true;
  };
  ASSERT_TRUE(AskFogColour());
  EXPECT_EQ(Level.FogRed, 255);
  EXPECT_EQ(Level.FogGreen, 0);
  EXPECT_EQ(Level.FogBlue, 0);
  EXPECT_EQ(PreviewView.ShadeTable, MainView.ShadeTable);
  PromptOps.ChooseColour = [](uint8_t&, uint8_t&, uint8_t&) { return false; };
  EXPECT_FALSE(AskFogColour());
  EXPECT_EQ(Level.FogRed, 255);
  EXPECT_TRUE(UndoEdit());
  EXPECT_EQ(Level.FogRed, 0);

  ASSERT_GT(Lists.Skies.size(), 1u);
  const std::string item = Lists.Skies.back();
  const int n = std::stoi(item);
  RunCommand(*FindCommand("SkyMenu"), [&] { ChooseSky(item); });
  EXPECT_EQ(Level.Sky, n);
  EXPECT_TRUE(UndoEdit());
  EXPECT_EQ(Level.Sky, 0);
  EXPECT_TRUE(RedoEdit());
  EXPECT_EQ(Level.Sky, n);
}

TEST_F(ToolsTest, UndoAndRedoEveryKindOfEditOneKeyPressAStep) {
  CurrentObject = 2;
  // A held Space while moving paints a trail: one press, one step.
  EditorKeyDown(VK_SPACE);
  Host.HoldKey(VK_SPACE, true);
  Hold(VK_UP, 5);
  Settle();
  Host.HoldKey(VK_SPACE, false);
  Run(1);
  const size_t painted = CellsHolding(2).size();
  EXPECT_GE(painted, 4u);

  EditorKeyDown('D');
  Hold('D', 1); // the start on the target
  EditorKeyDown('S');
  Hold('S', 1); // a clip trigger
  EditorKeyDown('I');
  Hold('I', 1); // an event
  int32_t t[3];
  TargetCell(t);
  EXPECT_EQ(Level.StartZ, t[2]);
  EXPECT_EQ(Level.Events[EventCount - 1].Z, t[2]);
  EXPECT_TRUE(LevelModified());

  EXPECT_TRUE(UndoEdit()); // the event
  EXPECT_EQ(Level.Events[EventCount - 1].X, FreeSlot);
  EXPECT_EQ(Level.ClipSpots[ClipSpotCount - 1].Z, t[2]);
  EXPECT_TRUE(UndoEdit()); // the trigger
  EXPECT_EQ(Level.ClipSpots[ClipSpotCount - 1].X, FreeSlot);
  EXPECT_TRUE(UndoEdit()); // the start
  EXPECT_EQ(Level.StartZ, 50);
  EXPECT_TRUE(UndoEdit()); // the whole trail
  EXPECT_TRUE(CellsHolding(2).empty());
  EXPECT_FALSE(UndoEdit());
  EXPECT_FALSE(LevelModified());

  EXPECT_TRUE(RedoEdit());
  EXPECT_EQ(CellsHolding(2).size(), painted);
  EXPECT_TRUE(RedoEdit());
  EXPECT_EQ(Level.StartZ, t[2]);
  // A new edit ends what could be redone.
  BeginEdit("Paint");
  SetCell(Level, 0, 5, 0, 3);
  EndEdit();
  EXPECT_FALSE(RedoEdit());
  EXPECT_EQ(RedoSteps(), 0u);
  EXPECT_EQ(UndoSteps(), 3u);
}

TEST_F(ToolsTest, TheHistoryKeepsWithinItsMemoryTheOldestStepsGoingFirst) {
  UndoByteLimit = 64 * 1024;
  CurrentObject = 2;
  for (int z = 0; z < 20; ++z) {
    PlaceCursor(0, 1, z);
    RunCommand("Z1"); // 10000 cells a step: each holds about 120 KB
  }
  EXPECT_EQ(UndoSteps(), 1u);
  EXPECT_TRUE(UndoEdit());
  EXPECT_EQ(GetCell(Level, 5, 5, 19), 0);
  EXPECT_EQ(GetCell(Level, 5, 5, 18), 2); // older steps are gone
  EXPECT_FALSE(UndoEdit());

  UndoByteLimit = size_t(96) << 20;
  for (int i = 0; i < 200; ++i) {
    BeginEdit("Paint");
    SetCell(Level, i % 100, 3, 0, 5);
    EndEdit();
  }
  EXPECT_GE(UndoSteps(), 100u);
  EXPECT_LT(UndoBytes(), size_t(1) << 20);
}

TEST_F(ToolsTest, ModifiedUntilSavedAndTheCaptionSaysSo) {
  EXPECT_FALSE(LevelModified());
  Run(1);
  EXPECT_EQ(Status.Caption, "Level Editor");
  EditorKeyDown('E');
  Hold('E', 1);
  Run(1);
  EXPECT_EQ(Status.Caption, "*Level Editor");
  const std::string file = Dir / "mine.lev";
  ASSERT_TRUE(SaveLevelFile(file));
  EXPECT_FALSE(std::filesystem::exists(file + ".bak")); // nothing was there before
  Run(1);
  EXPECT_EQ(Status.Caption, "Level Editor - " + file);
  UndoEdit();
  EXPECT_TRUE(LevelModified());
  RedoEdit();
  EXPECT_FALSE(LevelModified());
  ASSERT_TRUE(SaveLevelFile(file));
  EXPECT_FALSE(std::filesystem::exists(file + ".bak")); // the same bytes: nothing written
  RunCommand("Darken");
  ASSERT_TRUE(SaveLevelFile(file));
  EXPECT_TRUE(std::filesystem::exists(file + ".bak"));
}

TEST_F(ToolsTest, ALetterWithCtrlIsTheMenusNotAnEditingKey) {
  Host.HoldKey(VK_CONTROL, true);
  EditorKeyDown('X');
  Hold('X', 2);
  Host.HoldKey(VK_CONTROL, false);
  EXPECT_EQ(Level.ExitX, -50);
  EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(ToolsTest, ChecksListWhatWouldSpoilTheLevel) {
  std::vector<std::string> problems = CheckLevel();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "The exit is not on the grid: put it with X.");

  Level.ExitX = 3, Level.ExitZ = 3;
  SetCell(Level, Level.StartX, Level.StartY, Level.StartZ, 1);
  int32_t door = -1;
  for (int32_t i = 0; i < BlocCount && door < 0; ++i)
    if (Level.Blocs[i].Door) door = i;
  ASSERT_GE(door, 0);
  SetCell(Level, 7, 1, 7, static_cast<uint16_t>(door));
  Level.Events[0] = {200, 4, 1, 4};
  Level.ClipSpots[0] = {5, 1, 5, 64};
  problems = CheckLevel();
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_NE(problems[0].find("inside a solid cell"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("has no lever, ingot or sensor"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("names behaviour 200"), std::string::npos) << problems[2];
  EXPECT_NE(problems[3].find("names clip 64"), std::string::npos) << problems[3];

  // The door's lever anywhere in the level opens it.
  for (int32_t i = 0; i < BlocCount; ++i)
    if (Level.Blocs[i].Lever && Level.Blocs[i].LeverDoor == door) {
      SetCell(Level, 8, 1, 8, static_cast<uint16_t>(i));
      EXPECT_EQ(CheckLevel().size(), 3u);
      break;
    }
}

TEST_F(ToolsTest, TheTestPlayCopyStartsAtTheCursor) {
  PlaceCursor(12, 3, 14);
  TargetYaw = 16384;
  const std::string copy = Dir / "play.lev";
  ASSERT_TRUE(WriteTestPlayCopy(copy));
  LevelFile back;
  ASSERT_TRUE(ParseLevelFile(copy, back));
  EXPECT_EQ(back.StartX, 12);
  EXPECT_EQ(back.StartY, 3);
  EXPECT_EQ(back.StartAngle, 16384);
  EXPECT_EQ(Level.StartX, 50); // the level itself keeps its start
  EXPECT_FALSE(WriteTestPlayCopy(Dir / "missing/play.lev"));

  EXPECT_EQ(GameProgramFor("/opt/bin/vorlin-editor-soft"), "/opt/bin/vorlin-soft");
  EXPECT_EQ(GameProgramFor("/opt/bin/vorlin-editor-gl"), "/opt/bin/vorlin-gl");
}

} // namespace

// The level as built and the world the view animates: what is saved, undone, made new,
// pasted and checked is the level as built, whatever the scripts move in the view.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "media/content_path.h"

#include "editor_fixture.h"

namespace {

// A 10 x 4 x 10 level with a lift: an event at (5, 1, 5) whose script moves its block up and
// down, and a clip trigger beside it.
class DocumentTest : public EditorTest {
protected:
  void SetUp() override {
    EditorTest::SetUp();
    LevelFile f;
    f.Bank = "STANDARD.BNK";
    f.SizeX = 10, f.SizeY = 4, f.SizeZ = 10;
    f.StartX = 2, f.StartY = 1, f.StartZ = 2;
    f.ExitX = 8, f.ExitY = 1, f.ExitZ = 8;
    f.Cells.assign(400, 0);
    f.Light.assign(400, 128);
    f.Stretch.assign(400, 0);
    for (int i = 0; i < 100; ++i) f.Cells[(i % 10) + 10 * 4 * (i / 10)] = 1;
    f.Cells[Index(5, 1, 5)] = 1;
    for (ClipSpotStuff& s : f.ClipSpots) s.X = FreeSlot;
    for (EventStuff& e : f.Events) e.X = FreeSlot;
    f.Events[0].X = 5, f.Events[0].Y = 1, f.Events[0].Z = 5, f.Events[0].Behaviour = 0;
    f.ClipSpots[0] = {6, 1, 5, 0};
    f.Description = "Lift";
    f.Author = "Tests";
    f.FogRed = 40;
    Bytes = SerializeLevelFile(f);
    std::filesystem::create_directories(Dir / "levels");
    WriteBytes(File, Bytes);
    WriteTextFile(Dir / "levels/LIFT.scp", "[Behaviour 0]\nName=Lift\n0=MOVETO (0,1,0),200\n"
                                           "1=DELAY 100\n2=MOVETO (0,-1,0),200\n3=GOTO 0\n");
    ASSERT_TRUE(OpenLevelFile(File));
  }
  static int Index(int x, int y, int z) { return x + 10 * (y + 4 * z); }

  std::string File = Dir / "levels/LIFT.lev";
  std::vector<uint8_t> Bytes;
};

TEST_F(DocumentTest, TheViewAnimatesButWhatIsSavedAndUndoneIsTheLevelAsBuilt) {
  bool moved = false;
  for (int i = 0; i < 200; ++i) {
    Run(1);
    moved = moved || ViewWorld.Cells[Index(5, 1, 5)] != 1 || ViewWorld.MoverLast >= 0;
    ASSERT_FALSE(LevelModified()) << "frame " << i;
  }
  EXPECT_TRUE(moved) << "the lift should run in the view";
  EXPECT_EQ(Status.Caption, "Level Editor - " + File);
  EXPECT_FALSE(UndoEdit());
  EXPECT_EQ(Level.Cells[Index(5, 1, 5)], 1);
  ASSERT_TRUE(SaveLevelFile(File));
  EXPECT_EQ(ReadBytes(File), Bytes);
  EXPECT_FALSE(std::filesystem::exists(File + ".bak")); // nothing changed: nothing written

  // An edit reaches the view's world at once, and undoing it too.
  CurrentObject = 5;
  PlaceCursor(1, 1, 1);
  ASSERT_TRUE(RunCommand("PutObject"));
  EXPECT_EQ(ViewWorld.Cells[Index(1, 1, 1)], 5);
  EXPECT_EQ(UndoName(), "Put object");
  ASSERT_TRUE(UndoEdit());
  EXPECT_EQ(ViewWorld.Cells[Index(1, 1, 1)], 0);
  ASSERT_TRUE(SaveLevelFile(File));
  EXPECT_EQ(ReadBytes(File), Bytes);

  // Stopped, the view is the level as built and nothing moves.
  SetAnimateLevel(false);
  Run(50);
  EXPECT_EQ(ViewWorld.Cells, Level.Cells);
  EXPECT_EQ(ViewWorld.MoverLast, -1);
}

TEST_F(DocumentTest, SaveAsAddsTheExtensionWritesTheScriptBesideAndKeepsThreeVersions) {
  struct Case {
    const char* Typed;
    const char* Level;
    const char* Script;
  } cases[] = {
      {"COPY", "COPY.lev", "COPY.scp"},
      {"other.lev", "other.lev", "other.scp"},
      {"dotted.name", "dotted.name", "dotted.nscp"}, // the game's rule: the last three go
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SaveLevelFile(Dir / c.Typed)) << c.Typed;
    EXPECT_EQ(LevelFileName, Dir / c.Level);
    EXPECT_EQ(ReadBytes(Dir / c.Level), Bytes) << c.Typed;
    EXPECT_EQ(ReadBytes(Dir / c.Script), ReadBytes(Dir / "levels/LIFT.scp")) << c.Typed;
  }

  // Each save keeps the version before; the fourth one back is gone.
  std::vector<std::vector<uint8_t>> versions{ReadBytes(Dir / "other.lev")};
  ASSERT_TRUE(SaveLevelFile(Dir / "other.lev"));
  EXPECT_FALSE(std::filesystem::exists(Dir / "other.lev.bak")); // the same bytes
  for (int light = 0; light < 4; ++light) {
    PlaceCursor(3, 1, 3);
    RunCommand("Brighten");
    ASSERT_TRUE(SaveLevelFile(Dir / "other.lev"));
    versions.push_back(ReadBytes(Dir / "other.lev"));
  }
  EXPECT_EQ(ReadBytes(Dir / "other.lev.bak"), versions[3]);
  EXPECT_EQ(ReadBytes(Dir / "other.lev.bak2"), versions[2]);
  EXPECT_EQ(ReadBytes(Dir / "other.lev.bak3"), versions[1]);
  EXPECT_FALSE(std::filesystem::exists(Dir / "other.lev.bak4"));
}

TEST_F(DocumentTest, PasteKeepsTheCopiedBoxAfterNewAndOpen) {
  PointA = {4, 0, 4}, PointB = {6, 1, 6};
  ASSERT_TRUE(RunCommand("Copy1"));
  struct Case {
    const char* What;
    int32_t Size[3];    // a new level of this size; 0: the lift level opened again
    int32_t Cursor[3];  // where the paste goes
    int32_t Inside[3];  // a pasted cell that must hold the lift's block
    int32_t Outside[3]; // a cell past the box that keeps what it had
  } cases[] = {
      {"smaller", {3, 3, 3}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
      {"smaller, clipped", {3, 3, 3}, {2, 1, 2}, {2, 1, 2}, {0, 2, 0}}, // the floor's corner
      {"larger", {30, 5, 30}, {20, 2, 20}, {21, 3, 21}, {23, 2, 20}},
      {"opened", {0, 0, 0}, {0, 1, 0}, {1, 2, 1}, {3, 1, 0}},
  };
  auto answer = std::make_shared<std::vector<std::string>>();
  PromptOps.Ask = [answer](const std::string&, const std::string&,
                           const std::string&) -> std::optional<std::string> {
    if (answer->empty()) return std::nullopt;
    std::string a = answer->front();
    answer->erase(answer->begin());
    return a;
  };
  for (const Case& c : cases) {
    if (c.Size[0]) {
      *answer = {std::to_string(c.Size[0]), std::to_string(c.Size[1]), std::to_string(c.Size[2])};
      ASSERT_TRUE(NewLevel()) << c.What;
    } else {
      ASSERT_TRUE(OpenLevelFile(File));
    }
    const uint16_t outside = GetCell(Level, c.Outside[0], c.Outside[1], c.Outside[2]);
    const std::vector<uint8_t> light = Level.Light;
    PlaceCursor(c.Cursor[0], c.Cursor[1], c.Cursor[2]);
    ASSERT_TRUE(RunCommand("Paste1")) << c.What;
    EXPECT_EQ(GetCell(Level, c.Inside[0], c.Inside[1], c.Inside[2]), 1) << c.What;
    EXPECT_EQ(GetCell(Level, c.Outside[0], c.Outside[1], c.Outside[2]), outside) << c.What;
    EXPECT_EQ(Level.Light, light) << c.What; // no light written anywhere else
    EXPECT_EQ(UndoName(), "Paste") << c.What;
  }
}

TEST_F(DocumentTest, NewStartsACleanLevelAndKeepsTheClipboard) {
  ASSERT_TRUE(OpenLevelFile(ContentPath("LEVEL/LEVEL09.lev")));
  ASSERT_GT(Level.SentryCount, 0);
  PointA = {0, 0, 0}, PointB = {1, 1, 1};
  RunCommand("Copy1");
  Run(100); // the scripts move things in the view meanwhile
  PromptOps.Ask = [n = 0](const std::string&, const std::string&,
                          const std::string&) mutable -> std::optional<std::string> {
    return std::to_string(8 + n++);
  };
  ASSERT_TRUE(NewLevel());
  EXPECT_EQ(Level.SentryCount, 0);
  EXPECT_TRUE(Lists.Sentries.empty());
  for (const EventStuff& e : Level.Events) EXPECT_LT(e.X, 0);
  for (const ClipSpotStuff& s : Level.ClipSpots) EXPECT_LT(s.X, 0);
  EXPECT_EQ(Level.MoverLast, -1);
  EXPECT_EQ(ViewWorld.MoverLast, -1);
  EXPECT_EQ(Level.HoleLast, -1);
  EXPECT_EQ(Level.Description, "");
  EXPECT_EQ(Level.Author, "");
  EXPECT_EQ(Level.Sky, 0);
  EXPECT_EQ(Level.FogRed + Level.FogGreen + Level.FogBlue, 0);
  EXPECT_EQ(ViewWorld.Cells, Level.Cells);
  EXPECT_TRUE(ClipboardValid);
  EXPECT_FALSE(LevelModified());
}

TEST_F(DocumentTest, BoxToolsWithAPointUnsetDoNothingAndSayWhy) {
  const std::vector<uint16_t> cells = Level.Cells;
  PointA = CellPoint{};
  PointB = {5, 0, 5};
  for (const char* item : {"CubefromAtoB1", "CubefromAtoB2", "HollowCubefromAtoB1", "LinefromAtoB2",
                           "DarkerareafromAtoB1", "Copy1", "Cut1"}) {
    EXPECT_FALSE(RunCommand(item)) << item;
    EXPECT_NE(StatusLine.find("set point A first"), std::string::npos) << item;
  }
  EXPECT_EQ(StatusLine, "Cut: set point A first (Ctrl+1).");
  EXPECT_EQ(Level.Cells, cells);
  EXPECT_EQ(UndoSteps(), 0u);
  EXPECT_FALSE(ClipboardValid);
}

TEST_F(DocumentTest, TheBoxesFollowTheTriggerUnderTheCursorAndTestPlayChecksItsStart) {
  // Two triggers side by side with different clips: moving straight from one to the other
  // shows the second one's clip.
  Level.ClipSpots[1] = {7, 1, 5, 1};
  Lists.Clips = {"first", "second"};
  Level.Clips[0].Name = "first";
  Level.Clips[1].Name = "second";
  PlaceCursor(6, 1, 5);
  Run(1);
  EXPECT_EQ(Status.ClipItem, 0);
  PlaceCursor(7, 1, 5);
  Run(1);
  EXPECT_TRUE(Status.ClipBoxVisible);
  EXPECT_EQ(Status.ClipItem, 1);

  // Test play starts the hero at the cursor: that cell is checked, not the level's start.
  const int32_t inFloor[3] = {3, 0, 3};
  const std::vector<std::string> problems = CheckLevel(inFloor);
  EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
    return p.find("The cursor, where the hero starts, (3, 0, 3) is inside a solid") == 0;
  }));
  EXPECT_TRUE(CheckLevel().empty()); // the level's own start is fine

  // An event put into a slot used before starts its behaviour from the first line.
  Level.Events[EventCount - 1].Pc = 3;
  Level.Events[EventCount - 1].StepTick = 999;
  PlaceCursor(1, 1, 8);
  ASSERT_TRUE(RunCommand("PutEvent"));
  EXPECT_EQ(Level.Events[EventCount - 1].X, 1);
  EXPECT_EQ(Level.Events[EventCount - 1].Pc, 0);
  EXPECT_EQ(Level.Events[EventCount - 1].StepTick, 0);
}

} // namespace

namespace {

// Each shipped level, as a builder meets it: opened, left a minute while its scripts run,
// saved; then edited every way, undone back to the start and saved again.
class ShippedLevelTest : public EditorTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevelTest, SavesAsOpenedAfterAMinuteAndAfterEditsUndone) {
  char name[32];
  std::snprintf(name, sizeof name, "LEVEL/LEVEL%02d.lev", GetParam());
  const std::string file = ContentPath(name);
  const std::vector<uint8_t> bytes = ReadBytes(file);
  ASSERT_TRUE(OpenLevelFile(file));
  Run(600, 100);
  EXPECT_FALSE(LevelModified());
  const std::string copy = Dir / "copy.lev";
  ASSERT_TRUE(SaveLevelFile(copy));
  EXPECT_EQ(ReadBytes(copy), bytes);

  CurrentObject = 2;
  PlaceCursor(Level.StartX, Level.StartY, Level.StartZ);
  for (const char* item : {"PutObject", "Brighten", "StretchDown", "PutClip", "PutEvent",
                           "DeleteCell", "PutStart", "PutExit"}) {
    ASSERT_TRUE(RunCommand(item)) << item;
    Run(20, 100);
    TargetX += 512;
  }
  PointA = {0, 0, 0}, PointB = {3, 2, 3};
  for (const char* item : {"Copy1", "CubefromAtoB1", "HollowCubefromAtoB2", "Paste1"}) {
    ASSERT_TRUE(RunCommand(item)) << item;
    Run(20, 100);
  }
  EXPECT_TRUE(LevelModified());
  while (UndoEdit()) Run(5, 100);
  EXPECT_FALSE(LevelModified());
  ASSERT_TRUE(SaveLevelFile(copy));
  EXPECT_EQ(ReadBytes(copy), bytes);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::Range(1, 13));

} // namespace

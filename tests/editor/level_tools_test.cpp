// The plan, paint strokes, fill, replace, resize, the clipboard turned, and sentries,
// headless: each a step of the history, and what each keeps in place.
#include <array>
#include <deque>

#include <gtest/gtest.h>

#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/level_tools.h"
#include "editor/plan.h"
#include "world/sentries.h"

#include "editor_fixture.h"

namespace {

using Cell = std::array<int32_t, 3>;

class LevelToolsTest : public EditorTest {
protected:
  void SetUp() override {
    EditorTest::SetUp();
    PromptOps = EditorPromptOps{};
    PromptOps.Ask = [this](const std::string&, const std::string&,
                           const std::string&) -> std::optional<std::string> {
      if (Answers.empty()) return std::nullopt;
      std::string a = Answers.front();
      Answers.pop_front();
      return a;
    };
    PromptOps.Confirm = [this](const std::string&, const std::string& text) {
      Confirmed.push_back(text);
      return ConfirmAnswer;
    };
    HeldSentry = 0;
  }
  void TearDown() override {
    PlanRelease();
    PromptOps = EditorPromptOps{};
    EditorTest::TearDown();
  }
  // The first object of the bank with a property; -1 when there is none.
  template <class Test> int32_t FirstObject(Test test) {
    for (int32_t i = 1; i < BlocCount; ++i)
      if (!Level.Blocs[i].Empty && test(Level.Blocs[i])) return i;
    return -1;
  }
  uint16_t At(const Cell& c) { return GetCell(Level, c[0], c[1], c[2]); }

  std::deque<std::string> Answers;
  std::vector<std::string> Confirmed;
  bool ConfirmAnswer = true;
};

// A drag on the plan, a Ctrl+drag and a fill: each one step of its name, the view's world
// showing it at once, and one undo taking all of it back.
TEST_F(LevelToolsTest, DragsAndFillsAreOneStepEach) {
  // A pen of object 1 on the row y = 1: its inside is 3 x 3 cells.
  for (int32_t i = 0; i < 5; ++i)
    for (const Cell& c :
         {Cell{20 + i, 1, 20}, Cell{20 + i, 1, 24}, Cell{20, 1, 20 + i}, Cell{24, 1, 20 + i}})
      SetCell(Level, c[0], c[1], c[2], 1);
  ClearUndoHistory();
  RestartViewWorld();
  struct Case {
    const char* What;
    void (*Act)();
    const char* Step;
    std::vector<Cell> Changed, Kept;
  } cases[] = {
      {"drag",
       [] {
         PlanPress(10, 10, false);
         PlanDrag(14, 10); // a quick move: the cells between are painted too
         PlanDrag(14, 12);
         PlanRelease();
       },
       "Paint",
       {{10, 1, 10}, {12, 1, 10}, {14, 1, 10}, {14, 1, 11}, {14, 1, 12}},
       {{15, 1, 10}, {13, 1, 11}, {10, 2, 10}}},
      {"erase",
       [] {
         PlanPress(20, 20, true);
         PlanDrag(22, 20);
         PlanRelease();
       },
       "Erase",
       {{20, 1, 20}, {21, 1, 20}, {22, 1, 20}},
       {{23, 1, 20}, {20, 1, 21}}},
      {"fill",
       [] { RunCommand("Fill1"); },
       "Fill",
       {{21, 1, 21}, {23, 1, 23}, {22, 1, 22}},
       {{20, 1, 22}, {25, 1, 22}, {22, 0, 22}}},
  };
  CurrentObject = 7;
  for (const Case& c : cases) {
    PlaceCursor(22, 1, 22);
    const std::vector<uint16_t> before = Level.Cells;
    std::vector<uint16_t> kept;
    for (const Cell& k : c.Kept) kept.push_back(At(k));
    const size_t steps = UndoSteps();
    c.Act();
    EXPECT_EQ(UndoSteps(), steps + 1) << c.What;
    EXPECT_EQ(UndoName(), c.Step) << c.What;
    const uint16_t painted = std::string(c.What) == "erase" ? 0 : 7;
    for (const Cell& k : c.Changed) {
      EXPECT_EQ(At(k), painted) << c.What << " " << k[0] << "," << k[2];
      EXPECT_EQ(GetCell(ViewWorld, k[0], k[1], k[2]), painted) << c.What;
    }
    for (size_t i = 0; i < c.Kept.size(); ++i) EXPECT_EQ(At(c.Kept[i]), kept[i]) << c.What;
    ASSERT_TRUE(UndoEdit());
    EXPECT_EQ(Level.Cells, before) << c.What;
    EXPECT_EQ(ViewWorld.Cells, before) << c.What;
  }

  // A click without a drag only moves the cursor onto the cell, on the slice it shows.
  StepPlanSlice(2);
  const std::vector<uint16_t> before = Level.Cells;
  PlanPress(5, 6, false);
  PlanRelease();
  EXPECT_EQ(Level.Cells, before);
  EXPECT_EQ(TargetCellAxis(0), 5);
  EXPECT_EQ(TargetCellAxis(1), 3);
  EXPECT_EQ(TargetCellAxis(2), 6);
  // Filling with the object already there changes nothing and makes no step.
  CurrentObject = 0;
  const size_t steps = UndoSteps();
  RunCommand("Fill1");
  EXPECT_EQ(UndoSteps(), steps);
}

// Another edit in the middle of a stroke ends its step; the rest of the stroke is a step of
// its own, so undo never takes the other edit back with part of the stroke.
TEST_F(LevelToolsTest, AnEditDuringAStrokeSplitsIt) {
  CurrentObject = 7;
  ClearUndoHistory();
  BeginPaintStroke();
  PaintStrokeCell(1, 1, 1);
  PlaceCursor(3, 3, 3);
  RunCommand("PutObject");
  PaintStrokeCell(2, 1, 1);
  EndPaintStroke();
  EXPECT_EQ(UndoSteps(), 3u);
  UndoEdit();
  EXPECT_EQ(GetCell(Level, 2, 1, 1), 0);
  EXPECT_EQ(GetCell(Level, 3, 3, 3), 7);
  EXPECT_FALSE(PaintStrokeCell(4, 1, 1)); // no stroke open
}

TEST_F(LevelToolsTest, ReplaceInTheBoxOrEverywhere) {
  SetCell(Level, 5, 3, 5, 1);
  SetCell(Level, 40, 3, 40, 1);
  PointA = {0, 0, 0}, PointB = {10, 3, 10};
  CurrentObject = 7;
  PlaceCursor(5, 3, 5); // the object replaced is the cursor's: 1
  ASSERT_TRUE(RunCommand("ReplaceInBox1"));
  EXPECT_EQ(GetCell(Level, 5, 3, 5), 7);
  EXPECT_EQ(GetCell(Level, 3, 0, 3), 7);   // the floor in the box
  EXPECT_EQ(GetCell(Level, 40, 3, 40), 1); // outside it
  EXPECT_EQ(GetCell(Level, 11, 0, 3), 1);
  EXPECT_EQ(UndoName(), "Replace in the box");
  PlaceCursor(40, 3, 40);
  ASSERT_TRUE(RunCommand("ReplaceAll1"));
  EXPECT_EQ(GetCell(Level, 40, 3, 40), 7);
  EXPECT_EQ(GetCell(Level, 99, 0, 99), 7);
  UndoEdit();
  EXPECT_EQ(GetCell(Level, 99, 0, 99), 1);
  PointB = CellPoint{};
  EXPECT_FALSE(RunCommand("ReplaceInBox1")); // the box needs both points
}

// Every marker keeps the object it stood on through a resize with an offset, and undo and redo
// give back each size with its markers.
TEST_F(LevelToolsTest, ResizeMovesTheMarkersWithTheCells) {
  const Cell start = {5, 1, 5}, exit = {8, 2, 8}, event = {3, 1, 3}, spot = {9, 1, 2},
             sentry = {2, 3, 7};
  const Cell marked[] = {start, exit, event, spot, sentry};
  for (size_t i = 0; i < std::size(marked); ++i)
    SetCell(Level, marked[i][0], marked[i][1], marked[i][2], static_cast<uint16_t>(10 + i));
  Level.StartX = start[0], Level.StartY = start[1], Level.StartZ = start[2];
  Level.ExitX = exit[0], Level.ExitY = exit[1], Level.ExitZ = exit[2];
  Level.Events[4] = {0, event[0], event[1], event[2]};
  Level.ClipSpots[9] = {spot[0], spot[1], spot[2], 0};
  PlaceCursor(sentry[0], sentry[1], sentry[2]);
  RunCommand("AddSentry1");
  ClearUndoHistory();
  const std::vector<uint16_t> cells = Level.Cells;

  auto markers = [] {
    const SentryStuff& s = Level.Sentries[1];
    return std::vector<Cell>{{Level.StartX, Level.StartY, Level.StartZ},
                             {Level.ExitX, Level.ExitY, Level.ExitZ},
                             {Level.Events[4].X, Level.Events[4].Y, Level.Events[4].Z},
                             {Level.ClipSpots[9].X, Level.ClipSpots[9].Y, Level.ClipSpots[9].Z},
                             {CellOf(s.X), CellOf(s.Y), CellOf(s.Z)}};
  };
  auto keepsTheirObjects = [&](const char* what) {
    const std::vector<Cell> now = markers();
    for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(At(now[i]), 10 + i) << what << " " << i;
  };
  Answers = {"120 6 90 4 2 -1"};
  ASSERT_TRUE(RunCommand("ResizeLevel1"));
  // Only floor cells are cut off: every marker stays on the grid.
  ASSERT_EQ(Confirmed.size(), 1u);
  EXPECT_NE(Confirmed[0].find("filled cells are cut off"), std::string::npos) << Confirmed[0];
  EXPECT_EQ(Confirmed[0].find("dropped"), std::string::npos) << Confirmed[0];
  EXPECT_EQ(Confirmed[0].find("falls off"), std::string::npos) << Confirmed[0];
  EXPECT_EQ(Level.SizeX, 120);
  EXPECT_EQ(Level.SizeY, 6);
  EXPECT_EQ(Level.SizeZ, 90);
  EXPECT_EQ(markers()[0], (Cell{9, 3, 4}));
  keepsTheirObjects("grown");
  EXPECT_EQ(GetCell(Level, 4, 2, 0), 1); // the floor moved up with the offset
  EXPECT_EQ(GetCell(Level, 119, 5, 89), 0);
  EXPECT_EQ(ViewWorld.SizeX, 120);
  EXPECT_EQ(UndoName(), "Resize the level");

  ASSERT_TRUE(UndoEdit());
  EXPECT_EQ(Level.SizeX, 100);
  EXPECT_EQ(Level.Cells, cells);
  EXPECT_EQ(markers()[0], start);
  keepsTheirObjects("undone");
  EXPECT_EQ(ViewWorld.Cells, cells);
  ASSERT_TRUE(RedoEdit());
  EXPECT_EQ(Level.SizeY, 6);
  keepsTheirObjects("redone");
  // The step after a resize is an ordinary one again.
  PlaceCursor(1, 1, 1);
  CurrentObject = 7;
  RunCommand("PutObject");
  ASSERT_TRUE(UndoEdit());
  EXPECT_EQ(Level.SizeY, 6);
}

// A shrink lists what it would lose and asks first; refused, nothing changes.
TEST_F(LevelToolsTest, ResizeListsWhatFallsOutsideBeforeDroppingIt) {
  Level.StartX = 5, Level.StartY = 1, Level.StartZ = 5;
  Level.Events[0] = {0, 30, 1, 3};
  Level.ClipSpots[0] = {2, 1, 2, 0};
  PlaceCursor(40, 1, 40);
  RunCommand("AddSentry1");
  PlaceCursor(2, 1, 2);
  RunCommand("AddSentry1");
  ClearUndoHistory();
  const LevelResize r = *ParseLevelResize("20 3 20");
  const std::vector<std::string> losses = ResizeLosses(r);
  ASSERT_EQ(losses.size(), 3u);
  EXPECT_EQ(losses[0], "9600 filled cells are cut off."); // the floor past 20 x 20
  EXPECT_EQ(losses[1], "The event at (30, 1, 3) is dropped.");
  EXPECT_EQ(losses[2], "Sentry 1 at (40, 1, 40) is dropped.");

  ConfirmAnswer = false;
  Answers = {"20 3 20"};
  EXPECT_FALSE(RunCommand("ResizeLevel1") && UndoSteps() > 0);
  ASSERT_EQ(Confirmed.size(), 1u);
  EXPECT_NE(Confirmed[0].find("Sentry 1 at (40, 1, 40)"), std::string::npos);
  EXPECT_EQ(Level.SizeX, 100);
  EXPECT_EQ(UndoSteps(), 0u);

  ConfirmAnswer = true;
  Answers = {"20 3 20"};
  RunCommand("ResizeLevel1");
  EXPECT_EQ(Confirmed.size(), 2u);
  EXPECT_EQ(Level.SizeX, 20);
  EXPECT_EQ(Level.Events[0].X, FreeSlot);
  EXPECT_EQ(Level.ClipSpots[0].X, 2);
  ASSERT_EQ(Level.SentryCount, 1); // the second is the first now
  EXPECT_EQ(CellOf(Level.Sentries[1].X), 2);
  UndoEdit();
  EXPECT_EQ(Level.SentryCount, 2);
  EXPECT_EQ(Level.Events[0].X, 30);

  for (const char* bad :
       {"20 3", "20 3 20 1", "a b c", "20 3 20 0 0 0 0", "20 3 20 0 0 9999999999"})
    EXPECT_FALSE(ParseLevelResize(bad)) << bad;
  Answers = {"0 5 5"}; // refused sizes change nothing
  EXPECT_FALSE(AskResizeLevel());
  EXPECT_EQ(Level.SizeX, 100);
}

// The plan's slice: a cell of each kind the bank has shows in its colour at its place, +z up,
// and only on its own height; the marks on the slice are listed.
TEST_F(LevelToolsTest, ThePlanColoursCellsByKindOnTheCursorsSlice) {
  struct Case {
    PlanKind Kind;
    bool (*Has)(const BlocStuff&);
  } cases[] = {
      {PlanKind::Solid, [](const BlocStuff& b) { return PlanKindOfBloc(b) == PlanKind::Solid; }},
      {PlanKind::Ladder, [](const BlocStuff& b) { return b.Ladder; }},
      {PlanKind::Deadly, [](const BlocStuff& b) { return b.Death; }},
      {PlanKind::Door, [](const BlocStuff& b) { return b.Door; }},
      {PlanKind::Lever, [](const BlocStuff& b) { return b.Lever; }},
      {PlanKind::Ingot, [](const BlocStuff& b) { return b.Lingot; }},
  };
  PlaceCursor(50, 4, 50);
  int32_t x = 0;
  std::vector<std::pair<int32_t, PlanKind>> placed;
  for (const Case& c : cases) {
    const int32_t object = FirstObject(c.Has);
    if (object < 0) continue;
    EXPECT_EQ(PlanKindOf(static_cast<uint16_t>(object)), c.Kind) << Level.Blocs[object].Name;
    SetCell(Level, x, 4, 3, static_cast<uint16_t>(object));
    placed.push_back({x++, c.Kind});
  }
  ASSERT_GE(placed.size(), 4u);
  SetCell(Level, 99, 4, 99, 300); // an object the bank does not define
  const std::vector<uint32_t> slice = PlanPixels(PlanSlice());
  ASSERT_EQ(slice.size(), 100u * 100u);
  const size_t row = 100 - 1 - 3; // z = 3, counted from the top
  for (const auto& [px, kind] : placed) EXPECT_EQ(slice[row * 100 + px], PlanColour(kind));
  EXPECT_EQ(slice[row * 100 + x], PlanColour(PlanKind::Empty));
  EXPECT_EQ(slice[0 * 100 + 99], PlanColour(PlanKind::Undefined));
  // Colours of the legend are told apart.
  for (size_t i = 0; i < PlanLegend().size(); ++i)
    for (size_t j = i + 1; j < PlanLegend().size(); ++j)
      EXPECT_NE(PlanLegend()[i].Colour, PlanLegend()[j].Colour);

  // The slice below shows the floor row only when it reaches it; the top clamps.
  StepPlanSlice(-1);
  EXPECT_EQ(PlanSlice(), 3);
  EXPECT_EQ(PlanPixels(3)[row * 100], PlanColour(PlanKind::Empty));
  StepPlanSlice(-10);
  EXPECT_EQ(PlanSlice(), 0);
  EXPECT_EQ(PlanPixels(0)[row * 100 + 50], PlanColour(PlanKindOf(1)));
  StepPlanSlice(500);
  EXPECT_EQ(PlanSlice(), 99);

  PlaceCursor(6, 2, 7);
  Level.StartX = 1, Level.StartY = 2, Level.StartZ = 1;
  Level.ExitX = 2, Level.ExitY = 5, Level.ExitZ = 2; // another height
  Level.Events[3] = {0, 3, 2, 3};
  Level.ClipSpots[3] = {4, 2, 4, 0};
  RunCommand("AddSentry1");
  std::vector<std::pair<PlanMarkKind, Cell>> marks;
  for (const PlanMark& m : PlanMarks(2)) marks.push_back({m.Kind, {m.X, 2, m.Z}});
  const std::vector<std::pair<PlanMarkKind, Cell>> expected = {
      {PlanMarkKind::Trigger, {4, 2, 4}}, {PlanMarkKind::Event, {3, 2, 3}},
      {PlanMarkKind::Sentry, {6, 2, 7}},  {PlanMarkKind::Start, {1, 2, 1}},
      {PlanMarkKind::Cursor, {6, 2, 7}},
  };
  EXPECT_EQ(marks, expected);
}

// A level 256 cells wide: the plan holds every cell, a drag paints across all of it.
TEST_F(LevelToolsTest, ThePlanScalesToALevel256Wide) {
  Answers = {"256 4 256"};
  ASSERT_TRUE(AskResizeLevel());
  PlaceCursor(0, 1, 0);
  EXPECT_EQ(PlanPixels(1).size(), 256u * 256u);
  CurrentObject = 7;
  PlanPress(0, 0, false);
  PlanDrag(255, 255);
  PlanRelease();
  EXPECT_EQ(GetCell(Level, 128, 1, 128), 7);
  EXPECT_EQ(GetCell(Level, 255, 1, 255), 7);
  EXPECT_EQ(TargetCellAxis(0), 255);
}

TEST_F(LevelToolsTest, SentriesAreAddedMovedAndRemovedAsSteps) {
  ClearUndoHistory();
  PlaceCursor(10, 2, 10);
  ASSERT_TRUE(RunCommand("AddSentry1"));
  ASSERT_EQ(Level.SentryCount, 1);
  EXPECT_EQ(Level.Sentries[1].X, 10 * 512 + 256);
  EXPECT_EQ(Level.Sentries[1].Width, 130); // set up as a level start sets it
  EXPECT_EQ(Lists.Sentries.size(), 1u);
  EXPECT_EQ(UndoName(), "Add sentry");
  PlaceCursor(12, 2, 10);
  RunCommand("AddSentry1");

  // Moving: the first use picks the sentry up, the second puts it down: one step.
  PlaceCursor(10, 2, 10);
  const size_t steps = UndoSteps();
  RunCommand("MoveSentry1");
  EXPECT_EQ(HeldSentry, 1);
  EXPECT_EQ(UndoSteps(), steps);
  PlaceCursor(20, 3, 30);
  RunCommand("MoveSentry1");
  EXPECT_EQ(HeldSentry, 0);
  EXPECT_EQ(CellOf(Level.Sentries[1].Z), 30);
  EXPECT_EQ(Level.Sentries[1].CellY, 3);
  EXPECT_EQ(UndoName(), "Move sentry");
  EXPECT_EQ(UndoSteps(), steps + 1);

  PlaceCursor(12, 2, 10);
  ASSERT_TRUE(RunCommand("RemoveSentry1"));
  EXPECT_EQ(Level.SentryCount, 1);
  EXPECT_EQ(CellOf(Level.Sentries[1].Z), 30);
  PlaceCursor(50, 2, 50);
  EXPECT_FALSE(RemoveSentry()); // none here
  EXPECT_FALSE(MoveSentry());
  EXPECT_EQ(HeldSentry, 0);

  // A hold whose sentry is no longer there (another level opened, an undo) is let go: the
  // next use picks up again instead of moving some other sentry.
  PlaceCursor(20, 3, 30);
  MoveSentry();
  ASSERT_EQ(HeldSentry, 1);
  Level.Sentries[1].X += 5 * 512;
  PlaceCursor(40, 3, 30);
  EXPECT_FALSE(MoveSentry());
  EXPECT_EQ(HeldSentry, 0);
  Level.Sentries[1].X -= 5 * 512;

  // On the plan, a drag that begins on a sentry carries it, and paints nothing.
  const std::vector<uint16_t> cells = Level.Cells;
  PlaceCursor(20, 3, 30);
  PlanPress(20, 30, false);
  PlanDrag(22, 31);
  PlanDrag(24, 33);
  PlanRelease();
  EXPECT_EQ(CellOf(Level.Sentries[1].X), 24);
  EXPECT_EQ(CellOf(Level.Sentries[1].Z), 33);
  EXPECT_EQ(Level.Cells, cells);
  EXPECT_EQ(UndoName(), "Move sentry");
  UndoEdit();
  EXPECT_EQ(CellOf(Level.Sentries[1].X), 20);

  UndoEdit(); // the removal
  EXPECT_EQ(Level.SentryCount, 2);
  EXPECT_EQ(Lists.Sentries.size(), 2u);
  UndoEdit(); // the move
  EXPECT_EQ(CellOf(Level.Sentries[1].X), 10);
  UndoEdit();
  UndoEdit();
  EXPECT_EQ(Level.SentryCount, 0);
}

TEST_F(LevelToolsTest, ChecksListSentriesOffTheGridOrInAWall) {
  Level.ExitX = 3, Level.ExitZ = 3;
  PlaceCursor(10, 1, 10);
  RunCommand("AddSentry1");
  RunCommand("AddSentry1");
  RunCommand("AddSentry1");
  EXPECT_TRUE(CheckLevel().empty());
  Level.Sentries[2].Y = 0 * 512 + 256; // down in the floor row
  Level.Sentries[3].X = -700;
  const std::vector<std::string> problems = CheckLevel();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0],
            "Sentry 2 at (10, 0, 10) is inside a solid cell (" + Level.Blocs[1].Name + ").");
  EXPECT_EQ(problems[1], "Sentry 3 at (-1, 1, 10) is not on the grid.");
  // A ladder is no wall for a sentry.
  const int32_t ladder = FirstObject([](const BlocStuff& b) { return b.Ladder; });
  ASSERT_GT(ladder, 0);
  SetCell(Level, 10, 0, 10, static_cast<uint16_t>(ladder));
  EXPECT_EQ(CheckLevel().size(), 1u);
}

// The clipboard turned or mirrored pastes its cells and its events and triggers in their
// new places; four turns or two mirrors give it back as it was.
TEST_F(LevelToolsTest, TheClipboardTurnsAndMirrorsWithItsMarkers) {
  // A 3 x 1 x 2 box: objects 11 12 13 along x at z = 0, 14 15 16 at z = 1; an event on 13.
  for (int32_t x = 0; x < 3; ++x) {
    SetCell(Level, 30 + x, 2, 30, static_cast<uint16_t>(11 + x));
    SetCell(Level, 30 + x, 2, 31, static_cast<uint16_t>(14 + x));
  }
  Level.Events[0] = {0, 32, 2, 30};
  Level.ClipSpots[0] = {30, 2, 31, 0};
  PointA = {30, 2, 30}, PointB = {32, 2, 31};
  ASSERT_TRUE(RunCommand("Copy1"));
  struct Case {
    const char* What;
    std::vector<const char*> Commands;
    std::vector<std::vector<uint16_t>> Rows; // z rows from 0, x along each
    Cell Event, Trigger;                     // relative to the paste's corner
  } cases[] = {
      {"as copied", {}, {{11, 12, 13}, {14, 15, 16}}, {2, 0, 0}, {0, 0, 1}},
      // +z turns to +x, +x to -z.
      {"turned", {"RotateClipboard1"}, {{13, 16}, {12, 15}, {11, 14}}, {0, 0, 0}, {1, 0, 2}},
      {"mirrored along x",
       {"MirrorClipboardX1"},
       {{13, 12, 11}, {16, 15, 14}},
       {0, 0, 0},
       {2, 0, 1}},
      {"mirrored along z",
       {"MirrorClipboardZ1"},
       {{14, 15, 16}, {11, 12, 13}},
       {2, 0, 1},
       {0, 0, 0}},
      {"turned four times",
       {"RotateClipboard1", "RotateClipboard1", "RotateClipboard1", "RotateClipboard1"},
       {{11, 12, 13}, {14, 15, 16}},
       {2, 0, 0},
       {0, 0, 1}},
  };
  int32_t corner = 50;
  for (const Case& c : cases) {
    for (const char* command : c.Commands) RunCommand(command);
    int32_t placed = 0;
    for (const EventStuff& e : Level.Events) placed += e.X >= 0;
    PlaceCursor(corner, 2, 50);
    ASSERT_TRUE(RunCommand("Paste1"));
    for (size_t z = 0; z < c.Rows.size(); ++z)
      for (size_t x = 0; x < c.Rows[z].size(); ++x)
        EXPECT_EQ(GetCell(Level, corner + int32_t(x), 2, 50 + int32_t(z)), c.Rows[z][x])
            << c.What << " x " << x << " z " << z;
    int32_t events = 0, triggers = 0;
    for (const EventStuff& e : Level.Events)
      if (e.X == corner + c.Event[0] && e.Y == 2 && e.Z == 50 + c.Event[2]) ++events;
    for (const ClipSpotStuff& s : Level.ClipSpots)
      if (s.X == corner + c.Trigger[0] && s.Y == 2 && s.Z == 50 + c.Trigger[2]) ++triggers;
    EXPECT_EQ(events, 1) << c.What;
    EXPECT_EQ(triggers, 1) << c.What;
    // Undone, the paste takes its markers back too.
    UndoEdit();
    EXPECT_EQ(GetCell(Level, corner, 2, 50), 0) << c.What;
    int32_t left = 0;
    for (const EventStuff& e : Level.Events) left += e.X >= 0;
    EXPECT_EQ(left, placed) << c.What;
    RedoEdit();
    // Mirrors undone by mirroring again, for the next case.
    if (std::string(c.What).find("mirrored") == 0) RunCommand(c.Commands[0]);
    if (std::string(c.What) == "turned") {
      for (int i = 0; i < 3; ++i) RunCommand("RotateClipboard1");
    }
    corner += 5;
  }

  // Cut moves the markers: none is left behind in the box.
  ASSERT_TRUE(RunCommand("Cut1"));
  EXPECT_EQ(Level.Events[0].X, FreeSlot);
  EXPECT_EQ(Level.ClipSpots[0].X, FreeSlot);
}

} // namespace

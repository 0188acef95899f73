#include "content/scripts.h"
#include "world/events.h"
#include "world/objects.h"
#include "world_fixture.h"

namespace {

class EventsTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    MakeGrid(8, 4, 8);
    for (EventStuff& e : Level.Events) e = EventStuff{};
    for (BehaviourTypeStuff& b : Level.Behaviours) b = BehaviourTypeStuff{};
  }

  // Behaviour 0 with the given commands, placed as event 0 in cell (x, y, z).
  EventStuff& Script(std::initializer_list<const char*> commands, int32_t x = 3, int32_t y = 1,
                     int32_t z = 3) {
    int k = 0;
    for (const char* c : commands) Level.Behaviours[0].Commands[k++] = ParseCommand(c);
    EventStuff& e = Level.Events[0];
    e = EventStuff{0, x, y, z, 0, LastTick, 0};
    return e;
  }

  // One frame of ms milliseconds, then the events.
  void Frame(int32_t ms = 16) {
    Tick(ms);
    RunEvents(LastTick);
  }
};

} // namespace

TEST_F(EventsTest, WaitForPlayerBoxesInEitherOrder) {
  struct Case {
    const char* command;
    int32_t hx, hy, hz;
    bool advances;
  } cases[] = {
      {"WAITFORPLAYER (0,0,0),(0,0,0)", 3, 1, 3, true},
      {"WAITFORPLAYER (0,0,0),(0,0,0)", 4, 1, 3, false},
      {"WAITFORPLAYER (-1,0,-1),(1,1,1)", 2, 2, 4, true},
      {"WAITFORPLAYER (-1,0,-1),(1,1,1)", 2, 0, 4, false},
      {"WAITFORPLAYER (2,0,0),(-2,0,0)", 1, 1, 3, true},
      {"WAITFORPLAYER (2,0,0),(-2,0,0)", 6, 1, 3, false},
  };
  for (const Case& c : cases) {
    EventStuff& e = Script({c.command});
    Player.X = CellCentre(c.hx);
    Player.Y = CellCentre(c.hy);
    Player.Z = CellCentre(c.hz);
    Frame();
    EXPECT_EQ(e.Pc, c.advances ? 1 : 0)
        << c.command << " hero " << c.hx << "," << c.hy << "," << c.hz;
  }
}

TEST_F(EventsTest, PutObjectFillsTheBoxFromTheEventsCell) {
  Define(5);
  for (int x = 0; x < 8; ++x) SetCell(Level, x, 1, 3, 5);
  EventStuff& e = Script({"PUTOBJECT 0,(0,0,0),(2,0,0)", "TRANSFORMTO 5"});
  Frame();
  for (int x = 0; x < 8; ++x) EXPECT_EQ(GetCell(Level, x, 1, 3), (x >= 3 && x <= 5) ? 0 : 5) << x;
  Frame();
  EXPECT_EQ(GetCell(Level, 3, 1, 3), 5);
  EXPECT_EQ(e.Pc, 2);
}

TEST_F(EventsTest, DelayCountsFromWhenItsCommandBecameCurrent) {
  EventStuff& e = Script({"", "DELAY 1000"});
  Frame(16); // command 0 passes: the delay starts now
  const int32_t t = LastTick;
  EXPECT_EQ(e.StepTick, t);
  Frame(999);
  EXPECT_EQ(e.Pc, 1);
  Frame(1);
  EXPECT_EQ(e.Pc, 2);
  EXPECT_EQ(LastTick, t + 1000);
}

TEST_F(EventsTest, GotoLoopsOneCommandPerFrameAndSkippedNumbersAreEmpty) {
  EventStuff& e = Script({"", "", "", "GOTO 0"});
  std::vector<int32_t> pcs;
  for (int i = 0; i < 9; ++i) {
    Frame();
    pcs.push_back(e.Pc);
  }
  EXPECT_EQ(pcs, (std::vector<int32_t>{1, 2, 3, 0, 1, 2, 3, 0, 1}));

  // Commands 0, 1 and 5 given: 2..4 pass as empty commands, one per frame.
  Level.Behaviours[0].Commands[3] = CommandStuff{};
  Level.Behaviours[0].Commands[0] = ParseCommand("TRANSFORMTO 0");
  Level.Behaviours[0].Commands[1] = ParseCommand("TRANSFORMTO 0");
  Level.Behaviours[0].Commands[5] = ParseCommand("DELAY 100000");
  e.Pc = 0;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(e.Pc, 5);
  Frame();
  EXPECT_EQ(e.Pc, 5); // waiting in command 5
}

TEST_F(EventsTest, MoveToCarriesTheEventAlongAfterTheMove) {
  Define(5);
  SetCell(Level, 3, 1, 3, 5);
  EventStuff& e = Script({"MOVETO (0,1,0)", "TRANSFORMTO 0"});
  Frame(); // the move starts in the command's first frame
  EXPECT_EQ(e.MoveState, 1);
  ASSERT_EQ(Level.MoverLast, 0);
  EXPECT_EQ(Level.Movers[0].Kind, 1);
  EXPECT_EQ(Level.Movers[0].EndY, CellCentre(2));
  Frame(1034); // 1050 ms since the command became current
  EXPECT_EQ(e.Pc, 0);
  Frame(1);
  EXPECT_EQ(e.Pc, 1);
  EXPECT_EQ(e.Y, 2);
  EXPECT_EQ(e.MoveState, 0);
}

TEST_F(EventsTest, MakeFallAdvancesEvenWhenRefused) {
  Define(5);
  SetCell(Level, 3, 2, 3, 5);
  EventStuff& e = Script({"MAKEFALL (0,0,0),(0,1,0)"}); // cell (3,1,3) is empty: refused
  Frame();
  EXPECT_EQ(e.Pc, 1);
  ASSERT_EQ(Level.MoverLast, 0);
  EXPECT_EQ(Level.Movers[0].VelY, -20.0f);
  EXPECT_EQ(GetCell(Level, 3, 2, 3), 0);
}

TEST_F(EventsTest, NothingAScriptHoldsCanRunAway) {
  Define(5);
  // A box of the whole 32-bit range costs only the grid's cells.
  EventStuff& e = Script(
      {"PUTOBJECT 5,(-2147483648,-2147483648,-2147483648),(2147483647,2147483647,2147483647)",
       "PUTOBJECT 70000,(0,0,0),(0,0,0)", "GOTO -5"});
  Frame();
  EXPECT_EQ(GetCell(Level, 7, 3, 7), 5);
  Frame();
  EXPECT_EQ(GetCell(Level, 3, 1, 3), 0); // an object beyond the table is the empty object
  Frame();
  EXPECT_EQ(e.Pc, -5);
  Frame(); // a negative pointer names no command: the event stands still
  EXPECT_EQ(e.Pc, -5);

  // A move far off the grid carries the event out of it, where it no longer runs.
  EventStuff& far = Script({"MOVETO (2147483647,0,0)", "GOTO 0"});
  Frame();
  Frame(2000);
  EXPECT_EQ(far.Pc, 1);
  EXPECT_LT(far.X, 0);
  Frame();
  EXPECT_EQ(far.Pc, 1);

  // Events outside the grid or naming no behaviour are skipped; the upper bounds of x and
  // z are inclusive.
  EventStuff& edge = Level.Events[1];
  Level.Behaviours[1].Commands[0] = ParseCommand("GOTO 7");
  edge = EventStuff{1, Level.SizeX, 0, Level.SizeZ, 0, LastTick, 0};
  Level.Events[2] = EventStuff{1, Level.SizeX + 1, 0, 0, 0, LastTick, 0};
  Level.Events[3] = EventStuff{300, 0, 0, 0, 0, LastTick, 0};
  Frame();
  EXPECT_EQ(edge.Pc, 7);
  EXPECT_EQ(Level.Events[2].Pc, 0);
  EXPECT_EQ(Level.Events[3].Pc, 0);
}

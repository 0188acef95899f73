#include "world/objects.h"
#include "world/sentries.h"
#include "world_fixture.h"

namespace {

class SentriesTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    MakeGrid(40, 6, 40);
    Define(1);
    FillRow(0, 1);
  }

  // Sentry 1 at the centre of a cell, facing yaw.
  SentryStuff& Sentry(int32_t x, int32_t y, int32_t z, float yaw) {
    Level.SentryCount = 1;
    SentryStuff& s = Level.Sentries[1];
    s = SentryStuff{};
    s.X = CellCentre(x);
    s.Y = CellCentre(y);
    s.Z = CellCentre(z);
    s.Yaw = yaw;
    InitSentries();
    return s;
  }

  void HeroAt(int32_t x, int32_t y, int32_t z) {
    Player.X = CellCentre(x);
    Player.Y = CellCentre(y);
    Player.Z = CellCentre(z);
  }
};

} // namespace

TEST_F(SentriesTest, SightReachesFifteenCellsAndStopsAtBlocks) {
  EXPECT_TRUE(LineOfSight(2, 1, 2, 2, 1, 17));  // 15 cells
  EXPECT_FALSE(LineOfSight(2, 1, 2, 2, 1, 18)); // 16 cells, in the open
  EXPECT_FALSE(LineOfSight(2, 1, 2, 2, 1, 39));
  EXPECT_TRUE(LineOfSight(2, 1, 2, 3, 2, 3)); // neighbours always see each other
  SetCell(Level, 2, 1, 9, 1);
  EXPECT_FALSE(LineOfSight(2, 1, 2, 2, 1, 12));
  // Ladders and ingots do not hide; the target's own cell counts.
  Define(2).Ladder = true;
  Define(3).Lingot = true;
  SetCell(Level, 2, 1, 9, 2);
  SetCell(Level, 2, 1, 10, 3);
  EXPECT_TRUE(LineOfSight(2, 1, 2, 2, 1, 12));
  SetCell(Level, 2, 1, 12, 1);
  EXPECT_FALSE(LineOfSight(2, 1, 2, 2, 1, 12));
}

TEST_F(SentriesTest, AHeroBehindTheSentryIsNotSeen) {
  SentryStuff& s = Sentry(10, 1, 10, 0);
  // Yaw 0 faces +z; the sentry's heading enters with the opposite sign of the aim.
  EXPECT_TRUE(SentrySees(s, 10, 1, 14));
  EXPECT_FALSE(SentrySees(s, 10, 1, 6));
  EXPECT_FALSE(SentrySees(s, 14, 1, 10)); // a quarter turn off
}

TEST_F(SentriesTest, ChasesWhatItSeesThenGoesOnToTheLastGoalAndTurns) {
  SentryStuff& s = Sentry(10, 1, 10, 0);
  HeroAt(10, 1, 13);
  Tick(90);
  SentryThink();
  EXPECT_EQ(s.Mode, 0);
  EXPECT_EQ(s.GoalZ, Player.Z);
  for (int i = 0; i < 2; ++i) {
    Tick(90);
    MoveSentries();
  }
  EXPECT_NEAR(s.Z, CellCentre(10) + 2 * 60, 1); // 60 a step while chasing

  // The hero hides behind a wall: the sentry goes on to where it saw the hero, is stopped
  // by the wall, and turns on the spot.
  for (int x = 0; x < 40; ++x) SetCell(Level, x, 1, 12, 1);
  SentryThink();
  EXPECT_EQ(s.Mode, 1);
  for (int i = 0; i < 100 && s.Mode == 1; ++i) {
    Tick(90);
    MoveSentries();
    SentryThink();
  }
  EXPECT_EQ(s.Mode, 2);
  EXPECT_TRUE(s.Stuck);
  EXPECT_LE(s.Z, 512 * 12 - 65); // at the wall, not through it
  EXPECT_GT(s.Z, 512 * 12 - 65 - 60);
}

TEST_F(SentriesTest, TheSameSeedAndFramesMakeTheSameChoices) {
  auto run = [&] {
    Level.RandomSeed = 1234;
    SentryStuff& s = Sentry(5, 1, 5, 8192);
    HeroAt(35, 1, 35);
    std::vector<float> path;
    for (int i = 0; i < 300; ++i) {
      Tick(30);
      SentryThink();
      MoveSentries();
      path.push_back(s.X + s.Y * 7 + s.Z * 13);
    }
    return path;
  };
  const std::vector<float> first = run();
  EXPECT_EQ(run(), first);
  EXPECT_NE(first.front(), first.back()); // it wandered
}

TEST_F(SentriesTest, AimAnglesFollowTheAxes) {
  float yaw = 0, pitch = 0;
  AimAngles(yaw, pitch, 0, 0, 0, 0, 0, 100);
  EXPECT_NEAR(yaw, 0, 0.01);
  AimAngles(yaw, pitch, 0, 0, 0, 100, 0, 0);
  EXPECT_NEAR(yaw, 8192, 0.5);
  AimAngles(yaw, pitch, 0, 0, 0, 0, 0, -100);
  EXPECT_NEAR(yaw, 16384, 0.5);
  AimAngles(yaw, pitch, 0, 0, 0, -100, 0, 0);
  EXPECT_NEAR(yaw, 32768 - 8192, 0.5);
  AimAngles(yaw, pitch, 0, 0, 0, 0, 100, 0); // straight up
  EXPECT_NEAR(pitch, 8192, 0.5);
  AimAngles(yaw, pitch, 0, 0, 0, 0, -100, 100);
  EXPECT_NEAR(pitch, 32768 - 4096, 0.5);
}

TEST_F(SentriesTest, GoingToAGoalIsNotStuckAtAnyFrameTime) {
  for (int32_t ms : {90, 30, 10}) {
    SentryStuff& s = Sentry(10, 1, 10, 0);
    HeroAt(10, 1, 13);
    Tick(ms);
    SentryThink(); // sees the hero: goal three cells away
    Tick(ms);
    MoveSentries();
    for (int x = 0; x < 40; ++x) SetCell(Level, x, 1, 12, 1);
    SentryThink();
    ASSERT_EQ(s.Mode, 1);
    for (int i = 0; i < 5; ++i) {
      Tick(ms);
      MoveSentries();
      SentryThink();
    }
    EXPECT_FALSE(s.Stuck) << ms << " ms frames";
    EXPECT_EQ(s.Mode, 1) << ms << " ms frames";
    for (int x = 0; x < 40; ++x) SetCell(Level, x, 1, 12, 0);
  }
}

// Turning on the spot, a sentry picks a new goal with one chance in fifty per 40 ms frame:
// on average after 40 / -ln(0.98) = 1980 ms, plus half a frame, at every frame rate.
TEST_F(SentriesTest, TurningOnTheSpotLastsAlikeAtEveryFrameRate) {
  for (int32_t ms : {5, 16, 40, 90}) {
    Level.RandomSeed = 77;
    SentryStuff& s = Sentry(2, 1, 2, 0);
    HeroAt(30, 1, 30); // beyond sight
    const int trials = 1500;
    double total = 0;
    for (int trial = 0; trial < trials; ++trial) {
      s.Mode = 2;
      s.Stuck = false;
      s.Spread = 1;
      int32_t elapsed = 0;
      while (s.Mode == 2 && elapsed < 100000) {
        Tick(ms);
        elapsed += ms;
        SentryThink();
      }
      ASSERT_EQ(s.Mode, 3);
      total += elapsed;
    }
    EXPECT_NEAR(total / trials, 1980 + ms / 2.0, 140) << ms << " ms frames";
  }
}

#include "world_fixture.h"

namespace {

class Shell : public WorldTest {};

TEST_F(Shell, AFadeOutCoversInSeventeenStepsAndEndsDone) {
  StartFade(+1);
  EXPECT_TRUE(FadeOn);
  EXPECT_EQ(FadeLevel, 0);
  EXPECT_GE(FadeMesh, 0);
  EXPECT_LE(FadeMesh, 2);
  StartFade(-1); // ignored while one runs
  EXPECT_EQ(FadeStep, 1);
  int frames = 0;
  while (FadeOn && frames < 100) {
    Tick(41);
    StepFade();
    ++frames;
  }
  EXPECT_EQ(frames, 17);
  EXPECT_TRUE(FadeDone);
  EXPECT_EQ(FadeLevel, 17);
  // A finished fade stays where it ended.
  FadeDone = false;
  Tick(500);
  StepFade();
  EXPECT_FALSE(FadeDone);
  EXPECT_EQ(FadeLevel, 17);
}

TEST_F(Shell, FadeStepsFollowTheFrameTime) {
  struct Case {
    int32_t ms, level;
  };
  for (const Case& c : {Case{40, 16}, Case{41, 15}, Case{100, 14}, Case{1000, 13}}) {
    FadeOn = false;
    StartFade(-1);
    Tick(c.ms);
    StepFade();
    EXPECT_EQ(FadeLevel, c.level) << c.ms;
  }
  // A fade in ends below 0 without FadeDone.
  FadeOn = false;
  StartFade(-1);
  for (int i = 0; i < 10; ++i) {
    Tick(1000);
    StepFade();
  }
  EXPECT_FALSE(FadeOn);
  EXPECT_FALSE(FadeDone);
}

// A fade out takes its 17 steps of 40 ms at every frame rate: a frame's time left over
// from one step counts toward the next.
TEST_F(Shell, AFadeTakesAlikeAtEveryFrameRate) {
  for (int32_t ms : {5, 16, 30, 40, 90}) {
    FadeOn = false;
    StartFade(+1);
    int32_t elapsed = 0;
    while (!FadeDone && elapsed < 5000) {
      Tick(ms);
      elapsed += ms;
      StepFade();
    }
    EXPECT_GE(elapsed, 17 * 40) << ms << " ms frames";
    EXPECT_LE(elapsed, 17 * 40 + ms) << ms << " ms frames";
  }
}

TEST_F(Shell, TheStatusLineShowsForTenSeconds) {
  ShowStatus("2 LIVES LEFT");
  for (int i = 0; i < 10; ++i) {
    Tick(1000);
    EXPECT_TRUE(StepStatus());
  }
  EXPECT_TRUE(StatusOn);
  Tick(1);
  EXPECT_TRUE(StepStatus()); // drawn in the frame it runs out
  EXPECT_FALSE(StatusOn);
  EXPECT_FALSE(StepStatus());
  ShowStatus("GAME SAVED");
  EXPECT_EQ(StatusText, "GAME SAVED");
  EXPECT_EQ(StatusLeft, 10000);
}

} // namespace

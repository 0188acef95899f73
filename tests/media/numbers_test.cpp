#include <cfenv>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "media/frame_clock.h"
#include "media/numbers.h"

TEST(Numbers, TruncAndRoundedFollowTheirRules) {
  struct Case {
    double in;
    int32_t trunc, rounded;
  } cases[] = {
      {2.5, 2, 2},
      {3.5, 3, 4},
      {-2.5, -2, -2},
      {-3.5, -3, -4},
      {0.5, 0, 0},
      {1.49, 1, 1},
      {-0.7, 0, -1},
      {1e12, INT32_MAX, INT32_MAX},
      {-1e12, INT32_MIN, INT32_MIN},
      {std::nan(""), 0, 0},
      {-0.5, 0, 0},
      {2147483646.5, 2147483646, 2147483646},
      {2147483647.5, INT32_MAX, INT32_MAX},
      {-2147483647.5, -2147483647, INT32_MIN},
      {-2147483648.5, INT32_MIN, INT32_MIN},
      {4294967296.5, INT32_MAX, INT32_MAX},
      {HUGE_VAL, INT32_MAX, INT32_MAX},
      {-HUGE_VAL, INT32_MIN, INT32_MIN},
  };
  // The rounding mode of the processor plays no part.
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    for (const Case& c : cases) {
      EXPECT_EQ(Trunc(c.in), c.trunc) << c.in << " mode " << mode;
      EXPECT_EQ(Rounded(c.in), c.rounded) << c.in << " mode " << mode;
    }
  }
  std::fesetround(FE_TONEAREST);
}

// Against the library's rounding to nearest even, over quarters, near-halves and the
// fractions of large values.
TEST(Numbers, RoundedAgreesWithTheLibrary) {
  for (double v = -70000.0; v <= 70000.0; v += 0.25)
    for (const double d : {0.0, 1e-9, -1e-9})
      ASSERT_EQ(Rounded(v + d), int32_t(std::nearbyint(v + d))) << v + d;
  for (double v = 2147400000.0; v < 2147483647.0; v += 1234.5)
    ASSERT_EQ(Rounded(v), int32_t(std::nearbyint(v))) << v;
}

TEST(Numbers, DivTruncGoesTowardZeroAndNeverTraps) {
  EXPECT_EQ(DivTrunc(7, 2), 3);
  EXPECT_EQ(DivTrunc(-7, 2), -3);
  EXPECT_EQ(DivTrunc(7, -2), -3);
  EXPECT_EQ(DivTrunc(5, 0), 0);
  EXPECT_EQ(DivTrunc(INT32_MIN, -1), INT32_MAX);
}

TEST(Numbers, AnglesUseTheShortPi) {
  // A quarter turn is 8192 units; with pi taken as 3.1415 it is not exactly pi/2.
  const long double quarter = 8192 * 3.1415L / 16384;
  EXPECT_EQ(G3DSin(8192), static_cast<float>(std::sin(quarter)));
  EXPECT_EQ(G3DCos(8192), static_cast<float>(std::cos(quarter)));
  EXPECT_NE(G3DCos(8192), 0.0f);
  EXPECT_EQ(G3DSin(0), 0.0f);
  EXPECT_EQ(G3DCos(0), 1.0f);
  EXPECT_EQ(G3DSin(-4096), -G3DSin(4096));
}

TEST(Numbers, RandomRepeatsFromTheSameSeedAndStaysInRange) {
  SeedRandom(1234);
  std::vector<int32_t> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random(3));
  SeedRandom(1234);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random(3), first[i]);
  for (int32_t v : first) EXPECT_TRUE(v >= 0 && v < 3);
  // Every value of a small range turns up.
  EXPECT_NE(std::count(first.begin(), first.end(), 0), 0);
  EXPECT_NE(std::count(first.begin(), first.end(), 2), 0);

  // The generator: state * 134775813 + 1, result the high half of state * n.
  SeedRandom(0);
  EXPECT_EQ(Random(1000), static_cast<int32_t>((uint64_t{1} * 1000) >> 32));
  EXPECT_EQ(RandomState(), 1u);
  EXPECT_EQ(Random(1000), static_cast<int32_t>((uint64_t{134775814} * 1000) >> 32));
  EXPECT_EQ(Random(0), 0);
  double u = RandomUnit();
  EXPECT_TRUE(u >= 0 && u < 1);
}

TEST(Numbers, SeedFromClockUsesTheHostTick) {
  HeadlessHost host;
  host.SetTick(777);
  SeedRandomFromClock();
  EXPECT_EQ(RandomState(), 777u);
}

TEST(FrameClock, TimeScaleClampsTheFrameToOneSecond) {
  HeadlessHost host;
  host.SetTick(1000);
  ResetFrameClock();
  EXPECT_EQ(FrameDelta, 1);
  EXPECT_EQ(LastTick, 1000);

  host.Advance(45);
  AdvanceFrameClock();
  EXPECT_EQ(FrameDelta, 45);
  EXPECT_FLOAT_EQ(TimeScale(90), 45);
  EXPECT_FLOAT_EQ(TimeScale(50), 25);

  host.Advance(1500);
  AdvanceFrameClock();
  EXPECT_FLOAT_EQ(TimeScale(90), 1000);
  EXPECT_EQ(FrameDelta, 1000); // the global itself is clamped
}

TEST(FrameClock, SurvivesTheTickCounterWrapping) {
  HeadlessHost host;
  host.SetTick(INT32_MAX - 5);
  ResetFrameClock();
  host.SetTick(INT32_MIN + 10);
  AdvanceFrameClock();
  EXPECT_EQ(FrameDelta, 16);
}

TEST(FrameClock, PeriodsAndChancesComeAsOftenAtEveryFrameRate) {
  HeadlessHost host;
  for (int32_t ms : {5, 16, 30, 40, 90}) {
    host.SetTick(5000);
    ResetFrameClock();
    int32_t since = LastTick, periods = 0;
    double expected = 0;
    for (int32_t t = 0; t < 4000; t += ms) {
      host.Advance(ms);
      AdvanceFrameClock();
      periods += TakePeriods(since, 80, 0, 3);
      expected += FrameChance(0.02);
    }
    EXPECT_NEAR(periods, 4000 / 80, 1) << ms << " ms frames";
    // The chances summed over the frames: how many events 4 s bring, alike at every rate.
    EXPECT_NEAR(expected, 4000 * -std::log(0.98) / 40, 4000 * 0.0002) << ms << " ms frames";
  }
  // A frame of RuleFrame has the chance as given; a long pause takes at most `most`
  // periods and drops the rest.
  host.Advance(RuleFrame);
  AdvanceFrameClock();
  EXPECT_NEAR(FrameChance(0.02), 0.02, 1e-12);
  int32_t since = LastTick - 1000;
  EXPECT_EQ(TakePeriods(since, 80, 0, 3), 3);
  EXPECT_EQ(since, LastTick);
  // Nothing is counted until more than `after` ms have passed.
  since = LastTick - 40;
  EXPECT_EQ(TakePeriods(since, 40, 40, 3), 0);
  since = LastTick - 100;
  EXPECT_EQ(TakePeriods(since, 40, 40, 3), 2);
  EXPECT_EQ(LastTick - since, 20); // the rest counts toward the next period
}

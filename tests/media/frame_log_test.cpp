// Frame timing: stages that nest keep only their own time, the timedemo's summary and the
// frame log's rows.
#include "media/frame_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace {

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double Stage(const FrameTimes& f, FrameStage s) {
  return f.StageMs[static_cast<size_t>(s)];
}

} // namespace

// Every moment of the frame is charged to exactly one stage: a load inside the world's step
// counts as loading only, and the stages add up to the frame's work.
TEST(FrameTiming, NestedStagesKeepOnlyTheirOwnTime) {
  BeginFrameWork();
  {
    StageTimer world(FrameStage::World);
    Sleep(2);
    {
      StageTimer load(FrameStage::Load);
      Sleep(6);
    }
  }
  const FrameTimes f = EndFrameWork(3);
  EXPECT_GE(Stage(f, FrameStage::World), 2.0);
  EXPECT_GE(Stage(f, FrameStage::Load), 6.0);
  EXPECT_EQ(Stage(f, FrameStage::Draw), 0.0);
  const double sum = std::accumulate(f.StageMs.begin(), f.StageMs.end(), 0.0);
  EXPECT_NEAR(sum, f.WorkMs, 0.01);
  EXPECT_GE(f.WorkMs, 8.0);
  EXPECT_EQ(f.Level, 3);
  // Sleeping takes no processor time.
  EXPECT_LT(f.CpuMs, f.WorkMs);

  // Off, a timer charges nothing.
  SetFrameTiming(false);
  { StageTimer off(FrameStage::Sound); }
  SetFrameTiming(true);
}

TEST(FrameTiming, SummaryGivesMedianNearestRankPercentileAndWorst) {
  struct Case {
    std::vector<double> Ms;
    double Seconds, Fps, Median, P99, Worst;
  };
  std::vector<double> hundred(100, 5.0);
  hundred[99] = 40; // one frame in a hundred is over the 99th percentile
  std::vector<double> twoHundred(200, 5.0);
  twoHundred[0] = twoHundred[1] = twoHundred[2] = 30; // three in two hundred reach it
  const Case cases[] = {
      {{4, 1, 3}, 0.008, 375, 3, 4, 4},
      {{1, 2, 3, 10}, 0.016, 250, 2.5, 10, 10},
      {hundred, 0.535, 100 / 0.535, 5, 5, 40},
      {twoHundred, 1.05, 200 / 1.05, 5, 30, 30},
  };
  for (const Case& c : cases) {
    const FrameSummary s = SummariseFrames(c.Ms, c.Seconds);
    EXPECT_EQ(s.Frames, static_cast<int64_t>(c.Ms.size()));
    EXPECT_NEAR(s.Fps, c.Fps, 1e-9);
    EXPECT_EQ(s.MedianMs, c.Median);
    EXPECT_EQ(s.P99Ms, c.P99);
    EXPECT_EQ(s.WorstMs, c.Worst);
  }
  const FrameSummary none = SummariseFrames({}, 0);
  EXPECT_EQ(none.Frames, 0);
  EXPECT_EQ(none.Fps, 0);
  EXPECT_EQ(FrameSummaryLine("LEVEL01.rec", SummariseFrames({1, 2, 3, 10}, 0.016)),
            "LEVEL01.rec: 4 frames, 0.02 s, 250.0 fps; frame time median 2.50 ms, 99th "
            "percentile 10.00 ms, worst 10.00 ms");
}

// A frame's time runs from its start to the next frame's start, so each row is written when
// the next frame comes; the last one, with nothing after it, takes its work.
TEST(FrameTiming, LogWritesOneRowPerFrameTimedToTheNextStart) {
  TempDir dir;
  const std::string path = dir / "frames.csv";
  {
    FrameLog log(path);
    ASSERT_TRUE(log.Good());
    FrameTimes a;
    a.StartMs = 0;
    a.WorkMs = 4;
    a.CpuMs = 3.5;
    a.StageMs[static_cast<size_t>(FrameStage::World)] = 1;
    a.StageMs[static_cast<size_t>(FrameStage::Load)] = 2;
    a.Level = 2;
    FrameTimes b;
    b.StartMs = 16.5;
    b.WorkMs = 3;
    log.Add(a);
    log.Add(b);
    EXPECT_TRUE(log.Close());
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "frame,time_ms,frame_ms,work_ms,cpu_ms,world_ms,queue_ms,draw_ms,present_ms,sound_ms,"
            "load_ms,level\n"
            "1,0.000,16.500,4.000,3.500,1.000,0.000,0.000,0.000,0.000,2.000,2\n"
            "2,16.500,3.000,3.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0\n");

  EXPECT_FALSE(FrameLog(dir / "no/such/folder/frames.csv").Good());
}

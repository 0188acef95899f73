// Where a frame's time goes: each frame's work timed by stage (the world, queueing faces,
// drawing, presenting, sound and music, loading), for the frame log and the timedemo. The
// timing reads the processor's clocks, never the host's: it is no part of the game, and a
// replay plays the same whether it is on or off.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class FrameStage { Other, World, Queue, Draw, Present, Sound, Load, Count };
constexpr size_t FrameStageCount = static_cast<size_t>(FrameStage::Count);

// The stages' names, as the frame log's columns call them (without "_ms").
extern const char* const FrameStageNames[FrameStageCount];

// Stages are timed only while timing is on; otherwise a StageTimer costs one test.
void SetFrameTiming(bool on);

// Charges the time while it lives to its stage, and the time before it to the stage around
// it: stages nest, each keeping only its own time (a level loaded inside the world's step
// is loading, not the world).
class StageTimer {
public:
  explicit StageTimer(FrameStage stage);
  ~StageTimer();
  StageTimer(const StageTimer&) = delete;
  StageTimer& operator=(const StageTimer&) = delete;

private:
  FrameStage Outer = FrameStage::Other;
  bool Active = false;
};

// One frame as timed, in milliseconds.
struct FrameTimes {
  double StartMs = 0; // when its work began, from the first frame's start
  double WorkMs = 0;  // from the start of its work to the end of it (no waiting for the pace)
  double CpuMs = 0;   // the processor time of the game's thread in that work
  std::array<double, FrameStageCount> StageMs{};
  int32_t Level = 0; // the level played, counting from 1; 0 on the other screens
};

// Starts timing a frame's work (and turns timing on).
void BeginFrameWork();
// Ends it: the frame's times.
FrameTimes EndFrameWork(int32_t level);

// Frame times as the timedemo sums them up.
struct FrameSummary {
  int64_t Frames = 0;
  double Seconds = 0, Fps = 0;
  double MedianMs = 0, P99Ms = 0, WorstMs = 0;
};
// From each frame's time (start to start) and the whole run's length in seconds. The 99th
// percentile is the time 99 frames in 100 stay within (nearest rank); no frames give zeros.
FrameSummary SummariseFrames(std::vector<double> frameMs, double seconds);
// The summary as the timedemo prints it, in one line.
std::string FrameSummaryLine(const std::string& name, const FrameSummary& s);

// The frame log: one CSV row per frame, written as the next frame begins (a frame's time runs
// to the start of the next) or when the log is closed.
class FrameLog {
public:
  // Opens path for writing, with its header; Good() says whether that worked.
  explicit FrameLog(const std::string& path);
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;
  bool Good() const { return File && !Failed; }
  // A frame's times; the row of the frame before is written now.
  void Add(const FrameTimes& frame);
  // Writes the last row (its time is its work) and closes the file; false when a write failed.
  bool Close();

private:
  void Write(const FrameTimes& frame, double frameMs);
  std::FILE* File = nullptr;
  bool Failed = false;
  bool Held = false;
  FrameTimes Last;
  int64_t Count = 0;
};

// Frame timing by stage, the timedemo's summary and the frame log's rows.
#include "media/frame_log.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

// Indexed by FrameStage, so the order must follow the enum; "other" at index 0 gets no log column,
// since the header and row loops start at 1.
const char* const FrameStageNames[FrameStageCount] = {"other",   "world", "queue", "draw",
                                                      "present", "sound", "load"};

namespace {

using Clock = std::chrono::steady_clock;

// Shared by StageTimer, BeginFrameWork and EndFrameWork: Mark is the moment up to which time has
// been charged, and Current is the stage that the time since Mark goes to.
struct TimingState {
  bool On = false;
  bool Started = false; // the first frame has begun
  Clock::time_point First, FrameStart, Mark;
  double CpuStart = 0;
  FrameStage Current = FrameStage::Other;
  std::array<double, FrameStageCount> StageMs{};
};
TimingState Timing;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time of the calling thread, so BeginFrameWork and EndFrameWork must run on the same
// thread for CpuMs to mean anything.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The time since the last mark goes to the stage that ran it.
void ChargeCurrent() {
  const Clock::time_point now = Clock::now();
  Timing.StageMs[static_cast<size_t>(Timing.Current)] += MsBetween(Timing.Mark, now);
  Timing.Mark = now;
}

} // namespace

void SetFrameTiming(bool on) {
  Timing.On = on;
}

// Active is fixed here, so turning timing off while a timer lives still lets its destructor
// restore Outer.
StageTimer::StageTimer(FrameStage stage) : Active(Timing.On) {
  if (!Active) return;
  ChargeCurrent();
  Outer = Timing.Current;
  Timing.Current = stage;
}

StageTimer::~StageTimer() {
  if (!Active) return;
  ChargeCurrent();
  Timing.Current = Outer;
}

// First is taken only at the first frame, so StartMs counts from it; the stage sums restart at
// zero every frame.
void BeginFrameWork() {
  Timing.On = true;
  const Clock::time_point now = Clock::now();
  if (!Timing.Started) Timing.First = now;
  Timing.Started = true;
  Timing.FrameStart = Timing.Mark = now;
  Timing.CpuStart = ThreadCpuMs();
  Timing.Current = FrameStage::Other;
  Timing.StageMs.fill(0);
}

// Charging the last span moves Mark to now, so WorkMs ends here and the stage times add up to it.
FrameTimes EndFrameWork(int32_t level) {
  ChargeCurrent();
  FrameTimes f;
  f.StartMs = MsBetween(Timing.First, Timing.FrameStart);
  f.WorkMs = MsBetween(Timing.FrameStart, Timing.Mark);
  f.CpuMs = ThreadCpuMs() - Timing.CpuStart;
  f.StageMs = Timing.StageMs;
  f.Level = level;
  return f;
}

// frameMs is taken by value and sorted. For 12, 30, 10 and 14 ms the sorted order is 10, 12, 14,
// 30, the median is (12 + 14) / 2 = 13, and the rank is ceil(3.96) = 4, so P99 is 30.
FrameSummary SummariseFrames(std::vector<double> frameMs, double seconds) {
  FrameSummary s;
  s.Frames = static_cast<int64_t>(frameMs.size());
  s.Seconds = seconds;
  if (frameMs.empty()) return s;
  std::sort(frameMs.begin(), frameMs.end());
  const size_t n = frameMs.size();
  s.Fps = seconds > 0 ? n / seconds : 0;
  s.MedianMs = n % 2 ? frameMs[n / 2] : (frameMs[n / 2 - 1] + frameMs[n / 2]) / 2;
  const size_t rank = static_cast<size_t>(std::ceil(0.99 * n));
  s.P99Ms = frameMs[std::clamp<size_t>(rank, 1, n) - 1];
  s.WorstMs = frameMs.back();
  return s;
}

std::string FrameSummaryLine(const std::string& name, const FrameSummary& s) {
  char line[256];
  std::snprintf(line, sizeof line,
                "%s: %lld frames, %.2f s, %.1f fps; frame time median %.2f ms, 99th percentile "
                "%.2f ms, worst %.2f ms",
                name.c_str(), static_cast<long long>(s.Frames), s.Seconds, s.Fps, s.MedianMs,
                s.P99Ms, s.WorstMs);
  return line;
}

FrameLog::FrameLog(const std::string& path) : File(std::fopen(path.c_str(), "w")) {
  if (!File) return;
  std::string header = "frame,time_ms,frame_ms,work_ms,cpu_ms";
  for (size_t i = 1; i < FrameStageCount; ++i)
    header += std::string(",") + FrameStageNames[i] + "_ms";
  header += ",level\n";
  Failed = std::fputs(header.c_str(), File) < 0;
}

FrameLog::~FrameLog() {
  Close();
}

// The held frame's time runs from its start to this frame's start: starts at 100 and 117 ms give
// it 17 ms.
void FrameLog::Add(const FrameTimes& frame) {
  if (Held) Write(Last, frame.StartMs - Last.StartMs);
  Last = frame;
  Held = true;
}

bool FrameLog::Close() {
  if (!File) return !Failed;
  // The last frame has no next start, so its row takes its work time.
  if (Held) Write(Last, Last.WorkMs);
  Held = false;
  Failed = std::fclose(File) != 0 || Failed;
  File = nullptr;
  return !Failed;
}

// Count numbers rows from 1; after one failed write, no further row is tried.
void FrameLog::Write(const FrameTimes& f, double frameMs) {
  if (!File || Failed) return;
  std::string row = std::to_string(++Count);
  char number[32];
  const auto add = [&](double ms) {
    std::snprintf(number, sizeof number, ",%.3f", ms);
    row += number;
  };
  add(f.StartMs);
  add(frameMs);
  add(f.WorkMs);
  add(f.CpuMs);
  for (size_t i = 1; i < FrameStageCount; ++i) add(f.StageMs[i]);
  row += "," + std::to_string(f.Level) + "\n";
  Failed = std::fputs(row.c_str(), File) < 0;
}

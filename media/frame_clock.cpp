// The frame clock.
#include "media/frame_clock.h"

#include <cmath>

#include "media/host.h"

int32_t LastTick = 0;
int32_t FrameDelta = 1;

void ResetFrameClock() {
  LastTick = GetTick();
  FrameDelta = 1;
}

void AdvanceFrameClock() {
  int32_t tick = GetTick();
  FrameDelta = TickSince(tick, LastTick);
  LastTick = tick;
}

double FrameChance(double p) {
  if (FrameDelta > 1000) FrameDelta = 1000;
  if (FrameDelta <= 0 || p <= 0) return 0;
  if (p >= 1) return 1;
  return 1 - std::pow(1 - p, double(FrameDelta) / RuleFrame);
}

// With since 0, LastTick 250 and period 100, n is 2 and since becomes 200, so the 50 ms left count
// toward the next period.
int32_t TakePeriods(int32_t& since, int32_t period, int32_t after, int32_t most) {
  const int32_t elapsed = TickSince(LastTick, since);
  if (period <= 0 || elapsed <= after) return 0;
  const int32_t n = elapsed / period;
  if (n > most) {
    since = LastTick;
    return most;
  }
  since = TickAfter(since, n * period);
  return n;
}

float TimeScale(float x) {
  if (FrameDelta > 1000) FrameDelta = 1000;
  return static_cast<float>(static_cast<long double>(FrameDelta) * x / 90);
}

// The frame clock.
#include "media/frame_clock.h"

#include "media/host.h"

int32_t LastTick = 0;
int32_t FrameDelta = 1;

void ResetFrameClock() {
  LastTick = GetTick();
  FrameDelta = 1;
}

void AdvanceFrameClock() {
  int32_t tick = GetTick();
  // The counter wraps; the difference of two ticks is still right modulo 2^32.
  FrameDelta = static_cast<int32_t>(static_cast<uint32_t>(tick) - static_cast<uint32_t>(LastTick));
  LastTick = tick;
}

float TimeScale(float x) {
  if (FrameDelta > 1000) FrameDelta = 1000;
  return static_cast<float>(static_cast<long double>(FrameDelta) * x / 90);
}

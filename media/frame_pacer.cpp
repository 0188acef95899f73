// Frame pacing over the host's clock.
#include "media/frame_pacer.h"

#include <algorithm>
#include <cmath>

#include "media/frame_clock.h"
#include "media/host.h"

void FramePacer::SetCap(int32_t framesPerSecond) {
  if (framesPerSecond != FramesPerSecond) Running = false;
  FramesPerSecond = framesPerSecond;
}

void FramePacer::Wait(Host& host) {
  if (FramesPerSecond <= 0) {
    Running = false;
    return;
  }
  const double period = 1000.0 / FramesPerSecond;
  const int32_t now = host.Tick();
  if (!Running) {
    Running = true;
    Base = now;
    Due = period;
  } else {
    Due += period;
  }
  const double elapsed = TickSince(now, Base);
  if (elapsed > Due + period) {
    // Late by more than a frame: no burst of frames to make up for it.
    Base = now;
    Due = 0;
    return;
  }
  const int32_t wait = static_cast<int32_t>(std::floor(Due - elapsed));
  if (wait > 0) host.Sleep(wait);
  // Keeps the numbers small on a long run.
  if (Due > 60000) {
    const int32_t whole = static_cast<int32_t>(Due) - 1000;
    Base = TickAfter(Base, whole);
    Due -= whole;
  }
}

int32_t EffectiveFrameCap(int32_t cap, bool vsync, int32_t refreshHz) {
  if (!vsync) return cap;
  if (cap <= 0) return 0;
  const int32_t refresh = refreshHz > 0 ? refreshHz : 60;
  return std::max(cap, refresh + refresh / 8);
}

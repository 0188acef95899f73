// Frame pacing: at most so many frames a second, waited out by sleeping, never spinning.
#pragma once

#include <cstdint>

class Host;

class FramePacer {
public:
  // Frames a second at most; 0 or less: as many as come.
  void SetCap(int32_t framesPerSecond);
  int32_t Cap() const { return FramesPerSecond; }
  // After a frame: sleeps through the host until the next frame is due. A frame that came
  // late starts the count afresh rather than letting the next ones hurry to catch up. The
  // host is the platform's own, never a recording's: pacing is no part of the game.
  void Wait(Host& host);

private:
  int32_t FramesPerSecond = 0;
  bool Running = false;
  double Due = 0;   // ms on the host's tick counter, from Base
  int32_t Base = 0; // the tick the count started at
};

// The frame cap in effect: the player's cap, except that a display that presents at its own
// refresh (vsync) is left to set the pace, with the cap only as a guard above its rate for a
// driver that takes vsync and does not wait.
int32_t EffectiveFrameCap(int32_t cap, bool vsync, int32_t refreshHz);

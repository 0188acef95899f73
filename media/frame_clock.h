// The frame clock: every speed is given per 90 ms and scaled by the last frame's time.
#pragma once

#include <cstdint>

extern int32_t LastTick;   // tick of the previous frame
extern int32_t FrameDelta; // ms since the previous frame

// After long operations (loads, screen changes) so the next frame sees no huge delta.
void ResetFrameClock();
// Start of a frame: FrameDelta := tick - LastTick, LastTick := tick.
void AdvanceFrameClock();
// x per 90 ms scaled to this frame; clamps FrameDelta itself to 1000 first.
float TimeScale(float x);

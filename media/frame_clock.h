// The frame clock: every speed is given per 90 ms and scaled by the last frame's time.
#pragma once

#include <cstdint>

extern int32_t LastTick;   // tick of the previous frame
extern int32_t FrameDelta; // ms since the previous frame

// Milliseconds from then to now on the tick counter, right across its wrap (after 24.8
// days) and for any two ticks a recording may hold.
inline int32_t TickSince(int32_t now, int32_t then) {
  return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}
// The tick ms after t, wrapping like the counter.
inline int32_t TickAfter(int32_t t, int32_t ms) {
  return static_cast<int32_t>(static_cast<uint32_t>(t) + static_cast<uint32_t>(ms));
}

// After long operations (loads, screen changes) so the next frame sees no huge delta.
void ResetFrameClock();
// Start of a frame: FrameDelta := tick - LastTick, LastTick := tick.
void AdvanceFrameClock();
// x per 90 ms scaled to this frame; clamps FrameDelta itself to 1000 first.
float TimeScale(float x);

// The frame time, in ms, at which the rules that act once a frame keep the values they
// were tuned with, whatever the frame rate: the climbing speed, a sentry's chance of a
// new goal, the pace of animated textures. 40 ms, 25 frames a second, is the rhythm the
// fades step in.
constexpr int32_t RuleFrame = 40;

// The chance that something with chance p in a frame of RuleFrame ms happens in this
// frame: as often per second at every frame rate (FrameDelta clamped as by TimeScale).
double FrameChance(double p);

// Whole periods of `period` ms since `since` that are over by LastTick, counted only once
// more than `after` ms have passed. `since` moves on by the periods taken, so the rest of
// the time counts toward the next one; beyond `most` periods the rest is dropped.
int32_t TakePeriods(int32_t& since, int32_t period, int32_t after, int32_t most);

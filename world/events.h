// Behaviour instances: every placed event runs its behaviour's commands, one per frame.
#pragma once

#include <cstdint>

// The commands of a behaviour script.
enum ScriptOp : int32_t {
  OpNone = 0,
  OpWaitForPlayer = 1,
  OpMakeFall = 2,
  OpPutObject = 3,
  OpGoto = 4,
  OpDelay = 5,
  OpPlayClip = 6,
  OpMoveTo = 7,
  OpTransformTo = 8,
};

// Runs all 256 events for one frame; now is the frame's tick.
void RunEvents(int32_t now);

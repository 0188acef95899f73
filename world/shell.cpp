// Screen fades and the status line.
#include "world/shell.h"

#include <algorithm>

#include "media/frame_clock.h"
#include "media/host.h"
#include "media/numbers.h"

bool FadeOn = false;
int32_t FadeLevel = 0;
int32_t FadeStep = 0;
int32_t FadeTick = 0;
int32_t FadeMesh = 0;
bool FadeDone = false;
int32_t FadeAction = 0;

bool StatusOn = false;
int32_t StatusLeft = 0;
std::string StatusText;

void StartFade(int32_t direction) {
  if (FadeOn) return;
  FadeOn = true;
  FadeLevel = direction < 0 ? 16 : 0;
  FadeStep = direction;
  FadeMesh = Random(3);
  FadeDone = false;
  FadeTick = GetTick();
  ResetFrameClock();
}

void StepFade() {
  // Only a running fade steps: a finished one must not raise FadeDone again.
  if (!FadeOn) return;
  // The part of a step a frame leaves over counts toward the next, so a fade takes 17
  // steps of 40 ms at every frame rate.
  const int32_t steps = TakePeriods(FadeTick, 40, 40, 3);
  if (steps == 0) return;
  FadeLevel += steps * FadeStep;
  if (FadeLevel < 0 || FadeLevel > 16) FadeOn = false;
  if (FadeLevel > 16) FadeDone = true;
}

void ShowStatus(const std::string& text) {
  StatusOn = true;
  StatusText = text;
  StatusLeft = 10000;
}

bool StepStatus() {
  if (!StatusOn) return false;
  StatusLeft -= FrameDelta;
  if (StatusLeft < 0) StatusOn = false;
  return true;
}

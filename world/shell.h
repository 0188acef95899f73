// Screen fades and the status line: the state the world and the screens share, without
// any drawing.
#pragma once

#include <cstdint>
#include <string>

extern bool FadeOn;        // a fade is running
extern int32_t FadeLevel;  // 0 clear .. 16 fully covered
extern int32_t FadeStep;   // +1 fade out, -1 fade in
extern int32_t FadeTick;   // tick of the last fade step
extern int32_t FadeMesh;   // transition mesh 0..2 of the running fade
extern bool FadeDone;      // a fade out reached full coverage
extern int32_t FadeAction; // on FadeDone in play: 1 back to the title, 2 next level

extern bool StatusOn;
extern int32_t StatusLeft; // ms
extern std::string StatusText;

// Starts a fade out (+1) or in (-1); ignored while a fade runs.
void StartFade(int32_t direction);
// Steps the running fade by the time since its last step: one level per 40 ms, at most
// three per frame. A fade out that passes 16 ends with FadeDone; a fade in ends silently.
void StepFade();

// Shows text on the status line for 10 s.
void ShowStatus(const std::string& text);
// Counts the status line down by this frame's time. True when the line is drawn in this
// frame (also in the frame in which it runs out).
bool StepStatus();

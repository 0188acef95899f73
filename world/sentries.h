// Sentries: what they see, how they decide and how they float through the level.
#pragma once

#include <cstdint>

#include "world/level.h"

// Angles from one point toward another, in angle units 0..32767: yaw 0 along +z and 8192
// along +x, positive pitch up.
void AimAngles(float& yaw, float& pitch, float fromX, float fromY, float fromZ, float toX,
               float toY, float toZ);

// At level start: reseeds the random generator with the level's seed and sets every
// sentry up at its file position and heading.
void InitSentries();

// Whether nothing solid stands between two cells; sight reaches 15 cells along the
// longest axis, and the target cell itself counts.
bool LineOfSight(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz);
// Whether the sentry sees the hero's cell: in sight and within its cone of view.
bool SentrySees(const SentryStuff& sentry, int32_t cx, int32_t cy, int32_t cz);

// Decisions of every sentry: chase what it sees, else wander between random goals.
void SentryThink();
// Moves every sentry toward its goal, without gravity.
void MoveSentries();

// The sentries in use: 1..SentryCount, none for a negative count.
int32_t ActiveSentries();

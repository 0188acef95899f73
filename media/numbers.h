// The shared numbers: truncation, rounding, integer division, angles and the random generator.
#pragma once

#include <cstdint>

// Toward zero, saturated to the 32-bit range; NaN gives 0.
int32_t Trunc(double value);
// To the nearest integer, halves to even, saturated to the 32-bit range; NaN gives 0.
int32_t Rounded(double value);
// Integer division toward zero; division by zero gives 0 and INT32_MIN / -1 saturates.
int32_t DivTrunc(int32_t a, int32_t b);

// Angles: 32768 units a turn, converted to radians with pi taken as 3.1415.
float G3DSin(int32_t angle);
float G3DCos(int32_t angle);

// One 32-bit linear congruential generator shared by the whole program, so that
// a level replays the same way from the same seed and the same frames.
void SeedRandom(uint32_t seed);
// Seeds from the host's clock (program start).
void SeedRandomFromClock();
uint32_t RandomState();
// 0 <= result < n; 0 when n <= 0.
int32_t Random(int32_t n);
// 0 <= result < 1.
double RandomUnit();

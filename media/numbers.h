// The shared numbers: truncation, rounding, integer division, angles and the random generator.
#pragma once

#include <cstdint>

// The 32-bit limit a value beyond the range saturates to; NaN gives 0.
int32_t Saturated(double value);

// Toward zero, saturated to the 32-bit range; NaN gives 0.
inline int32_t Trunc(double value) {
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
  return Saturated(value);
}

// To the nearest integer, halves to even, saturated to the 32-bit range; NaN gives 0.
// Exact whatever the processor's rounding mode: the fraction left by truncation is exact.
inline int32_t Rounded(double value) {
  if (!(value > -4294967296.0 && value < 4294967296.0)) return Saturated(value);
  const int64_t whole = static_cast<int64_t>(value);
  const double fraction = value - static_cast<double>(whole);
  // Flags added as numbers rather than tested: the fraction is as likely above a half as
  // below, so a branch on it would be mispredicted half the time.
  const int64_t odd = whole & 1;
  const int64_t up = int64_t{fraction > 0.5} | (int64_t{fraction == 0.5} & odd);
  const int64_t down = int64_t{fraction < -0.5} | (int64_t{fraction == -0.5} & odd);
  const int64_t r = whole + up - down;
  if (r > 2147483647) return 2147483647;
  if (r < -2147483647 - 1) return -2147483647 - 1;
  return static_cast<int32_t>(r);
}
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

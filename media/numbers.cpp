// Shared numbers.
#include "media/numbers.h"

#include <cmath>
#include <limits>

#include "media/host.h"

namespace {

// 16384 units make half a turn, so an angle of 8192 becomes 3.1415 / 2 = 1.57075 radians.
constexpr long double AngleToRadians = 3.1415L / 16384.0L;

uint32_t RandSeed = 0;

// Unsigned arithmetic wraps modulo 2^32; each Random and RandomUnit call steps exactly once,
// whatever its argument, so the sequence of draws depends only on the seed and the number of
// calls.
void StepRandom() {
  RandSeed = RandSeed * 134775813u + 1u;
}

} // namespace

// Reached only for NaN or a value outside the 32-bit range; its sign picks the limit.
int32_t Saturated(double value) {
  if (std::isnan(value)) return 0;
  return value > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

int32_t DivTrunc(int32_t a, int32_t b) {
  if (b == 0) return 0;
  // The one quotient that overflows int32.
  if (a == std::numeric_limits<int32_t>::min() && b == -1)
    return std::numeric_limits<int32_t>::max();
  return a / b;
}

float G3DSin(int32_t angle) {
  return static_cast<float>(std::sin(angle * AngleToRadians));
}
float G3DCos(int32_t angle) {
  return static_cast<float>(std::cos(angle * AngleToRadians));
}

void SeedRandom(uint32_t seed) {
  RandSeed = seed;
}

void SeedRandomFromClock() {
  SeedRandom(static_cast<uint32_t>(GetTick()));
}

uint32_t RandomState() {
  return RandSeed;
}

int32_t Random(int32_t n) {
  StepRandom();
  if (n <= 0) return 0;
  // Multiply and shift maps the seed onto 0..n-1: with seed 2^31 and n 10, 2^31 * 10 >> 32 gives
  // 5.
  return static_cast<int32_t>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n)) >> 32);
}

double RandomUnit() {
  StepRandom();
  return RandSeed / 4294967296.0;
}

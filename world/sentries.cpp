// Sentries.
#include "world/sentries.h"

#include <algorithm>
#include <cmath>

#include "media/frame_clock.h"
#include "media/numbers.h"
#include "world/collision.h"
#include "world/movebox.h"

namespace {

constexpr double HalfTurnRadians = 3.14159;

float ToAngleUnits(double radians) {
  double a = radians * 16384 / HalfTurnRadians;
  if (a < 0) a += 32768;
  return static_cast<float>(a);
}

// The wandering modes act once the goal is reached or the way is blocked.
bool GoalReached(const SentryStuff& s) {
  return std::fabs(s.Spread) < 10 || s.Stuck;
}

} // namespace

void AimAngles(float& yaw, float& pitch, float fromX, float fromY, float fromZ, float toX,
               float toY, float toZ) {
  const double dx = double{toX} - fromX, dy = double{toY} - fromY, dz = double{toZ} - fromZ;
  double a;
  if (dz == 0)
    a = dx >= 0 ? HalfTurnRadians / 2 : -HalfTurnRadians / 2;
  else
    a = std::atan(dx / dz) + (dz < 0 ? HalfTurnRadians : 0);
  const double h = std::sqrt(dx * dx + dz * dz);
  const double p = h == 0 ? HalfTurnRadians / 2 : std::atan(dy / h);
  yaw = ToAngleUnits(a);
  pitch = ToAngleUnits(p);
}

int32_t ActiveSentries() {
  return std::clamp(Level.SentryCount, 0, SentrySlots - 1);
}

void InitSentries() {
  SeedRandom(static_cast<uint32_t>(Level.RandomSeed));
  for (int32_t i = 1; i <= ActiveSentries(); ++i) {
    SentryStuff& s = Level.Sentries[i];
    // A level file may hold any float: positions are kept within 2^24 units (their cells
    // then differ within 32 bits) and the yaw within a turn; not a number becomes 0.
    for (float* v : {&s.X, &s.Y, &s.Z})
      *v = std::isfinite(*v) ? std::clamp(*v, -16777216.0f, 16777216.0f) : 0.0f;
    s.Yaw = std::isfinite(s.Yaw) ? std::fmod(s.Yaw, 32768.0f) : 0.0f;
    s.CellX = CellOf(s.X);
    s.CellY = CellOf(s.Y);
    s.CellZ = CellOf(s.Z);
    s.Width = 130;
    s.HalfHeight = 140;
    s.Pitch = 0;
    s.Speed = 40;
    s.TargetYaw = s.Yaw;
    s.TargetPitch = 0;
    s.GoalX = s.X;
    s.GoalY = s.Y;
    s.GoalZ = s.Z;
    s.Mode = 0;
    // The last move of the level played before must not decide the first frame's mode.
    s.Spread = 0;
    s.Stuck = false;
  }
}

bool LineOfSight(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz) {
  const int64_t dx = int64_t{bx} - ax, dy = int64_t{by} - ay, dz = int64_t{bz} - az;
  int64_t n = std::max({std::llabs(dx), std::llabs(dy), std::llabs(dz)});
  if (n < 2) return true;
  if (n >= 16) return false; // sight ends at 15 cells, whatever lies between
  for (int64_t s = 1; s <= n; ++s) {
    // Each axis as a real division, rounded.
    const int32_t x = Rounded(ax + static_cast<double>(s * dx) / n);
    const int32_t y = Rounded(ay + static_cast<double>(s * dy) / n);
    const int32_t z = Rounded(az + static_cast<double>(s * dz) / n);
    const BlocStuff& b = BlocAt(GetCell(Level, x, y, z));
    if (!b.Empty && !b.Ladder && !b.Lingot) return false;
  }
  return true;
}

bool SentrySees(const SentryStuff& s, int32_t cx, int32_t cy, int32_t cz) {
  if (!LineOfSight(s.CellX, s.CellY, s.CellZ, cx, cy, cz)) return false;
  float a = 0, p = 0;
  AimAngles(a, p, s.X, s.Y, s.Z, 512.0f * cx + 256, 512.0f * cy + 256, 512.0f * cz + 256);
  if (G3DCos(Rounded(double{a} + s.Yaw)) < 0.7f) return false;
  return std::fabs(G3DCos(Rounded(double{p} + s.Pitch))) >= 0.3f;
}

void SentryThink() {
  const int32_t cx = CellOf(Player.X), cy = CellOf(Player.Y), cz = CellOf(Player.Z);
  for (int32_t i = 1; i <= ActiveSentries(); ++i) {
    SentryStuff& s = Level.Sentries[i];
    if (SentrySees(s, cx, cy, cz))
      s.Mode = 0;
    else if (s.Mode == 0)
      s.Mode = 1;

    switch (s.Mode) {
    case 0: {
      s.GoalX = Player.X;
      s.GoalY = Player.Y;
      s.GoalZ = Player.Z;
      float a = 0, p = 0;
      AimAngles(a, p, s.X, s.Y, s.Z, s.GoalX, s.GoalY, s.GoalZ);
      s.Yaw = s.TargetYaw = -a;
      s.Pitch = s.TargetPitch = p;
      break;
    }
    case 1:
      if (GoalReached(s)) s.Mode = 2;
      break;
    case 2:
      if (GoalReached(s)) {
        s.TargetYaw += TimeScale(800);
        s.GoalX = s.X;
        s.GoalY = s.Y;
        s.GoalZ = s.Z;
        // One chance in fifty per frame of RuleFrame ms, the same per second at any rate.
        if (RandomUnit() < FrameChance(1.0 / 50)) s.Mode = 3;
      }
      break;
    case 3:
      if (GoalReached(s)) {
        s.GoalX = 512.0f * Random(Level.SizeX);
        s.GoalY = 512.0f * Random(Level.SizeY);
        s.GoalZ = 512.0f * Random(Level.SizeZ);
        s.TargetYaw += static_cast<float>(Random(10000) - 5000);
        s.Mode = 1;
      }
      break;
    }
  }
}

void MoveSentries() {
  for (int32_t i = 1; i <= ActiveSentries(); ++i) {
    SentryStuff& s = Level.Sentries[i];
    // A level file may hold any float: positions are kept within 2^24 units (their cells
    // then differ within 32 bits) and the yaw within a turn; not a number becomes 0.
    for (float* v : {&s.X, &s.Y, &s.Z})
      *v = std::isfinite(*v) ? std::clamp(*v, -16777216.0f, 16777216.0f) : 0.0f;
    s.Yaw = std::isfinite(s.Yaw) ? std::fmod(s.Yaw, 32768.0f) : 0.0f;
    s.CellX = CellOf(s.X);
    s.CellY = CellOf(s.Y);
    s.CellZ = CellOf(s.Z);
    s.Yaw += TimeScale((s.TargetYaw - s.Yaw) / 5);
    s.Pitch += TimeScale((s.TargetPitch - s.Pitch) / 5);
    const float dx = (s.GoalX - s.X) / 5, dy = (s.GoalY - s.Y) / 5, dz = (s.GoalZ - s.Z) / 5;
    s.Spread = std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) + 1;
    const float v =
        s.Mode != 0 ? static_cast<float>(s.Speed) : static_cast<float>(Rounded(s.Speed * 1.5));
    const float x0 = s.X, y0 = s.Y, z0 = s.Z;
    MoveBox(s.X, s.Y, s.Z, 0, 2 * s.HalfHeight, s.Width, TimeScale(dx * v / s.Spread),
            TimeScale(dy * v / s.Spread), TimeScale(dz * v / s.Spread));
    // A tenth of the spread is a tenth of a 90 ms move: measured against this frame's
    // share of it, a short frame is not taken for a blocked way.
    const double mx = s.X - x0, my = s.Y - y0, mz = s.Z - z0;
    const double expected = TimeScale(s.Spread);
    s.Stuck = expected * expected / 100 > mx * mx + my * my + mz * mz;
  }
}

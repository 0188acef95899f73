// What the hero takes by walking into it, and what it does with button 3: levers, doors,
// digging and pushing.
#include <cmath>

#include "media/numbers.h"
#include "world/collision.h"
#include "world/objects.h"
#include "world/world_sound.h"

namespace {

constexpr float SpringSpeed = 435.2f;
constexpr float PushSpeed = 95;
constexpr int32_t BrightLight = 8704, DimLight = 1800;

// Starts an animation into final in every cell holding bloc (x outermost, z innermost).
void AnimateAll(int32_t bloc, int32_t final, int32_t anim) {
  for (int32_t x = 0; x < Level.SizeX; ++x)
    for (int32_t y = 0; y < Level.SizeY; ++y)
      for (int32_t z = 0; z < Level.SizeZ; ++z)
        if (GetCell(Level, x, y, z) == bloc) StartAnim(x, y, z, final, anim);
}

} // namespace

void OpenDoors(int32_t door) {
  const BlocStuff& d = BlocAt(door);
  if (!d.Door) return;
  AnimateAll(door, d.DoorOpen, d.AnimDoor);
}

void OperateLever(int32_t x, int32_t y, int32_t z) {
  const uint16_t lever = GetCell(Level, x, y, z);
  const BlocStuff& l = BlocAt(lever);
  if (!l.Lever) return;
  const int32_t door = l.LeverDoor;
  AnimateAll(lever, l.LeverOpen, l.LeverAnim);
  OpenDoors(door);
}

bool PushBlock(int32_t x, int32_t y, int32_t z, int32_t yaw) {
  if (!BlocAt(GetCell(Level, x, y, z)).CanPush) return false;
  if (BlocAt(GetCell(Level, x, y + 1, z)).CanPush) return false; // a stack stays
  const float s = G3DSin(yaw) * 512, c = G3DCos(yaw) * 512;
  float vx = 0, vz = 0;
  if (std::fabs(s) > std::fabs(c))
    vx = s > 0 ? PushSpeed : -PushSpeed;
  else
    vz = c > 0 ? PushSpeed : -PushSpeed;
  return StartFall(x, y, z, vz, 0, vx);
}

void TakeObjects() {
  PlayerStuff& p = Player;
  const int32_t x = CellOf(p.X), y = CellOf(p.Y), z = CellOf(p.Z);
  const BlocStuff& o = BlocAt(GetCell(Level, x, y, z));
  auto taken = [&] { PlayWorldSound(o.ActionSound, p.X, p.Y, p.Z, o.ActionVolume); };
  if (o.Lingot) {
    SetCell(Level, x, y, z, 0);
    taken();
    if (o.LingotCount < 1) OpenDoors(o.LingotDoor);
  }
  if (o.Timer) {
    SetCell(Level, x, y, z, 0);
    Level.TimerOn = true;
    Level.TimerLeft += o.TimerDuration;
    taken();
  }
  if (o.Spring) {
    p.FallSpeed = SpringSpeed;
    taken();
  }
  if (o.OneUp) {
    SetCell(Level, x, y, z, 0);
    if (p.Lives < 99) ++p.Lives;
    taken();
  }
  if (o.LightSwitch) {
    SetCell(Level, x, y, z, 0);
    p.TargetLight = p.TargetLight == BrightLight ? DimLight : BrightLight;
    taken();
  }
}

void ActOnTarget() {
  PlayerStuff& p = Player;
  const int32_t tx = p.TargetX, ty = p.TargetY, tz = p.TargetZ;
  // The object as it was before any of the three acts changed the cell.
  const BlocStuff& b = BlocAt(GetCell(Level, tx, ty, tz));
  const bool dig = b.Dig, push = b.CanPush, lever = b.Lever;
  if (dig) {
    DigCell(tx, ty, tz, 10000);
    p.StunLeft = 125;
  }
  if (push && std::fabs(p.Y - 512.0 * ty) < p.BoxHeight) {
    const int32_t yaw = Rounded(p.Yaw);
    const double dx = 512.0 * tx + 256 - p.X, dz = 512.0 * tz + 256 - p.Z;
    const double n = std::sqrt(dx * dx + dz * dz);
    const double c = n == 0 ? 0 : (G3DCos(yaw) * dz - G3DSin(yaw) * dx) / n;
    // Only a hero facing the block within about 26.6 degrees of a grid axis pushes it.
    if (std::fabs(c) > 0.6) {
      PushBlock(tx, ty, tz, yaw);
      p.StunLeft = 175;
      p.VelX = p.VelZ = 0;
    }
  }
  if (lever) {
    OperateLever(tx, ty, tz);
    p.StunLeft = 75;
  }
}

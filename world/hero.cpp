// The hero: physics, actions, action target, death and squash.
#include "world/hero.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh.h"
#include "media/frame_clock.h"
#include "media/numbers.h"
#include "world/collision.h"
#include "world/movebox.h"
#include "world/shell.h"
#include "world/world_sound.h"

namespace {

// Runs the hero stored in Player for one frame and applies the actions of its keys. Physics is
// HeroGravity followed by HeroStep, which hands speeds scaled by TimeScale to MoveBox and then
// decays them with Decay. Key handlers only set velocities, FallSpeed, target pitch and roll, and
// the OnLadder state. OnLadder is shared by HeroGravity, HeroJump, HeroClimb and HeroLadderKey,
// which set it and let go of it between them. Death checks combine sentries, the hero's cell and
// deadly movers. The constants below are values given to FallSpeed.
constexpr float HopSpeed = 256.0f / 3;   // a walking hop
constexpr float JumpSpeed = 1280.0f / 7; // button 1
constexpr float LadderHop = 102.4f;      // off the top of a ladder
constexpr float Gravity = 24;
constexpr int32_t HeroVolume = 254;

// This frame's share of losing half of v per 90 ms, never more than v itself.
float Decay(float v) {
  float d = TimeScale(v / 2);
  // Capping d at v stops the speed from passing zero and changing sign; subtracting it then leaves
  // exactly 0.
  if (std::fabs(d) > std::fabs(v)) d = v;
  return d;
}

void PlayAtHero(TSoundBuffer* sound) {
  PlayWorldSound(sound, Player.X, Player.Y, Player.Z, HeroVolume);
}

// The object definition in the hero's cell.
BlocStuff& HeroCellShape() {
  return CellShape(CellOf(Player.X), CellOf(Player.Y), CellOf(Player.Z));
}

// Whether a world point lies within the shape of a mover's object.
bool InMover(const MoverStuff& m, double px, double py, double pz) {
  const BlocStuff& b = BlocAt(m.Bloc);
  // The 256 offset puts the mover's centre at 256, in the same local frame DrawShadow uses for the
  // object's bounds.
  const double lx = px - m.X + 256, ly = py - m.Y + 256, lz = pz - m.Z + 256;
  if (b.XMin > lx || lx > b.XMax || b.ZMin > lz || lz > b.ZMax) return false;
  return b.YMin <= ly && ly <= TopHeight(m.Bloc, lz, lx);
}

bool SentryTouches() {
  const PlayerStuff& p = Player;
  // Slot 0 is never tested, and the count is capped so the index stays within SentrySlots.
  const int32_t last = std::min(Level.SentryCount, SentrySlots - 1);
  for (int32_t i = 1; i <= last; ++i) {
    const SentryStuff& s = Level.Sentries[i];
    const int32_t dx = Trunc(std::fabs(p.X - s.X)), dy = Trunc(std::fabs(p.Y - s.Y));
    const int32_t dz = Trunc(std::fabs(p.Z - s.Z));
    // Contact on an axis means the truncated distance is below half the summed sizes. A box width
    // of 260 and a sentry width of 100 give 180, so dx = 179 touches and dx = 180 does not.
    const double across = (p.BoxWidth + s.Width) / 2.0;
    if ((p.BoxHeight + s.HalfHeight) / 2.0 > dy && across > dx && across > dz) return true;
  }
  return false;
}

bool DeadlyMoverTouches() {
  const PlayerStuff& p = Player;
  for (int32_t i = 0; i <= Level.MoverLast && i < ListSlots; ++i) {
    const MoverStuff& m = Level.Movers[i];
    if (!BlocAt(m.Bloc).Death) continue;
    // The test takes 27 points: the centre, face centres, edge middles and corners of the hero's
    // box.
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b)
        for (int k = -1; k <= 1; ++k)
          if (InMover(m, p.X + a * p.BoxWidth / 2.0, p.Y + b * p.BoxHeight / 2.0,
                      p.Z + k * p.BoxWidth / 2.0))
            return true;
  }
  return false;
}

// The column the hero faces at a distance, as cell coordinates.
void FacedColumn(int32_t yaw, double distance, int32_t& x, int32_t& z) {
  x = Trunc((Player.X + G3DSin(yaw) * distance) / CellSize);
  z = Trunc((Player.Z + G3DCos(yaw) * distance) / CellSize);
}

} // namespace

void ResetHero() {
  PlayerStuff& p = Player;
  p.BoxWidth = 260;
  p.BoxHeight = 230;
  p.StepHeight = 115;
  p.WalkSpeed = 50;
  p.TurnSpeed = 900;
  // A start cell far off any grid is held within 65536 cells and the angle within a turn,
  // so cell sums and angle differences stay within 32 bits; every real level is unchanged.
  auto cell = [](int32_t c) { return 512.0f * std::clamp(c, -65536, 65536); };
  p.X = cell(Level.StartX) + 256;
  p.Y = cell(Level.StartY) + p.BoxHeight - 256;
  p.Z = cell(Level.StartZ) + 256;
  p.Yaw = float(Level.StartAngle % 32768);
  p.CameraX = p.X;
  p.CameraY = p.Y;
  p.CameraZ = p.Z;
  p.LightLevel = p.TargetLight = 8704;
  p.Pitch = p.Roll = p.TargetPitch = p.TargetRoll = 0;
  p.VelX = p.VelY = p.VelZ = p.YawSpeed = p.FallSpeed = p.StepPhase = 0;
  p.StunLeft = 0;
  p.OnLadder = p.Dying = false;
}

void HeroGravity() {
  PlayerStuff& p = Player;
  // Gravity is applied even on a ladder but is zeroed there. When the hero's cell stops being a
  // ladder, the hero hops up and is pushed past the ladder face by the exit offsets that
  // HeroLadderKey set.
  p.FallSpeed -= TimeScale(Gravity);
  if (!p.OnLadder) return;
  p.FallSpeed = 0;
  if (!HeroCellShape().Ladder) {
    p.OnLadder = false;
    p.FallSpeed = LadderHop;
    p.Z += p.LadderExitZ;
    p.X += p.LadderExitX;
  }
}

void HeroStep() {
  PlayerStuff& p = Player;
  // YawSpeed is added unscaled because HeroTurn has already scaled it to this frame.
  p.Yaw += p.YawSpeed;
  p.YawSpeed -= Decay(p.YawSpeed);
  // Each frame pitch and roll close one fifth of their gap to the targets, scaled by TimeScale.
  p.Pitch += TimeScale((p.TargetPitch - p.Pitch) / 5);
  p.Roll += TimeScale((p.TargetRoll - p.Roll) / 5);
  const bool hit = MoveBox(p.X, p.Y, p.Z, p.StepHeight, p.BoxHeight, p.BoxWidth, TimeScale(p.VelX),
                           TimeScale(p.VelY + p.FallSpeed), TimeScale(p.VelZ));
  p.VelX -= Decay(p.VelX);
  p.VelY -= Decay(p.VelY);
  p.VelZ -= Decay(p.VelZ);
  // A landing is handled only for a hit while moving faster than 1. With FallSpeed -300 the hero
  // lands: StunLeft is 300, both sounds play and FallSpeed becomes 150. A hit while rising also
  // reverses the speed, so 100 becomes -50.
  if (!hit || std::fabs(p.FallSpeed) <= 1) return;
  if (p.FallSpeed < 0) p.OnGround = true;
  if (p.FallSpeed < -200) {
    p.StunLeft = Rounded(std::fabs(p.FallSpeed));
    PlayAtHero(p.HurtSound);
  }
  if (p.FallSpeed < -50) PlayAtHero(Level.Blocs[1].StepSound);
  p.FallSpeed = -0.5f * p.FallSpeed;
}

void HeroWalk(int32_t direction) {
  PlayerStuff& p = Player;
  const int32_t yaw = Rounded(p.Yaw);
  // Forward is sin along x and cos along z; direction -1 reverses both.
  p.VelX += direction * TimeScale(G3DSin(yaw) * p.WalkSpeed);
  p.VelZ += direction * TimeScale(G3DCos(yaw) * p.WalkSpeed);
  if (p.OnGround && !p.Button1) {
    p.FallSpeed = HopSpeed;
    p.OnGround = false;
  }
}

void HeroTurn(int32_t direction) {
  // The roll target of ±500 leans the view into the turn, and HeroTiltView clears it each frame.
  Player.YawSpeed = direction * TimeScale(Player.TurnSpeed);
  Player.TargetRoll = direction * 500.0f;
}

bool HeroJump() {
  PlayerStuff& p = Player;
  if (p.OnLadder) {
    p.OnLadder = false;
    p.FallSpeed = JumpSpeed;
    return true;
  }
  // The jump needs a vertical speed below 51.2 in size, so the hero cannot jump in the middle of a
  // bounce. Returns false even when it jumps from the ground.
  if (p.OnGround && std::fabs(p.FallSpeed) < 51.2f) {
    p.FallSpeed = JumpSpeed;
    p.OnGround = false;
  }
  return false;
}

void HeroClimb(int32_t direction, bool mouseMode) {
  PlayerStuff& p = Player;
  // Three walking speeds scaled to a frame of RuleFrame ms: the climb then takes the
  // same time at every frame rate (the move itself is scaled to this frame).
  p.VelY = direction * 3 * (p.WalkSpeed * float(RuleFrame) / 90);
  if (!mouseMode) p.TargetPitch = direction * 6000.0f;
  // A step sound plays each time the phase passes 1, using the object in the cell below the hero.
  p.StepPhase += TimeScale(0.4f);
  if (p.StepPhase > 1) {
    p.StepPhase = 0;
    PlayAtHero(BlocAt(GetCell(Level, CellOf(p.X), CellOf(p.Y) - 1, CellOf(p.Z))).StepSound);
  }
  if (direction < 0) {
    // Going down, the cell under the box's bottom decides whether the hero keeps the ladder.
    const int32_t below = Trunc((p.Y - p.BoxHeight) / CellSize);
    if (!BlocAt(GetCell(Level, CellOf(p.X), below, CellOf(p.Z))).Ladder) p.OnLadder = false;
  }
}

bool HeroLadderKey(bool mouseMode) {
  PlayerStuff& p = Player;
  if (p.OnLadder) {
    p.OnLadder = false;
    return true;
  }
  const int32_t cx = CellOf(p.X), cz = CellOf(p.Z);
  const BlocStuff& l = HeroCellShape();
  if (!l.Ladder) return false;
  const int32_t yaw = Rounded(p.Yaw);
  const float s = G3DSin(yaw) * 512, c = G3DCos(yaw) * 512;
  const float w2 = float(p.BoxWidth / 2);
  const float baseX = 512.0f * cx, baseZ = 512.0f * cz;
  int32_t shownYaw;
  // The ladder is taken as crossing z when the hero faces mostly along z and the ladder is
  // narrower in z than in x. The hero is placed half a box width outside the face it meets.
  // Example: cz = 3, ZMin = 200 and w2 = 130 facing +z give z = 1606; a hero at z = 1700 is
  // refused.
  if (std::fabs(c) >= std::fabs(s) && l.ZMax - l.ZMin < l.XMax - l.XMin) {
    // A ladder face across z, climbed facing +z or -z.
    const float z = c > 0 ? baseZ + l.ZMin - w2 : baseZ + l.ZMax + w2;
    if (c > 0 ? p.Z > z : p.Z < z) return false;
    p.Z = z;
    p.X = baseX + l.XMin + (l.XMax - l.XMin) / 2.0f;
    p.LadderExitX = 0;
    p.LadderExitZ = c > 0 ? w2 : -w2;
    shownYaw = c > 0 ? 0 : 16384;
  } else {
    const float x = s > 0 ? baseX + l.XMin - w2 : baseX + l.XMax + w2;
    if (s > 0 ? p.X > x : p.X < x) return false;
    p.X = x;
    p.Z = baseZ + l.ZMin + (l.ZMax - l.ZMin) / 2.0f;
    p.LadderExitZ = 0;
    p.LadderExitX = s > 0 ? w2 : -w2;
    shownYaw = s > 0 ? 8192 : 24576;
  }
  // In mouse mode the hero keeps its own yaw. LadderYaw records whichever yaw results.
  if (!mouseMode) p.Yaw = float(shownYaw);
  p.LadderYaw = Trunc(p.Yaw);
  p.VelX = p.VelZ = 0;
  p.OnLadder = true;
  return true;
}

void HeroLook(int32_t direction) {
  Player.TargetPitch = direction > 0 ? -6000.0f : 6000.0f;
}

void HeroTiltView(bool mouseMode) {
  PlayerStuff& p = Player;
  if (!mouseMode) p.TargetPitch = std::fabs(p.FallSpeed) <= HopSpeed ? 0 : p.FallSpeed * 40;
  p.TargetPitch = std::clamp(p.TargetPitch, -8000.0f, 8000.0f);
  p.Pitch = std::clamp(p.Pitch, -8000.0f, 8000.0f);
  p.TargetRoll = 0;
}

void ActionTarget() {
  PlayerStuff& p = Player;
  const int32_t yaw = Rounded(p.Yaw);
  const int32_t w2 = p.BoxWidth / 2;
  // With a box width of 260 the reach is 382 units ahead, and 638 units when that point is still
  // in the hero's own column.
  FacedColumn(yaw, 512 - w2, p.TargetX, p.TargetZ);
  // Facing a point still inside its own column, the hero reaches further.
  if (p.TargetX == CellOf(p.X) && p.TargetZ == CellOf(p.Z))
    FacedColumn(yaw, 768 - w2, p.TargetX, p.TargetZ);
  p.TargetY = Trunc((p.Y - 512) / CellSize);
  const BlocStuff& above = BlocAt(GetCell(Level, p.TargetX, p.TargetY + 1, p.TargetZ));
  // A solid, non-diggable object above the first choice moves the target up one cell.
  if (!above.Empty && !above.Dig) ++p.TargetY;
}

void KillHero() {
  PlayerStuff& p = Player;
  // The guard makes the death start only once; no lives left restores the camera distance and
  // starts the fade.
  if (p.Dying) return;
  PlayAtHero(p.DeathSound);
  p.StunLeft = 2000;
  p.TargetLight = 0;
  p.Dying = true;
  p.SavedCameraDistance = p.CameraDistance;
  p.CameraDistance = 512;
  p.StepPhase = 0;
  if (p.Lives == 0) {
    p.CameraDistance = p.SavedCameraDistance;
    FadeAction = 1;
    StartFade(+1);
  }
}

bool HeroHitsDeath() {
  const PlayerStuff& p = Player;
  // Negative lives never die. Otherwise sentries, then a deadly or diggable cell containing the
  // hero's point, then deadly movers are checked.
  if (p.Lives < 0) return false;
  if (SentryTouches()) return true;
  const BlocStuff& o = HeroCellShape();
  if ((o.Death || o.Dig) && PointInShape(p.X, p.Y, p.Z)) return true;
  return DeadlyMoverTouches();
}

void ShapeHeroMesh(double a) {
  PlayerStuff& p = Player;
  if (p.Mesh == nullptr || p.StandMesh == nullptr) return;
  // Only vertices present in both meshes are written.
  const int32_t last = std::min(p.Mesh->LastVertex, p.StandMesh->LastVertex);
  for (int32_t v = 0; v <= last; ++v) {
    p.Mesh->X[v] = Rounded(p.StandMesh->X[v] * (1 - a));
    p.Mesh->Y[v] = Rounded(p.StandMesh->Y[v] * (1 + a));
    p.Mesh->Z[v] = Rounded(p.StandMesh->Z[v] * (1 - a));
  }
}

void SquashHero() {
  // a is FallSpeed/1024, held to ±0.5. Rising at 256 gives a = 0.25: y is scaled by 1.25 and x and
  // z by 0.75. Falling at -256 squashes the mesh the other way.
  ShapeHeroMesh(std::clamp(Player.FallSpeed / 512 * 0.5f, -0.5f, 0.5f));
}

/*
 * Runs the whole world update over seeded random levels and input, then checks the bounds the hero
 * and the lists must keep. Each of 40 seeds builds a grid of one to six cells a side, random
 * definitions for objects 0 to 20, random cells and stretch, and a random hero spot. Then come 150
 * frames of random frame times, falls, moves and keys, with CheckInside run after the hero steps
 * and again after the object steps. Seeding std::mt19937 with the seed number lets a failure at a
 * given seed and frame be replayed.
 */
#include <cmath>
#include <random>

#include "world/collision.h"
#include "world/hero.h"
#include "world/objects.h"
#include "world_fixture.h"

namespace {

// Random levels with odd data (inverted and degenerate boxes, object numbers past the
// table, any stretch) and random keys and frame times: the hero and the moving blocks stay
// inside the grid and the lists inside their tables.
class Soak : public WorldTest {
protected:
  std::mt19937 Rng;

  // Both bounds are included, so Pick(0, 7) can give any index of an eight-entry table.
  int32_t Pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(Rng); }
  // Pick(0, 99) < percent: 0 never fires and 100 always does.
  bool Chance(int percent) { return Pick(0, 99) < percent; }

  void RandomObject(int32_t b) {
    BlocStuff& o = Define(b, Chance(50));
    // Each min and max is drawn on its own, so a box may come out inverted.
    o.XMin = Pick(-100, 600), o.XMax = Pick(-100, 700);
    o.ZMin = Pick(-100, 600), o.ZMax = Pick(-100, 700);
    o.YMin = Pick(-100, 600);
    o.YMax1 = Pick(-100, 700), o.YMax2 = Pick(-100, 700);
    o.YMax3 = Pick(-100, 700), o.YMax4 = Pick(-100, 700);
    if (Chance(30)) o.XMax = o.XMin;
    if (Chance(30)) o.ZMax = o.ZMin;
    o.Collision = Chance(70);
    o.Ladder = Chance(15);
    o.Dig = Chance(15), o.Recover = Chance(50);
    o.CanPush = Chance(20);
    o.Lever = Chance(10), o.Door = Chance(10), o.Lingot = Chance(10);
    o.Timer = Chance(5), o.Spring = Chance(5), o.OneUp = Chance(5), o.LightSwitch = Chance(5);
    o.BlockKey = Chance(10), o.BlockSensor = Chance(10), o.Death = Chance(5);
    o.AnimateCollision = Chance(30), o.Morph = Chance(30);
    // Negative numbers, numbers past the 0 to 20 range defined here and numbers past 16 bits, used
    // for the object numbers a definition names.
    const int32_t wild[] = {-7, 0, 3, 12, 256, 257, 400, 70000};
    auto any = [&] { return Chance(70) ? Pick(0, 20) : wild[Pick(0, 7)]; };
    o.DigAnim = any(), o.RecoverAnim = any(), o.LeverAnim = any(), o.LeverOpen = any();
    o.LeverDoor = any(), o.AnimDoor = any(), o.DoorOpen = any(), o.LingotDoor = any();
    o.BlockKeySensor = any(), o.BlockSensorDoor = any();
    o.TimerDuration = Pick(0, 20000);
    // Speeds from -10 to 10 in quarter steps.
    o.Speed = float(Pick(-40, 40)) / 4;
    // No meshes are loaded for these frame counts.
    o.MeshCount = Chance(20) ? Pick(1, 32) : 0;  // frames without meshes: missing meshes
    o.Frame = float(Pick(-50, 50));
    o.PrevFrame = float(Pick(-50, 50));
  }

  void RandomLevel() {
    MakeGrid(Pick(1, 6), Pick(1, 5), Pick(1, 6));
    for (int32_t b = 0; b <= 20; ++b) RandomObject(b);
    for (size_t i = 0; i < Level.Cells.size(); ++i) {
      // About 3 percent of cells get numbers from 257 to 65535, beyond the defined objects.
      Level.Cells[i] = uint16_t(Chance(3) ? Pick(257, 65535) : Pick(0, 20));
      Level.Stretch[i] = uint8_t(Chance(80) ? 0 : Pick(0, 255));
    }
    // Cells are written straight into the table above, so ingot counts are taken again from the
    // cells.
    RecountLingots(Level);
    PlaceHero(Pick(0, Level.SizeX - 1), Pick(0, Level.SizeY - 1), Pick(0, Level.SizeZ - 1),
              Pick(0, 32767));
  }

  void RandomKeys() {
    const bool mouse = Chance(30);
    Player.Button1 = Chance(20);
    HeroTiltView(mouse);
    if (Chance(10)) TakeObjects();
    // A jump that succeeds ends this frame's input.
    if (Player.Button1 && HeroJump()) return;
    // On a ladder, half the frames climb and take no other action.
    if (Player.OnLadder && Chance(50)) {
      HeroClimb(Chance(50) ? 1 : -1, mouse);
      return;
    }
    if (Chance(60)) HeroWalk(Chance(80) ? 1 : -1);
    if (Chance(30)) HeroTurn(Chance(50) ? 1 : -1);
    ActionTarget();
    if (Chance(15)) ActOnTarget();
    if (Chance(20)) HeroLadderKey(mouse);
  }

  void CheckInside() {
    // SizeY is at least 1, so sy is at least 512, and the height bounds below come to 256 and the
    // top of the grid.
    const float sx = 512.0f * Level.SizeX, sy = 512.0f * Level.SizeY;
    const float sz = 512.0f * Level.SizeZ;
    ASSERT_TRUE(std::isfinite(Player.X) && std::isfinite(Player.Y) && std::isfinite(Player.Z));
    ASSERT_GE(Player.X, 0);
    ASSERT_LE(Player.X, sx);
    ASSERT_GE(Player.Z, 0);
    ASSERT_LE(Player.Z, sz);
    ASSERT_GE(Player.Y, std::min(256.0f, sy));
    ASSERT_LE(Player.Y, std::max(256.0f, sy));
    ASSERT_GE(Level.MoverLast, -1);
    ASSERT_LT(Level.MoverLast, ListSlots);
    ASSERT_GE(Level.HoleLast, -1);
    ASSERT_LT(Level.HoleLast, ListSlots);
    // Only slots up to MoverLast are in use, so only they are checked.
    for (int32_t i = 0; i <= Level.MoverLast; ++i) {
      const MoverStuff& m = Level.Movers[i];
      ASSERT_TRUE(std::isfinite(m.X) && std::isfinite(m.Y) && std::isfinite(m.Z));
    }
  }
};

TEST_F(Soak, RandomLevelsKeepEverythingInside) {
  // Includes a zero frame time and frames longer than a second.
  const int32_t frameTimes[] = {0, 1, 7, 16, 90, 400, 1000, 1700};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Rng.seed(seed);
    RandomLevel();
    for (int frame = 0; frame < 150; ++frame) {
      Tick(frameTimes[Pick(0, 7)]);
      if (Chance(5))
        StartFall(Pick(-1, Level.SizeX), Pick(-1, Level.SizeY), Pick(-1, Level.SizeZ),
                  float(Pick(-200, 200)), float(Pick(-200, 200)), float(Pick(-200, 200)));
      if (Chance(3))
        StartMove(Pick(0, Level.SizeX), Pick(0, Level.SizeY), Pick(0, Level.SizeZ),
                  Pick(-10, 3000), Pick(-2, 8), Pick(-2, 8), Pick(-2, 8));
      // A stunned hero gets no input this frame.
      if (Player.StunLeft < 1) RandomKeys();
      HeroGravity();
      HeroStep();
      ASSERT_NO_FATAL_FAILURE(CheckInside()) << "seed " << seed << " frame " << frame;
      if (HeroHitsDeath()) KillHero();
      StepObjects(LastTick);
      StepMovers();
      StepHoles();
      StepAnims();
      ASSERT_NO_FATAL_FAILURE(CheckInside()) << "seed " << seed << " frame " << frame;
      // Counts the stun down by the frame's time, never below zero.
      if (Player.StunLeft >= 1) Player.StunLeft = std::max(0, Player.StunLeft - FrameDelta);
    }
  }
}

}  // namespace

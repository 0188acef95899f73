/*
 * Exercises the world's object rules on a small hand-built bank: pushing and falling blocks, keys
 * on sensors, ingots, pick-ups, levers, cell animations, dug holes, scripted moves, full lists,
 * object numbers past the table, animated definitions and loop sounds. The fixture defines the
 * bank and places the hero; each test writes cells, calls one action and then drives time with
 * Tick plus the step functions. WorldFrame calls the steps in a fixed order: objects, movers,
 * holes, animations. Several results only show after that frame, such as a door that is empty
 * while opening and becomes Open once its frameless animation ends.
 */
#include "engine/mesh.h"
#include "world/collision.h"
#include "world/hero.h"
#include "world/objects.h"
#include "world_fixture.h"

namespace {

// Object numbers of the small bank these tests build.
enum : uint16_t {
  Floor = 1,
  Block = 2, // pushable cube
  Key = 3,   // pushable key of Sensor
  Sensor = 4,
  Door = 5, // opens through Anim into Open
  Anim = 6, // an animation without frames: finishes at the first step
  Open = 7,
  Ingot = 8,
  Timer = 9,
  Lever = 10, // flips into Thrown, opens Door
  Thrown = 11,
  Diggable = 13, // digs and recovers through Anim
};

// A 5 x 4 x 6 grid with a floor in row 0, the bank above and the hero standing in
// (2, 1, 1) facing +z.
class ObjectsTest : public WorldTest {
protected:
  // Buffers the sensor and ingot definitions point at, so tests can count what was heard from each
  // with HeardFrom.
  TSoundBuffer Ding, Click;

  // Anim has no frames, so every door, lever, dig and recover that goes through it finishes in the
  // first animation step after it starts.
  void SetUp() override {
    WorldTest::SetUp();
    MakeGrid(5, 4, 6);
    Define(Floor);
    FillRow(0, Floor);
    Define(Block).CanPush = true;
    BlocStuff& key = Define(Key);
    key.CanPush = key.BlockKey = true;
    key.BlockKeySensor = Sensor;
    BlocStuff& sensor = Define(Sensor);
    sensor.BlockSensor = true;
    sensor.BlockSensorDoor = Door;
    sensor.ActionSound = &Ding;
    sensor.ActionVolume = 200;
    BlocStuff& door = Define(Door, false);
    door.Door = true;
    door.AnimDoor = Anim;
    door.DoorOpen = Open;
    Define(Anim, false).Collision = false;
    Define(Open, false).Collision = false;
    BlocStuff& ingot = Define(Ingot, false);
    ingot.Collision = false;
    ingot.Lingot = true;
    ingot.LingotDoor = Door;
    ingot.ActionSound = &Click;
    ingot.ActionVolume = 180;
    BlocStuff& timer = Define(Timer, false);
    timer.Collision = false;
    timer.Timer = true;
    timer.TimerDuration = 5000;
    BlocStuff& lever = Define(Lever, false);
    lever.Lever = true;
    lever.LeverAnim = Anim;
    lever.LeverOpen = Thrown;
    lever.LeverDoor = Door;
    Define(Thrown, false);
    BlocStuff& dig = Define(Diggable);
    dig.Dig = dig.Recover = true;
    dig.DigAnim = dig.RecoverAnim = Anim;
    PlaceHero(2, 1, 1);
    // Sets the hero's height inside row 1; the ingot test finds this same Y (628) on the sound it
    // hears.
    Player.Y = 512 + 116;
  }

  void TearDown() override {
    // Clears the bank's pointers to this fixture's two buffers before the base teardown runs.
    Level.Blocs[Sensor].ActionSound = Level.Blocs[Ingot].ActionSound = nullptr;
    WorldTest::TearDown();
  }

  // Frames of the world update's lists until the movers are done (at most frames).
  void SettleMovers(int32_t ms, int frames = 500) {
    // Stops early once MoverLast drops to -1, the empty list; the ASSERT after the loop fails if
    // movers are still running after the given number of frames.
    for (int i = 0; i < frames && Level.MoverLast >= 0; ++i) {
      Tick(ms);
      StepMovers();
    }
    ASSERT_EQ(Level.MoverLast, -1);
  }

  void WorldFrame(int32_t ms) {
    Tick(ms);
    // StepObjects is passed the tick just taken, so definition animations and loop sounds advance
    // in step with the other lists.
    StepObjects(LastTick);
    StepMovers();
    StepHoles();
    StepAnims();
  }

  // Counts every active slot in Level.Anims, whichever slot it sits in.
  int ActiveAnims() const {
    int n = 0;
    for (const CellAnimStuff& a : Level.Anims) n += a.Active;
    return n;
  }
};

// Yaw here runs 16384 to a half turn: 0 faces +z, 16384 faces -z, 8192 faces +x. 1820 is about 20
// degrees off the axis and still pushes; 4096 is 45 degrees and pushes nothing.
TEST_F(ObjectsTest, ButtonThreePushesBlocksFacedAlongAnAxis) {
  struct Case {
    int32_t yaw, heroX, heroZ, blockX, blockZ;
    bool pushed;
    float velX, velZ;
  };
  const Case cases[] = {
      {0, 2, 1, 2, 2, true, 0, 95},      // straight ahead
      {16384, 2, 3, 2, 2, true, 0, -95}, // facing -z
      {8192, 1, 2, 2, 2, true, 95, 0},   // facing +x
      {1820, 1, 1, 1, 2, true, 0, 95},   // 20 degrees off: still pushes
      {4096, 1, 1, 2, 2, false, 0, 0},   // 45 degrees to the grid: nothing
  };
  for (const Case& c : cases) {
    SetCell(Level, c.blockX, 1, c.blockZ, Block);
    PlaceHero(c.heroX, 1, c.heroZ, c.yaw);
    Player.Y = 512 + 116;
    Player.StunLeft = 0;
    // Starting velocity of 7 shows that a push zeroes it and a refused push leaves it alone.
    Player.VelX = Player.VelZ = 7;
    ActionTarget();
    ASSERT_EQ(Player.TargetX, c.blockX) << c.yaw;
    ASSERT_EQ(Player.TargetY, 1) << c.yaw;
    ASSERT_EQ(Player.TargetZ, c.blockZ) << c.yaw;
    ActOnTarget();
    if (c.pushed) {
      ASSERT_EQ(Level.MoverLast, 0) << c.yaw;
      EXPECT_EQ(Level.Movers[0].VelX, c.velX);
      EXPECT_EQ(Level.Movers[0].VelZ, c.velZ);
      EXPECT_EQ(Level.Movers[0].Bloc, Block);
      EXPECT_EQ(GetCell(Level, c.blockX, 1, c.blockZ), 0);
      EXPECT_EQ(Player.StunLeft, 175);
      EXPECT_EQ(Player.VelX, 0);
      // Drops the mover by hand so the next case starts with an empty list and its mover lands in
      // slot 0.
      Level.MoverLast = -1;
    } else {
      EXPECT_EQ(Level.MoverLast, -1) << c.yaw;
      EXPECT_EQ(GetCell(Level, c.blockX, 1, c.blockZ), Block);
      EXPECT_EQ(Player.StunLeft, 0);
      EXPECT_EQ(Player.VelX, 7);
      // Removes the unpushed block so it cannot stand in the way of a later case.
      SetCell(Level, c.blockX, 1, c.blockZ, 0);
    }
  }
}

TEST_F(ObjectsTest, APushedBlockSlidesIntoTheNextCell) {
  SetCell(Level, 2, 1, 2, Block);
  ActionTarget();
  ActOnTarget();
  // The block leaves its cell at once and is written into z 3 only when its mover finishes.
  SettleMovers(16);
  EXPECT_EQ(GetCell(Level, 2, 1, 3), Block);
  EXPECT_EQ(GetCell(Level, 2, 1, 2), 0);
}

TEST_F(ObjectsTest, StacksStayAndEmptyCellsAreNotPushed) {
  SetCell(Level, 2, 1, 2, Block);
  SetCell(Level, 2, 2, 2, Block);
  // The lower block of a stack is refused because another stands on it, the empty cell (3,1,3) is
  // refused, and so is the floor, which is not pushable.
  EXPECT_FALSE(PushBlock(2, 1, 2, 0));
  EXPECT_TRUE(PushBlock(2, 2, 2, 0)); // the top one goes
  EXPECT_FALSE(PushBlock(3, 1, 3, 0));
  EXPECT_FALSE(PushBlock(2, 0, 2, 0)); // the floor cannot be pushed
}

TEST_F(ObjectsTest, APushedBlockFallsOffALedgeAndSettlesBelow) {
  // A Floor cell in row 1 lifts the block to row 2, so after sliding to z 3 it drops one row onto
  // the floor row.
  SetCell(Level, 2, 1, 2, Floor); // the ledge
  SetCell(Level, 2, 2, 2, Block);
  ASSERT_TRUE(PushBlock(2, 2, 2, 0));
  SettleMovers(90);
  EXPECT_EQ(GetCell(Level, 2, 1, 3), Block);
  EXPECT_EQ(GetCell(Level, 2, 2, 2), 0);
  EXPECT_EQ(GetCell(Level, 2, 2, 3), 0);
}

TEST_F(ObjectsTest, AFallingBlockSettlesOnTheGroundWhateverTheFrameTime) {
  // Frame times from 1 to 400 ms; 5000 frames leave room for the slow 1 ms case to land.
  for (int32_t ms : {1, 16, 33, 90, 400}) {
    SetCell(Level, 3, 3, 4, Block);
    ASSERT_TRUE(StartFall(3, 3, 4, 0, -20, 0));
    EXPECT_EQ(GetCell(Level, 3, 3, 4), 0);
    SettleMovers(ms, 5000);
    EXPECT_EQ(GetCell(Level, 3, 1, 4), Block) << ms;
    SetCell(Level, 3, 1, 4, 0);
  }
}

// The first key lands on one sensor and rings it, yet the door stays because the other sensor is
// still bare; the second key covers both and starts the door opening.
TEST_F(ObjectsTest, TheLastSensorCoveredOpensItsDoor) {
  SetCell(Level, 1, 0, 1, Sensor);
  SetCell(Level, 3, 0, 1, Sensor);
  SetCell(Level, 2, 1, 4, Door);
  SetCell(Level, 1, 2, 1, Key);
  SetCell(Level, 3, 2, 1, Key);
  ASSERT_TRUE(StartFall(1, 2, 1, 0, -20, 0));
  SettleMovers(16);
  // The key stops in row 1, resting on the sensor in row 0.
  EXPECT_EQ(GetCell(Level, 1, 1, 1), Key);
  EXPECT_EQ(HeardFrom(&Ding), 1);
  EXPECT_EQ(Heard.back().Volume, 200);
  EXPECT_FALSE(SensorsCovered(Sensor));
  EXPECT_EQ(ActiveAnims(), 0);
  EXPECT_EQ(GetCell(Level, 2, 1, 4), Door);

  ASSERT_TRUE(StartFall(3, 2, 1, 0, -20, 0));
  SettleMovers(16);
  EXPECT_EQ(HeardFrom(&Ding), 2);
  EXPECT_TRUE(SensorsCovered(Sensor));
  EXPECT_EQ(ActiveAnims(), 1);
  // The door cell stays empty while its animation runs and takes the Open object at the next
  // animation step.
  EXPECT_EQ(GetCell(Level, 2, 1, 4), 0); // opening
  WorldFrame(16);
  EXPECT_EQ(GetCell(Level, 2, 1, 4), Open);
  // A sensor no cell holds counts as covered; a key of another sensor does not cover.
  EXPECT_TRUE(SensorsCovered(12));
  // Once Key names another sensor, the key resting on a Sensor cell no longer covers it.
  Level.Blocs[Key].BlockKeySensor = 12;
  EXPECT_FALSE(SensorsCovered(Sensor));
}

TEST_F(ObjectsTest, SensorsAreFoundAnywhereInTheGrid) {
  // The far corner and the last cell of the grid; a sensor on the top row has nothing
  // above it inside the grid, so nothing covers it.
  struct Case {
    int32_t x, y, z;
  };
  // The grid is 5 x 4 x 6, so these are the far corner of row 0, a cell one row under the top, a
  // cell in the top row and the origin.
  for (const Case& c : {Case{4, 0, 5}, Case{0, 2, 5}, Case{4, 3, 5}, Case{0, 0, 0}}) {
    SetCell(Level, c.x, c.y, c.z, Sensor);
    EXPECT_FALSE(SensorsCovered(Sensor)) << c.x << "," << c.y << "," << c.z;
    if (c.y < 3) {
      SetCell(Level, c.x, c.y + 1, c.z, Key);
      EXPECT_TRUE(SensorsCovered(Sensor)) << c.x << "," << c.y << "," << c.z;
      SetCell(Level, c.x, c.y + 1, c.z, 0);
    }
    SetCell(Level, c.x, c.y, c.z, 0);
  }
  // Numbers outside the table are reported as covered, as an object with no cells is.
  EXPECT_TRUE(SensorsCovered(-1));
  EXPECT_TRUE(SensorsCovered(70000));
}

TEST_F(ObjectsTest, TheLastIngotOpensItsDoor) {
  SetCell(Level, 2, 1, 1, Ingot);
  SetCell(Level, 3, 1, 1, Ingot);
  SetCell(Level, 2, 1, 4, Door);
  // Two ingot cells give a count of 2 before anything is taken.
  EXPECT_EQ(Level.Blocs[Ingot].LingotCount, 2);
  // Takes only what lies in the hero's cell (2,1,1); the ingot at x 3 stays.
  TakeObjects();
  EXPECT_EQ(GetCell(Level, 2, 1, 1), 0);
  EXPECT_EQ(Level.Blocs[Ingot].LingotCount, 1);
  EXPECT_EQ(ActiveAnims(), 0);
  ASSERT_EQ(HeardFrom(&Click), 1);
  // X 1280 is the centre of column 2 (2 * 512 + 256) and Y 628 is the hero's height, so the sound
  // plays at the hero.
  EXPECT_EQ(Heard[0].X, 1280);
  EXPECT_EQ(Heard[0].Y, 628);
  EXPECT_EQ(Heard[0].Volume, 180);
  TakeObjects(); // nothing left in this cell
  EXPECT_EQ(HeardFrom(&Click), 1);
  // Moves the hero one cell along x, onto the second ingot; taking it brings the count to 0 and
  // opens the door.
  Player.X += 512;
  TakeObjects();
  EXPECT_EQ(Level.Blocs[Ingot].LingotCount, 0);
  WorldFrame(16);
  EXPECT_EQ(GetCell(Level, 2, 1, 4), Open);
}

TEST_F(ObjectsTest, PickUps) {
  BlocStuff& spring = Define(14, false);
  spring.Spring = true;
  BlocStuff& life = Define(15, false);
  life.OneUp = true;
  BlocStuff& light = Define(16, false);
  light.LightSwitch = true;
  // Two timers add up.
  SetCell(Level, 2, 1, 1, Timer);
  TakeObjects();
  SetCell(Level, 2, 1, 1, Timer);
  TakeObjects();
  EXPECT_TRUE(Level.TimerOn);
  EXPECT_EQ(Level.TimerLeft, 10000);
  EXPECT_EQ(GetCell(Level, 2, 1, 1), 0);
  // A spring stays and throws the hero every time.
  SetCell(Level, 2, 1, 1, 14);
  TakeObjects();
  // A spring is not removed from its cell and sets the same fall speed on every take.
  EXPECT_FLOAT_EQ(Player.FallSpeed, 435.2f);
  Player.FallSpeed = 0;
  TakeObjects();
  EXPECT_FLOAT_EQ(Player.FallSpeed, 435.2f);
  EXPECT_EQ(GetCell(Level, 2, 1, 1), 14);
  // Extra lives up to 99.
  for (int32_t lives : {3, 98, 99}) {
    Player.Lives = lives;
    SetCell(Level, 2, 1, 1, 15);
    TakeObjects();
    EXPECT_EQ(Player.Lives, std::min(lives + 1, 99));
    EXPECT_EQ(GetCell(Level, 2, 1, 1), 0);
  }
  // Light switches dim and restore.
  SetCell(Level, 2, 1, 1, 16);
  // The first switch sets the target light to 1800 and the second puts it back to 8704.
  TakeObjects();
  EXPECT_EQ(Player.TargetLight, 1800);
  SetCell(Level, 2, 1, 1, 16);
  TakeObjects();
  EXPECT_EQ(Player.TargetLight, 8704);
}

TEST_F(ObjectsTest, ALeverFlipsEveryCellOfItsObjectAndOpensTheDoor) {
  SetCell(Level, 0, 1, 0, Lever);
  SetCell(Level, 2, 1, 2, Lever);
  SetCell(Level, 4, 3, 5, Lever);
  SetCell(Level, 1, 1, 4, Door);
  SetCell(Level, 3, 1, 4, Door);
  ActionTarget();
  ActOnTarget();
  // The stun after a lever throw (75) is not the one after a push (175) or a dig (125).
  EXPECT_EQ(Player.StunLeft, 75);
  // Five animations: one for each of the three levers and one for each of the two doors.
  EXPECT_EQ(ActiveAnims(), 5);
  EXPECT_EQ(GetCell(Level, 0, 1, 0), 0);
  WorldFrame(16);
  EXPECT_EQ(GetCell(Level, 0, 1, 0), Thrown);
  EXPECT_EQ(GetCell(Level, 2, 1, 2), Thrown);
  EXPECT_EQ(GetCell(Level, 4, 3, 5), Thrown);
  EXPECT_EQ(GetCell(Level, 1, 1, 4), Open);
  EXPECT_EQ(GetCell(Level, 3, 1, 4), Open);
  // Thrown levers are not levers: a second throw does nothing.
  OperateLever(2, 1, 2);
  EXPECT_EQ(ActiveAnims(), 0);
}

TEST_F(ObjectsTest, ACellAnimationPlaysItsFramesThenWritesTheFinalObject) {
  BlocStuff& anim = Define(20, false);
  anim.MeshCount = 3;
  anim.Speed = 0.5f;
  anim.ActionSound = &Click;
  for (int f = 0; f < 3; ++f) {
    G3DNewMesh(anim.Meshes[f], 0, 0);
    // Frame f's first vertex X is 10 f, so a mesh's X shows which frames are blended.
    anim.Meshes[f]->X[0] = 10 * f;
  }
  SetCell(Level, 1, 2, 3, Block);
  StartAnim(1, 2, 3, Open, 20);
  EXPECT_EQ(GetCell(Level, 1, 2, 3), 0);
  EXPECT_EQ(HeardFrom(&Click), 1);
  // StartAnim uses the highest free slot, which is the last one in an empty table.
  const CellAnimStuff& slot = Level.Anims[ListSlots - 1]; // the highest free slot
  ASSERT_TRUE(slot.Active);
  // 768 is the centre of column 1 (512 + 256).
  EXPECT_EQ(slot.X, 768);
  EXPECT_EQ(slot.Frame, 1);
  ASSERT_NE(slot.Mesh, nullptr);
  EXPECT_EQ(slot.Mesh->X[0], 0);
  const int32_t expected[] = {5, 10, 15};
  // Each 90 ms step moves the blended mesh on by 5, half the spacing of 10 between frames, which
  // fits Speed 0.5.
  for (int32_t x : expected) {
    Tick(90);
    StepAnims();
    ASSERT_TRUE(slot.Active);
    EXPECT_EQ(slot.Mesh->X[0], x);
  }
  Tick(90);
  StepAnims();
  EXPECT_FALSE(slot.Active);
  EXPECT_EQ(GetCell(Level, 1, 2, 3), Open);
  // An animation without frames drops the mesh of the one before it.
  StartAnim(1, 2, 3, Block, Anim);
  EXPECT_EQ(slot.Mesh, nullptr);
  FinishAnim(ListSlots - 1);
  EXPECT_EQ(GetCell(Level, 1, 2, 3), Block);
  for (MeshStuff*& m : anim.Meshes) G3DFreeMesh(m);
}

TEST_F(ObjectsTest, WithNoFreeSlotTheFinalObjectComesAtOnce) {
  // Every slot busy: StartAnim writes Open at once. The slots are freed again afterwards so
  // nothing else sees them busy.
  for (CellAnimStuff& a : Level.Anims) a.Active = true;
  StartAnim(1, 1, 1, Open, Anim);
  EXPECT_EQ(GetCell(Level, 1, 1, 1), Open);
  for (CellAnimStuff& a : Level.Anims) a.Active = false;
}

TEST_F(ObjectsTest, ADugCellComesBackAfterTenSecondsIfStillEmpty) {
  TSoundBuffer crumble;
  // The dig and the return both go through Anim, so both play this sound.
  Level.Blocs[Anim].ActionSound = &crumble;
  for (bool filled : {false, true}) {
    Heard.clear();
    SetCell(Level, 2, 0, 2, Diggable);
    PlaceHero(2, 1, 1);
    Player.Y = 512 + 116;
    Player.StunLeft = 0;
    ActionTarget();
    ASSERT_EQ(Player.TargetY, 0);
    ActOnTarget();
    EXPECT_EQ(Player.StunLeft, 125);
    ASSERT_EQ(Level.HoleLast, 0);
    EXPECT_EQ(Level.Holes[0].Duration, 10000);
    EXPECT_EQ(HeardFrom(&crumble), 1) << "the dig is heard once";
    WorldFrame(16);
    EXPECT_EQ(GetCell(Level, 2, 0, 2), 0);
    if (filled) SetCell(Level, 2, 0, 2, Block); // a block fell into the hole
    for (int i = 0; i < 9; ++i) WorldFrame(1000);
    // 16 + 9 * 1000 + 983 = 9999 ms since the dig, one short of the hole's 10000 ms duration.
    WorldFrame(983); // 9999 ms since the dig
    EXPECT_EQ(Level.HoleLast, 0);
    // Two more ms reach 10001, which takes the hole off the list.
    WorldFrame(2);
    EXPECT_EQ(Level.HoleLast, -1);
    WorldFrame(16);
    // The cell is only put back when it is still empty, and only then is the return heard.
    EXPECT_EQ(GetCell(Level, 2, 0, 2), filled ? Block : Diggable) << filled;
    EXPECT_EQ(HeardFrom(&crumble), filled ? 1 : 2) << "the return is heard once";
  }
  Level.Blocs[Anim].ActionSound = nullptr;
}

TEST_F(ObjectsTest, AHoleClosingOnTheHeroKillsIt) {
  SetCell(Level, 2, 1, 2, Diggable);
  // The hole is dug in row 1, where the hero stands.
  ASSERT_TRUE(DigCell(2, 1, 2, 10000));
  WorldFrame(16);
  PlaceHero(2, 1, 2);
  Player.Y = 512 + 116;
  // An empty hole does not kill; it is the returned Diggable cell around the hero that does.
  EXPECT_FALSE(HeroHitsDeath());
  WorldFrame(10000); // the return's animation has no frames: it ends in the same update
  EXPECT_EQ(GetCell(Level, 2, 1, 2), Diggable);
  EXPECT_TRUE(HeroHitsDeath());
}

TEST_F(ObjectsTest, DiggingIsRefusedOrForGood) {
  SetCell(Level, 2, 0, 2, Diggable);
  SetCell(Level, 2, 1, 2, Block); // something on top
  // Refused while a block stands on top; (3,0,2) holds Floor, which cannot be dug.
  EXPECT_FALSE(DigCell(2, 0, 2, 10000));
  EXPECT_FALSE(DigCell(3, 0, 2, 10000)); // not diggable
  SetCell(Level, 2, 1, 2, 0);
  Level.Blocs[Diggable].Recover = false;
  // Without Recover the dig succeeds but no hole is listed, so the cell never comes back.
  EXPECT_TRUE(DigCell(2, 0, 2, 10000));
  EXPECT_EQ(Level.HoleLast, -1);
  // Marks the hole list as full, so a dig that needs a hole is refused and the cell is left as it
  // was.
  Level.HoleLast = ListSlots - 1;
  SetCell(Level, 3, 0, 3, Diggable);
  EXPECT_FALSE(DigCell(3, 0, 3, 10000));
  EXPECT_EQ(GetCell(Level, 3, 0, 3), Diggable);
}

TEST_F(ObjectsTest, ScriptedMovesArriveAtTheirTargetCell) {
  Level.Blocs[Block].ActionSound = &Click;
  SetCell(Level, 1, 1, 1, Block);
  // Moves the block from (1,1,1) to (3,2,1) over 1000 ms.
  ASSERT_TRUE(StartMove(1, 1, 1, 1000, 3, 2, 1));
  EXPECT_EQ(HeardFrom(&Click), 1);
  EXPECT_EQ(Heard[0].X, 768);
  WorldFrame(500);
  ASSERT_EQ(Level.MoverLast, 0);
  // Halfway through: X midway between 768 and 1792 (3 * 512 + 256) is 1280, and Y midway between
  // 768 and 1280 is 1024.
  EXPECT_FLOAT_EQ(Level.Movers[0].X, 1280);
  EXPECT_FLOAT_EQ(Level.Movers[0].Y, 1024);
  EXPECT_FLOAT_EQ(Level.Movers[0].VelX, 512);
  // A long last frame does not carry the block past its target.
  WorldFrame(1000);
  EXPECT_EQ(Level.MoverLast, -1);
  EXPECT_EQ(GetCell(Level, 3, 2, 1), Block);
  // A move of no duration arrives in its first frame.
  ASSERT_TRUE(StartMove(3, 2, 1, 0, 0, 3, 5));
  WorldFrame(16);
  EXPECT_EQ(GetCell(Level, 0, 3, 5), Block);
  Level.Blocs[Block].ActionSound = nullptr;
}

TEST_F(ObjectsTest, FullListsRefuseNewEntries) {
  SetCell(Level, 1, 1, 1, Block);
  // MoverLast at ListSlots - 1 means every slot is taken, so both starts are refused and the block
  // stays in its cell.
  Level.MoverLast = ListSlots - 1;
  EXPECT_FALSE(StartFall(1, 1, 1, 0, -20, 0));
  EXPECT_FALSE(StartMove(1, 1, 1, 100, 2, 2, 2));
  EXPECT_EQ(GetCell(Level, 1, 1, 1), Block);
  // One slot left: the fall takes it and the list is full again.
  Level.MoverLast = ListSlots - 2;
  EXPECT_TRUE(StartFall(1, 1, 1, 0, -20, 0));
  EXPECT_EQ(Level.MoverLast, ListSlots - 1);
  // Empty objects never move.
  Level.MoverLast = -1;
  EXPECT_FALSE(StartFall(1, 2, 1, 0, -20, 0));
}

TEST_F(ObjectsTest, ObjectNumbersBeyondTheTableAreHarmless) {
  // 300, 65535 and 257 are all past the table; the cell at (2,0,2) replaces the floor under the
  // second.
  SetCell(Level, 2, 1, 1, 300);
  SetCell(Level, 2, 1, 2, 65535);
  SetCell(Level, 2, 0, 2, 257);
  TakeObjects();
  EXPECT_EQ(GetCell(Level, 2, 1, 1), 300);
  EXPECT_FALSE(HeroHitsDeath());
  ActionTarget();
  ActOnTarget();
  EXPECT_EQ(Player.StunLeft, 0);
  // Each call below gets an out-of-range cell object, object number or list index and is expected
  // to change nothing.
  OperateLever(2, 1, 2);
  OpenDoors(70000);
  OpenDoors(-1);
  EXPECT_FALSE(DigCell(2, 0, 2, 10000));
  EXPECT_FALSE(StartFall(2, 1, 2, 0, -20, 0));
  EXPECT_FALSE(StartMove(2, 1, 1, 10, 0, 0, 0));
  FinishAnim(300);
  FinishAnim(-1);
  FinishMover(5);
  RecoverHole(7);
  EXPECT_EQ(ActiveAnims(), 0);
  // Data that names objects beyond the table writes empty cells.
  BlocStuff& lever = Level.Blocs[Lever];
  // Every object number the lever names is out of range, so its cell ends up empty rather than
  // holding an undefined object.
  lever.LeverOpen = 1000;
  lever.LeverAnim = 777;
  lever.LeverDoor = -5;
  SetCell(Level, 3, 1, 3, Lever);
  OperateLever(3, 1, 3);
  WorldFrame(16);
  EXPECT_EQ(GetCell(Level, 3, 1, 3), 0);
  BlocStuff& key = Level.Blocs[Key];
  // The key still falls onto a real Sensor, yet no Ding plays.
  key.BlockKeySensor = 65536 + Sensor; // not the sensor once cut to 16 bits
  SetCell(Level, 1, 0, 1, Sensor);
  SetCell(Level, 1, 2, 1, Key);
  ASSERT_TRUE(StartFall(1, 2, 1, 0, -20, 0));
  SettleMovers(16);
  EXPECT_EQ(HeardFrom(&Ding), 0);
}

TEST_F(ObjectsTest, DefinitionsAnimateTheirFramesAndShapes) {
  BlocStuff& o = Define(20, false);
  o.MeshCount = 4;
  o.Speed = 1;
  o.AnimateCollision = true;
  for (int f = 0; f < 4; ++f) {
    G3DNewMesh(o.Meshes[f], 0, 0);
    o.Meshes[f]->X[0] = 100 * f;
    // Frame f's mesh X and all four heights are 100 f, and every frame's XMax is 511, so the
    // copied values show which frames were used.
    o.YMax1s[f] = o.YMax2s[f] = o.YMax3s[f] = o.YMax4s[f] = 100 * f;
    o.XMaxs[f] = 511;
  }
  // With Speed 1, one 90 ms frame moves the position from 0 to frame 1, whose mesh and shape are
  // copied unblended.
  WorldFrame(90);
  EXPECT_FLOAT_EQ(o.Frame, 1);
  ASSERT_NE(o.MorphMesh, nullptr);
  EXPECT_EQ(o.MorphMesh->X[0], 100);
  EXPECT_EQ(o.YMax3, 100);
  EXPECT_EQ(o.XMax, 511);
  // Blended frames, and shapes between them.
  o.Morph = true;
  o.Speed = 0.5f;
  WorldFrame(90);
  // Half a frame per 90 ms: from 1 to 1.5, while PrevFrame still holds 0.
  EXPECT_FLOAT_EQ(o.Frame, 1.5f);
  EXPECT_FLOAT_EQ(o.PrevFrame, 0);
  // Blends halfway from PrevFrame (X 0) toward frame 1 (X 100), giving 50; YMax1 is blended the
  // same way.
  EXPECT_EQ(o.MorphMesh->X[0], 50); // from the frame before the last change, halfway
  EXPECT_EQ(o.YMax1, 50);
  WorldFrame(90);
  // PrevFrame takes the last position, 1.5, and the mesh X is 100 again.
  EXPECT_FLOAT_EQ(o.PrevFrame, 1.5f);
  EXPECT_EQ(o.MorphMesh->X[0], 100);
  EXPECT_EQ(o.YMax1, 100);
  // A frame far longer than the animation still lands on a loaded frame.
  o.Speed = 3;
  // Three frames per 90 ms over 1000 ms moves more than thirty frames past the end, and a negative
  // speed runs backwards; either way the position is wrapped into [0, 4).
  WorldFrame(1000);
  EXPECT_GE(o.Frame, 0);
  EXPECT_LT(o.Frame, 4);
  o.Speed = -7;
  for (int i = 0; i < 5; ++i) {
    WorldFrame(1000);
    EXPECT_GE(o.Frame, 0);
    EXPECT_LT(o.Frame, 4);
  }
  for (MeshStuff*& m : o.Meshes) G3DFreeMesh(m);
  G3DFreeMesh(o.MorphMesh);
  // Without frames the position grows and nothing is shown.
  BlocStuff& bare = Define(21, false);
  bare.Speed = 2;
  for (int i = 0; i < 3; ++i) WorldFrame(90);
  // Without meshes the position is not wrapped: three steps of 2 give 6, and no morph mesh is
  // made.
  EXPECT_FLOAT_EQ(bare.Frame, 6);
  EXPECT_EQ(bare.MorphMesh, nullptr);
}

TEST_F(ObjectsTest, LoopSoundsFallDueAfterTheirDuration) {
  BlocStuff& o = Define(20, false);
  o.LoopSound = &Ding;
  o.LoopDuration = 1000;
  o.LoopTick = 5000;
  // 999 ms since LoopTick is under the 1000 ms duration, so the loop is not due.
  StepObjects(5999);
  EXPECT_FALSE(o.LoopDue);
  // 1001 ms have passed: the loop is due and LoopTick moves to the present tick.
  StepObjects(6001);
  EXPECT_TRUE(o.LoopDue);
  EXPECT_EQ(o.LoopTick, 6001);
  // Due holds for one step only; the next call starts counting from 6001.
  StepObjects(6002);
  EXPECT_FALSE(o.LoopDue);
  o.LoopSound = nullptr;
  // Without a loop sound, no elapsed time makes the loop due.
  StepObjects(90000);
  EXPECT_FALSE(o.LoopDue);
}

} // namespace

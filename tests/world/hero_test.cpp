#include "engine/mesh.h"
#include "world/collision.h"
#include "world/hero.h"
#include "world_fixture.h"

namespace {

// A 4 x 5 x 6 grid with a floor of cubes (object 1) in row 0.
class HeroTest : public WorldTest {
protected:
  static constexpr float Standing = 512 + 115 + 1;
  TSoundBuffer Step, Hurt, Death;

  void SetUp() override {
    WorldTest::SetUp();
    MakeGrid(4, 5, 6);
    Define(1).StepSound = &Step;
    FillRow(0, 1);
    Player.HurtSound = &Hurt;
    Player.DeathSound = &Death;
  }

  void TearDown() override {
    Level.Blocs[1].StepSound = nullptr;
    WorldTest::TearDown();
  }

  // One frame of the hero's movement as the play frame runs it.
  void MoveFrame(int32_t ms) {
    Tick(ms);
    HeroGravity();
    HeroStep();
  }

  // Mesh objects b with a flat top at height in row 1 from z to the far end of the grid.
  void PutStep(uint16_t b, int32_t height, int32_t z) {
    BlocStuff& step = Define(b, false);
    step.YMax1 = step.YMax2 = step.YMax3 = step.YMax4 = height;
    for (; z < Level.SizeZ; ++z)
      for (int32_t x = 0; x < Level.SizeX; ++x) SetCell(Level, x, 1, z, b);
  }
};

TEST_F(HeroTest, ALevelStartDropsTheHeroOntoTheFloor) {
  Level.StartX = 1, Level.StartY = 1, Level.StartZ = 1, Level.StartAngle = 8192;
  Player.Lives = 7;
  Player.CameraDistance = 1024;
  Player.Dying = Player.OnLadder = true;
  Player.StunLeft = 1500;
  Player.FallSpeed = -400;
  Player.TargetLight = 0;
  ResetHero();
  EXPECT_FLOAT_EQ(Player.Y, 512 + 230 - 256);
  EXPECT_FLOAT_EQ(Player.CameraZ, 768);
  EXPECT_EQ(Player.Yaw, 8192);
  EXPECT_EQ(Player.Lives, 7);
  EXPECT_EQ(Player.CameraDistance, 1024);
  EXPECT_FALSE(Player.Dying || Player.OnLadder);
  EXPECT_EQ(Player.StunLeft, 0);
  EXPECT_EQ(Player.FallSpeed, 0);
  EXPECT_EQ(Player.TargetLight, 8704);
  for (int i = 0; i < 20; ++i) MoveFrame(16);
  EXPECT_NEAR(Player.Y, Standing, 2);
  EXPECT_TRUE(Player.OnGround);
  EXPECT_FLOAT_EQ(Player.X, 768);
  EXPECT_FLOAT_EQ(Player.Z, 768);
}

TEST_F(HeroTest, LandingsStunBounceAndSound) {
  struct Case {
    float fall;
    int32_t stun;
    bool hurt, step;
  };
  for (const Case& c :
       {Case{-300, 300, true, true}, Case{-100, 0, false, true}, Case{-30, 0, false, false}}) {
    Heard.clear();
    PlaceHero(1, 1, 1);
    Player.Y = Standing + 20;
    Player.FallSpeed = c.fall;
    Player.StunLeft = 0;
    Player.OnGround = false;
    Tick(90);
    HeroStep();
    EXPECT_FLOAT_EQ(Player.Y, Standing);
    EXPECT_TRUE(Player.OnGround);
    EXPECT_EQ(Player.StunLeft, c.stun) << c.fall;
    EXPECT_FLOAT_EQ(Player.FallSpeed, -0.5f * c.fall);
    EXPECT_EQ(HeardFrom(&Hurt), c.hurt ? 1 : 0) << c.fall;
    EXPECT_EQ(HeardFrom(&Step), c.step ? 1 : 0) << c.fall;
    for (const HeardSound& h : Heard) {
      EXPECT_EQ(h.Volume, 254);
      EXPECT_EQ(h.Y, 628);
    }
  }
}

TEST_F(HeroTest, FallingNeverKillsAndTheGridBottomIsGround) {
  FillRow(0, 0);
  PlaceHero(1, 4, 1);
  for (int i = 0; i < 1000; ++i) MoveFrame(16);
  EXPECT_FALSE(Player.Dying);
  EXPECT_NEAR(Player.Y, 256, 5);
  EXPECT_TRUE(Player.OnGround);
}

TEST_F(HeroTest, StepsUpToTheStepHeightOnTheGround) {
  // Pushed along the floor without hops, the box climbs a 115 step but not a 116 one.
  for (int32_t height : {100, 115, 116, 200}) {
    PutStep(2, height, 3);
    PlaceHero(1, 1, 1);
    Player.VelX = Player.VelY = Player.VelZ = Player.FallSpeed = 0;
    for (int i = 0; i < 200; ++i) {
      Player.VelZ = 50;
      MoveFrame(16);
    }
    if (height <= 115) {
      EXPECT_GT(Player.Z, 3 * 512) << height;
      EXPECT_GT(Player.Y, Standing + height - 10) << height;
    } else {
      EXPECT_LT(Player.Z + Player.BoxWidth / 2, 3 * 512) << height;
      EXPECT_NEAR(Player.Y, Standing, 2) << height;
    }
  }
}

TEST_F(HeroTest, WalkingHopsOverLowStepsButNotWalls) {
  for (int32_t height : {115, 200, 511}) {
    PutStep(2, height, 3);
    PlaceHero(1, 1, 1);
    Player.VelX = Player.VelY = Player.VelZ = Player.FallSpeed = 0;
    for (int i = 0; i < 150; ++i) {
      Tick(16);
      HeroTiltView(false);
      HeroWalk(+1);
      HeroGravity();
      HeroStep();
    }
    if (height < 511)
      EXPECT_GT(Player.Z, 3 * 512) << height;
    else
      EXPECT_LT(Player.Z + Player.BoxWidth / 2, 3 * 512) << height;
  }
}

TEST_F(HeroTest, WalkingAddsSpeedAndHopsFromTheGround) {
  PlaceHero(1, 1, 1, 8192); // facing +x
  Player.OnGround = true;
  Tick(90);
  HeroWalk(+1);
  EXPECT_NEAR(Player.VelX, 50, 0.01);
  EXPECT_NEAR(Player.VelZ, 0, 0.05);
  EXPECT_FLOAT_EQ(Player.FallSpeed, 256.0f / 3);
  EXPECT_FALSE(Player.OnGround);
  HeroWalk(-1);
  EXPECT_NEAR(Player.VelX, 0, 0.01);
  // Holding button 1 walks without hopping.
  Player.OnGround = true;
  Player.FallSpeed = 0;
  Player.Button1 = true;
  HeroWalk(+1);
  EXPECT_EQ(Player.FallSpeed, 0);
  EXPECT_TRUE(Player.OnGround);
}

TEST_F(HeroTest, JumpsOnlyFromTheGroundOrOffALadder) {
  struct Case {
    bool onGround, onLadder;
    float fall;
    float after;
    bool leftLadder;
  };
  const float jump = 1280.0f / 7;
  const Case cases[] = {{true, false, 0, jump, false},
                        {true, false, 51, jump, false},
                        {true, false, 52, 52, false},
                        {false, false, 0, 0, false},
                        {false, true, 0, jump, true}};
  for (const Case& c : cases) {
    Player.OnGround = c.onGround;
    Player.OnLadder = c.onLadder;
    Player.FallSpeed = c.fall;
    EXPECT_EQ(HeroJump(), c.leftLadder);
    EXPECT_FLOAT_EQ(Player.FallSpeed, c.after);
    EXPECT_FALSE(Player.OnLadder);
  }
}

TEST_F(HeroTest, TurningAndViewEasing) {
  Tick(90);
  HeroTurn(+1);
  EXPECT_FLOAT_EQ(Player.YawSpeed, 900);
  EXPECT_FLOAT_EQ(Player.TargetRoll, 500);
  Player.TargetPitch = 1000;
  PlaceHero(1, 1, 1);
  Player.Y = Standing;
  HeroStep();
  EXPECT_FLOAT_EQ(Player.Yaw, 900);
  EXPECT_FLOAT_EQ(Player.YawSpeed, 450);
  EXPECT_FLOAT_EQ(Player.Pitch, 200);
  EXPECT_FLOAT_EQ(Player.Roll, 100);
  // A long frame takes the whole speed away, never more.
  Tick(1000);
  HeroTurn(-1);
  EXPECT_FLOAT_EQ(Player.YawSpeed, -10000);
  HeroStep();
  EXPECT_EQ(Player.YawSpeed, 0);
}

TEST_F(HeroTest, TheViewTiltsInFallsAndStaysWithinLimits) {
  struct Case {
    bool mouse;
    float fall, target, pitch;
    float wantTarget, wantPitch;
  };
  const Case cases[] = {{false, 50, 3000, 0, 0, 0},
                        {false, 100, 0, 0, 4000, 0},
                        {false, -300, 0, 9000, -8000, 8000},
                        {true, 300, 9500, -9000, 8000, -8000},
                        {true, 300, 100, 0, 100, 0}};
  for (const Case& c : cases) {
    Player.FallSpeed = c.fall;
    Player.TargetPitch = c.target;
    Player.Pitch = c.pitch;
    Player.TargetRoll = 500;
    HeroTiltView(c.mouse);
    EXPECT_FLOAT_EQ(Player.TargetPitch, c.wantTarget);
    EXPECT_FLOAT_EQ(Player.Pitch, c.wantPitch);
    EXPECT_EQ(Player.TargetRoll, 0);
  }
  HeroLook(+1);
  EXPECT_EQ(Player.TargetPitch, -6000);
  HeroLook(-1);
  EXPECT_EQ(Player.TargetPitch, 6000);
}

// A ladder (object 4, its face across z near the high z side) in rows 1 and 2 of column
// (1, 1), a ledge (object 1) beside its top in (1, 2, 2).
class LadderTest : public HeroTest {
protected:
  TSoundBuffer Rung;

  void SetUp() override {
    HeroTest::SetUp();
    BlocStuff& ladder = Define(4, false);
    ladder.Ladder = true;
    ladder.Collision = false;
    ladder.ZMin = 400;
    ladder.StepSound = &Rung;
    SetCell(Level, 1, 1, 1, 4);
    SetCell(Level, 1, 2, 1, 4);
    SetCell(Level, 1, 2, 2, 1);
    PlaceHero(1, 1, 1);
    Player.Y = Standing;
  }
};

TEST_F(LadderTest, GrabsFromTheFacedSideOnly) {
  Player.Z = 512 + 400; // too near: the box would be inside the ladder
  EXPECT_FALSE(HeroLadderKey(false));
  EXPECT_FALSE(Player.OnLadder);
  EXPECT_FLOAT_EQ(Player.Z, 912);
  Player.Z = 768;
  Player.VelX = Player.VelZ = 30;
  Player.Yaw = 300; // near enough to +z; without mouse mode the heading is set
  EXPECT_TRUE(HeroLadderKey(false));
  EXPECT_TRUE(Player.OnLadder);
  EXPECT_FLOAT_EQ(Player.Z, 512 + 400 - 130);
  EXPECT_FLOAT_EQ(Player.X, 512 + 255.5f);
  EXPECT_EQ(Player.Yaw, 0);
  EXPECT_EQ(Player.LadderYaw, 0);
  EXPECT_EQ(Player.VelX, 0);
  EXPECT_EQ(Player.VelZ, 0);
  EXPECT_FLOAT_EQ(Player.LadderExitZ, 130);
  EXPECT_EQ(Player.LadderExitX, 0);
  // The same key with button 2 lets go.
  EXPECT_TRUE(HeroLadderKey(false));
  EXPECT_FALSE(Player.OnLadder);
  // A ladder face across x, climbed facing -x; mouse mode keeps the heading.
  BlocStuff& ladder = Level.Blocs[4];
  ladder.ZMin = 0, ladder.XMax = 50;
  Player.X = 768, Player.Z = 700, Player.Yaw = 24000;
  EXPECT_TRUE(HeroLadderKey(true));
  EXPECT_FLOAT_EQ(Player.X, 512 + 50 + 130);
  EXPECT_FLOAT_EQ(Player.Z, 512 + 255.5f);
  EXPECT_FLOAT_EQ(Player.LadderExitX, -130);
  EXPECT_EQ(Player.Yaw, 24000);
  EXPECT_EQ(Player.LadderYaw, 24000);
  // No ladder in the hero's cell.
  Player.OnLadder = false;
  Player.X = 3 * 512 + 256;
  EXPECT_FALSE(HeroLadderKey(false));
}

TEST_F(LadderTest, ClimbsToTheTopAndHopsOff) {
  ASSERT_TRUE(HeroLadderKey(false));
  int frames = 0;
  while (Player.OnLadder && frames < 500) {
    Tick(16);
    HeroClimb(+1, false);
    HeroGravity();
    if (Player.OnLadder) {
      EXPECT_EQ(Player.FallSpeed, 0);
    }
    HeroStep();
    ++frames;
  }
  ASSERT_FALSE(Player.OnLadder);
  EXPECT_EQ(CellOf(Player.Y), 3);
  EXPECT_FLOAT_EQ(Player.Z, 512 + 400); // the exit offset
  EXPECT_EQ(Player.TargetPitch, 6000);
  EXPECT_GT(HeardFrom(&Step), 0); // the rungs sound like the object below the hero
  for (int i = 0; i < 100; ++i) MoveFrame(16);
  EXPECT_NEAR(Player.Y, 1024 + 512 + 116, 2); // on the ledge
}

// Climbing runs at three walking speeds per 40 ms frame, 66.7 units per 90 ms: from the
// floor of row 1 to the top of the ladder at row 3 (908 units) takes 1226 ms whatever the
// frame rate; the hero lets go in the frame after the one that takes it past the top.
TEST_F(LadderTest, ClimbingTakesTheSameTimeAtEveryFrameRate) {
  for (int32_t ms : {5, 16, 40, 90}) {
    PlaceHero(1, 1, 1);
    Player.Y = Standing;
    Player.OnLadder = false;
    Player.VelY = Player.FallSpeed = 0;
    ASSERT_TRUE(HeroLadderKey(false));
    int32_t elapsed = 0;
    while (Player.OnLadder && elapsed < 10000) {
      Tick(ms);
      elapsed += ms;
      HeroClimb(+1, false);
      HeroGravity();
      HeroStep();
    }
    const double climb = (3 * 512 - Standing) * 90 / (3 * 50 * 40 / 90.0);
    EXPECT_GE(elapsed, climb) << ms << " ms frames";
    EXPECT_LE(elapsed, climb + 2 * ms) << ms << " ms frames";
  }
}

TEST_F(LadderTest, ClimbingDownLetsGoAboveTheGround) {
  ASSERT_TRUE(HeroLadderKey(false));
  Player.Y = 1300;
  int frames = 0;
  while (Player.OnLadder && frames < 500) {
    Tick(16);
    HeroClimb(-1, true);
    HeroGravity();
    HeroStep();
    ++frames;
  }
  ASSERT_FALSE(Player.OnLadder);
  EXPECT_LT(Player.Y, 512 + 230);
  EXPECT_EQ(Player.TargetPitch, 0); // mouse mode leaves the pitch alone
}

TEST_F(HeroTest, TheActionTargetIsTheFacedCellAtFootLevel) {
  Define(5, false);
  Define(6, false).Dig = true;
  struct Case {
    float x, z;
    int32_t yaw;
    uint16_t ahead; // object put in the faced cell at the hero's row
    int32_t tx, ty, tz;
  };
  const Case cases[] = {
      {768, 768, 0, 0, 1, 0, 2},     {768, 768, 0, 5, 1, 1, 2},
      {768, 768, 0, 6, 1, 0, 2},     {768, 512, 0, 0, 1, 0, 2}, // reaches past its own cell
      {768, 768, 24576, 0, 0, 0, 1}, {768, 768, 8192, 0, 2, 0, 1},
  };
  for (const Case& c : cases) {
    PlaceHero(1, 1, 1, c.yaw);
    Player.X = c.x, Player.Z = c.z, Player.Y = Standing;
    for (int32_t x = 0; x < 4; ++x)
      for (int32_t z = 0; z < 6; ++z) SetCell(Level, x, 1, z, 0);
    SetCell(Level, c.tx, 1, c.tz, c.ahead);
    ActionTarget();
    EXPECT_EQ(Player.TargetX, c.tx);
    EXPECT_EQ(Player.TargetY, c.ty);
    EXPECT_EQ(Player.TargetZ, c.tz);
  }
}

TEST_F(HeroTest, KillingTheHero) {
  Player.Lives = 2;
  Player.CameraDistance = 1536;
  KillHero();
  EXPECT_TRUE(Player.Dying);
  EXPECT_EQ(Player.StunLeft, 2000);
  EXPECT_EQ(Player.TargetLight, 0);
  EXPECT_EQ(Player.CameraDistance, 512);
  EXPECT_EQ(Player.SavedCameraDistance, 1536);
  EXPECT_EQ(HeardFrom(&Death), 1);
  EXPECT_FALSE(FadeOn);
  // A death in progress is not started again.
  KillHero();
  EXPECT_EQ(HeardFrom(&Death), 1);
  EXPECT_EQ(Player.SavedCameraDistance, 1536);
  // With no lives left the game-over fade starts and the camera stays where it was.
  Player = PlayerStuff{};
  Player.Lives = 0;
  Player.CameraDistance = 0;
  KillHero();
  EXPECT_TRUE(FadeOn);
  EXPECT_EQ(FadeStep, 1);
  EXPECT_EQ(FadeAction, 1);
  EXPECT_EQ(Player.CameraDistance, 0);
}

TEST_F(HeroTest, DeadlyThings) {
  PlaceHero(1, 1, 1);
  Player.Y = Standing;
  EXPECT_FALSE(HeroHitsDeath());
  // Sentries: boxes overlapping by the mean of the two sizes.
  Level.SentryCount = 1;
  SentryStuff& s = Level.Sentries[1];
  s.Width = 130, s.HalfHeight = 140;
  s.X = Player.X + 194, s.Y = Player.Y, s.Z = Player.Z;
  EXPECT_TRUE(HeroHitsDeath());
  s.X = Player.X + 195;
  EXPECT_FALSE(HeroHitsDeath());
  s.X = Player.X, s.Y = Player.Y - 185;
  EXPECT_FALSE(HeroHitsDeath());
  s.Y = Player.Y - 184.5f;
  EXPECT_TRUE(HeroHitsDeath());
  Player.Lives = -1;
  EXPECT_FALSE(HeroHitsDeath());
  Player.Lives = 3;
  Level.SentryCount = 0;
  // A deadly object in the hero's cell, and a diggable one closing on it.
  Define(5, false).Death = true;
  Level.Blocs[5].Collision = false;
  SetCell(Level, 1, 1, 1, 5);
  EXPECT_TRUE(HeroHitsDeath());
  Level.Blocs[5].YMin = 300; // the hero's centre is below its shape
  EXPECT_FALSE(HeroHitsDeath());
  Define(6).Dig = true;
  SetCell(Level, 1, 1, 1, 6);
  EXPECT_TRUE(HeroHitsDeath());
  SetCell(Level, 1, 1, 1, 0);
  // A deadly moving block touching any of the box's 27 points.
  Level.Blocs[5].YMin = 0;
  Level.MoverLast = 0;
  MoverStuff& m = Level.Movers[0];
  m.Bloc = 5;
  m.X = Player.X + 380, m.Y = Player.Y, m.Z = Player.Z;
  EXPECT_TRUE(HeroHitsDeath());
  m.X = Player.X + 390;
  EXPECT_FALSE(HeroHitsDeath());
  m.Bloc = 1;
  m.X = Player.X;
  EXPECT_FALSE(HeroHitsDeath());
}

TEST_F(HeroTest, SquashAndStretchFollowTheVerticalSpeed) {
  G3DNewMesh(Player.StandMesh, 1, 0);
  Player.StandMesh->X[0] = 100, Player.StandMesh->Y[0] = 100, Player.StandMesh->Z[0] = -100;
  Player.StandMesh->X[1] = 3, Player.StandMesh->Y[1] = 5, Player.StandMesh->Z[1] = 0;
  G3DCopyMesh(Player.StandMesh, Player.Mesh);
  struct Case {
    float fall;
    int32_t x0, y0, z0, x1, y1;
  };
  const Case cases[] = {{0, 100, 100, -100, 3, 5},
                        {256, 75, 125, -75, 2, 6},
                        {512, 50, 150, -50, 2, 8},
                        {5000, 50, 150, -50, 2, 8},
                        {-5000, 150, 50, -150, 4, 2}};
  for (const Case& c : cases) {
    Player.FallSpeed = c.fall;
    SquashHero();
    EXPECT_EQ(Player.Mesh->X[0], c.x0) << c.fall;
    EXPECT_EQ(Player.Mesh->Y[0], c.y0) << c.fall;
    EXPECT_EQ(Player.Mesh->Z[0], c.z0) << c.fall;
    EXPECT_EQ(Player.Mesh->X[1], c.x1) << c.fall;
    EXPECT_EQ(Player.Mesh->Y[1], c.y1) << c.fall;
  }
  G3DFreeMesh(Player.Mesh);
  SquashHero(); // without a display mesh nothing happens
  G3DFreeMesh(Player.StandMesh);
}

} // namespace

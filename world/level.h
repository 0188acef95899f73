// The world record: object definitions, the cell grid and everything placed in a level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MeshStuff;   // a mesh of the engine
class TSoundBuffer; // a loaded sample

constexpr int32_t CellSize = 512;
constexpr int BlocCount = 257;   // object indices 0..256
constexpr int MaxFrames = 33;    // animation frames 0..32
constexpr int SentrySlots = 256; // entries 1..255 used
constexpr int ListSlots = 257;   // holes, movers, cell animations
constexpr int ClipCount = 65;
constexpr int BehaviourCount = 256;
constexpr int CommandCount = 256;
constexpr int EventCount = 256;
constexpr int ClipSpotCount = 256;
constexpr int SkyCount = 256;
constexpr int32_t FreeSlot = -666;       // X of a free event or clip spot
constexpr int32_t FiredClipSpot = -1000; // X of a clip spot used up by a single-play clip
// Largest grid a level may have; beyond it a level is refused rather than allocated. A
// level of 256 x 256 x 256 cells is far beyond any level built (the editor starts at
// 100 x 100 x 100) and costs 64 MB; the side bound keeps 512 * side within 32 bits.
constexpr int64_t MaxGridCells = int64_t{1} << 24;
constexpr int32_t MaxGridSide = 4096;

struct BlocStuff {
  bool Empty = true;
  std::string Name;
  MeshStuff* Meshes[MaxFrames] = {};
  int32_t XMins[MaxFrames] = {}, XMaxs[MaxFrames] = {}, YMins[MaxFrames] = {};
  int32_t ZMins[MaxFrames] = {}, ZMaxs[MaxFrames] = {};
  int32_t YMax1s[MaxFrames] = {}, YMax2s[MaxFrames] = {}, YMax3s[MaxFrames] = {};
  int32_t YMax4s[MaxFrames] = {};
  MeshStuff* MorphMesh = nullptr;
  float Frame = 0, PrevFrame = 0, Speed = 0;
  int32_t MeshCount = 0;
  bool Cube = false, Collision = false, Death = false, CanPush = false;
  bool AnimateCollision = false, Morph = false, Ladder = false;
  uint8_t Transparency = 0;
  bool Lever = false;
  int32_t LeverAnim = 0, LeverOpen = 0, LeverDoor = 0;
  bool Spring = false, OneUp = false, LightSwitch = false, Timer = false;
  int32_t TimerDuration = 0;
  bool Lingot = false;
  int32_t LingotDoor = 0, LingotCount = 0;
  bool Door = false;
  int32_t AnimDoor = 0, DoorOpen = 0;
  bool BlockKey = false;
  int32_t BlockKeySensor = 0;
  bool BlockSensor = false;
  int32_t BlockSensorDoor = 0;
  bool Dig = false, Recover = false;
  int32_t DigAnim = 0, RecoverAnim = 0;
  int32_t XMin = 0, XMax = 0, YMin = 0, ZMin = 0, ZMax = 0;
  int32_t YMax1 = 0, YMax2 = 0, YMax3 = 0, YMax4 = 0;
  uint8_t FaceAColor = 0, FaceBColor = 0, FaceCColor = 0, FaceDColor = 0, FaceEColor = 0,
          FaceFColor = 0;
  uint8_t FaceATexture = 0, FaceBTexture = 0, FaceCTexture = 0, FaceDTexture = 0, FaceETexture = 0,
          FaceFTexture = 0;
  TSoundBuffer* LoopSound = nullptr;
  TSoundBuffer* ActionSound = nullptr;
  int32_t LoopDuration = 0, LoopVolume = 0, ActionVolume = 0;
  TSoundBuffer* StepSound = nullptr;
  bool LoopDue = false;
  int32_t LoopTick = 0;
};

struct ClipActorStuff {
  int32_t ObjectA = -1;
  int32_t PlaceA[6] = {};
  int32_t ObjectB = -1;
  int32_t PlaceB[6] = {};
};

struct KeyFrameStuff {
  int32_t CameraA[6] = {}, CameraB[6] = {};
  int32_t Duration = 0;
  TSoundBuffer* Sample = nullptr;
  std::string Text;
  int32_t AmbientA = 0, AmbientB = 0;
  ClipActorStuff Actors[2];
};

struct ClipStuff {
  std::string Music, Name, Video;
  int32_t NextClip = -1;
  bool MusicLoop = false, Timed = false, PlayedSingle = false, Cinemascope = false;
  KeyFrameStuff Frames[2];
  MeshStuff* Objects[2] = {};
};

struct CommandStuff {
  int32_t Op = 0; // 0: no command
  int32_t A1 = 0, A2 = 0, A3 = 0, A4 = 0, A5 = 0, A6 = 0, A7 = 0;
};

struct BehaviourTypeStuff {
  std::string Name; // empty: free slot
  CommandStuff Commands[CommandCount];
};

struct EventStuff {
  int32_t Behaviour = 0;
  int32_t X = FreeSlot, Y = 0, Z = 0;
  int32_t Pc = 0, StepTick = 0;
  uint8_t MoveState = 0;
};

struct ClipSpotStuff {
  int32_t X = FreeSlot, Y = 0, Z = 0;
  int32_t Clip = 0;
};

struct SkyStuff {
  MeshStuff* Mesh = nullptr;
  std::string Description;
};

struct SentryStuff {
  float X = 0, Y = 0, Z = 0;
  float Yaw = 0, Pitch = 0;
  float Spread = 0;
  float GoalX = 0, GoalY = 0, GoalZ = 0;
  float TargetYaw = 0, TargetPitch = 0;
  int32_t CellX = 0, CellY = 0, CellZ = 0;
  int32_t Width = 0, HalfHeight = 0;
  int32_t Mode = 0; // 0 chase, 1 go to the goal, 2 turn on the spot, 3 choose a new goal
  int32_t Speed = 0;
  bool Stuck = false;
};

struct MoverStuff {
  float X = 0, Y = 0, Z = 0;
  float VelX = 0, VelY = 0, VelZ = 0;
  float StartX = 0, StartY = 0, StartZ = 0;
  float EndX = 0, EndY = 0, EndZ = 0;
  uint16_t Bloc = 0;
  uint8_t Kind = 0; // 0 physical (falls and slides), 1 scripted move
  int32_t StartTick = 0, Duration = 0;
};

struct HoleStuff {
  float X = 0, Y = 0, Z = 0;
  uint16_t Bloc = 0;
  int32_t StartTick = 0, Duration = 0;
};

struct CellAnimStuff {
  float X = 0, Y = 0, Z = 0;
  uint16_t AnimBloc = 0, FinalBloc = 0;
  int32_t StartTick = 0;
  MeshStuff* Mesh = nullptr;
  float Frame = 0, PrevFrame = 0;
  bool Active = false;
};

struct LevelStuff {
  BlocStuff Blocs[BlocCount];
  int32_t SizeX = 0, SizeY = 0, SizeZ = 0;
  // The grid: element of cell (x, y, z) at x + SizeX * (y + SizeY * z).
  std::vector<uint16_t> Cells;
  std::vector<uint8_t> Light;   // 128 normal
  std::vector<uint8_t> Stretch; // percent of the cell height, 0..100
  uint8_t FogRed = 0, FogGreen = 0, FogBlue = 0;
  bool TimerOn = false;
  int32_t TimerLeft = 0, TimerSecond = 0;
  SentryStuff Sentries[SentrySlots];
  int32_t SentryCount = 0; // negative: no sentries
  int32_t RandomSeed = 0;
  HoleStuff Holes[ListSlots];
  int32_t HoleLast = -1;
  MoverStuff Movers[ListSlots];
  int32_t MoverLast = -1;
  CellAnimStuff Anims[ListSlots];
  ClipStuff Clips[ClipCount];
  BehaviourTypeStuff Behaviours[BehaviourCount];
  EventStuff Events[EventCount];
  ClipSpotStuff ClipSpots[ClipSpotCount];
  MeshStuff* FaceMeshes[6] = {};
  SkyStuff Skies[SkyCount];
  uint8_t Sky = 0;
  int32_t StartX = 0, StartY = 0, StartZ = 0, StartAngle = 0;
  int32_t ExitX = -1, ExitY = 0, ExitZ = -1;
  std::string Description, Author; // at most 255 characters each in a file
  int32_t TextureTick = 0;
};

struct PlayerStuff {
  MeshStuff* Mesh = nullptr;
  MeshStuff* ShadowMesh = nullptr;
  MeshStuff* StandMesh = nullptr;
  MeshStuff* WalkMeshes[4] = {};
  MeshStuff *FallMesh = nullptr, *CrouchMesh = nullptr, *DeadMesh = nullptr;
  MeshStuff* LadderMeshes[2] = {};
  MeshStuff* ShootMesh = nullptr;
  float X = 0, Y = 0, Z = 0;
  float Yaw = 0, Pitch = 0, Roll = 0;
  float ViewTurn = 0;
  float VelX = 0, VelY = 0, VelZ = 0;
  float YawSpeed = 0;
  float TargetPitch = 0, TargetRoll = 0;
  int32_t LevelIndex = 0;
  int32_t Lives = 3;
  float StepPhase = 0;
  int32_t BoxWidth = 260, BoxHeight = 230, StepHeight = 115;
  bool Up = false, Down = false, Left = false, Right = false;
  bool Button1 = false, Button2 = false, Button3 = false, Button4 = false;
  float FallSpeed = 0;
  bool OnGround = false;
  int32_t StunLeft = 0;
  float CameraX = 0, CameraY = 0, CameraZ = 0;
  float CameraYaw = 0, CameraPitch = 0, CameraRoll = 0;
  float CameraDistance = 512;
  float SavedCameraDistance = 0;
  float LightLevel = 8704, TargetLight = 8704;
  bool Dying = false;
  int32_t WalkSpeed = 50, TurnSpeed = 900;
  TSoundBuffer* HurtSound = nullptr;
  TSoundBuffer* DeathSound = nullptr;
  int32_t TargetX = 0, TargetY = 0, TargetZ = 0;
  bool OnLadder = false;
  float LadderExitX = 0, LadderExitZ = 0;
  int32_t LadderYaw = 0;
};

// The level of this program and its hero.
extern LevelStuff Level;
extern PlayerStuff Player;
// Whether the loaded bank is in high detail: textured cubes and the HIGH mesh folder.
extern bool HighDetail;

// The cell of a world coordinate: truncated toward zero.
int32_t CellOf(float coordinate);

// Index of a cell in the grid arrays, or -1 outside the grid (or when the record's arrays
// were never allocated for its sizes).
inline int64_t CellIndex(const LevelStuff& level, int32_t x, int32_t y, int32_t z) {
  if (x < 0 || y < 0 || z < 0 || x >= level.SizeX || y >= level.SizeY || z >= level.SizeZ)
    return -1;
  const int64_t i = x + int64_t{level.SizeX} * (y + int64_t{level.SizeY} * z);
  if (static_cast<uint64_t>(i) >= level.Cells.size()) return -1;
  return i;
}

// Cell accessors. Reads outside the grid give 0; writes outside are ignored.
inline uint16_t GetCell(const LevelStuff& level, int32_t x, int32_t y, int32_t z) {
  const int64_t i = CellIndex(level, x, y, z);
  return i < 0 ? 0 : level.Cells[i];
}
// Keeps the LingotCount of ingot objects equal to the number of their cells.
void SetCell(LevelStuff& level, int32_t x, int32_t y, int32_t z, uint16_t bloc);
uint8_t GetLight(const LevelStuff& level, int32_t x, int32_t y, int32_t z);
inline uint8_t GetStretch(const LevelStuff& level, int32_t x, int32_t y, int32_t z) {
  const int64_t i = CellIndex(level, x, y, z);
  return i < 0 ? 0 : level.Stretch[i];
}
void SetLight(LevelStuff& level, int32_t x, int32_t y, int32_t z, uint8_t value);
void SetStretch(LevelStuff& level, int32_t x, int32_t y, int32_t z, uint8_t value);

// Whether sizes make a grid this program can hold: each 1..MaxGridSide, product at most
// MaxGridCells.
bool GridSizeAllowed(int32_t sizeX, int32_t sizeY, int32_t sizeZ);
// Releases the old grid and allocates a zero-filled one. False when the sizes are refused
// or memory runs out; the record then holds no grid (sizes 0).
bool AllocateGrid(LevelStuff& level, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
// Sets LingotCount of every ingot object to the number of cells holding it.
void RecountLingots(LevelStuff& level);

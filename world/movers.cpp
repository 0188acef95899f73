// Blocks that fall, slide or move on a script's order, and the block keys they carry.
#include <algorithm>
#include <cmath>
#include <vector>

#include "media/frame_clock.h"
#include "media/host.h"
#include "media/numbers.h"
#include "world/collision.h"
#include "world/movebox.h"
#include "world/objects.h"
#include "world/world_sound.h"

namespace {

constexpr int32_t MoverWidth = 171, MoverHeight = 509, MoverStep = 51;

// Appends a mover for the cell's object and empties the cell; nullptr when refused.
MoverStuff* AddMover(int32_t x, int32_t y, int32_t z) {
  if (Level.MoverLast >= ListSlots - 1) return nullptr;
  const uint16_t bloc = GetCell(Level, x, y, z);
  const BlocStuff& o = BlocAt(bloc);
  if (o.Empty) return nullptr;
  PlayWorldSound(o.ActionSound, CellCentre(x), CellCentre(y), CellCentre(z), o.ActionVolume);
  MoverStuff& m = Level.Movers[++Level.MoverLast];
  m = MoverStuff{};
  m.Bloc = bloc;
  m.StartTick = GetTick();
  m.X = CellCentre(x);
  m.Y = CellCentre(y);
  m.Z = CellCentre(z);
  SetCell(Level, x, y, z, 0);
  return &m;
}

// One frame of a falling or sliding block; true when it came to rest.
bool StepFalling(MoverStuff& m) {
  const float dx = TimeScale(m.VelX), dy = TimeScale(m.VelY), dz = TimeScale(m.VelZ);
  const float oldX = m.X, oldY = m.Y, oldZ = m.Z;
  MoveBox(m.X, m.Y, m.Z, MoverStep, MoverHeight, MoverWidth, dx, dy, dz);
  // An axis on which the block did not get where it was going has hit something.
  if (Trunc(m.X) != Trunc(oldX + dx)) m.VelX = 0;
  if (Trunc(m.Y) != Trunc(oldY + dy)) m.VelY = 0;
  if (Trunc(m.Z) != Trunc(oldZ + dz)) m.VelZ = 0;
  // At rest below 8 units per 90 ms. Compared with the frame's share of 8, not with 8
  // itself: a short frame would otherwise stop every block before it moved.
  const float moved = std::fabs(m.X - oldX) + std::fabs(m.Y - oldY) + std::fabs(m.Z - oldZ);
  if (moved < TimeScale(8)) return true;
  m.VelX -= TimeScale(m.VelX / 7);
  m.VelY -= TimeScale(28);
  m.VelZ -= TimeScale(m.VelZ / 7);
  return false;
}

// One frame of a scripted move; true when it arrived.
bool StepScripted(MoverStuff& m) {
  // A move of no length arrives at once, and a long frame never carries the block past
  // its target cell.
  double t = m.Duration > 0 ? double(TickSince(LastTick, m.StartTick)) / m.Duration : 1.0;
  if (t > 1) t = 1;
  const float x = float(m.StartX + (m.EndX - m.StartX) * t);
  const float y = float(m.StartY + (m.EndY - m.StartY) * t);
  const float z = float(m.StartZ + (m.EndZ - m.StartZ) * t);
  m.VelX = x - m.X;
  m.VelY = y - m.Y;
  m.VelZ = z - m.Z;
  m.X = x;
  m.Y = y;
  m.Z = z;
  return t >= 1;
}

} // namespace

bool StartFall(int32_t x, int32_t y, int32_t z, float vz, float vy, float vx) {
  MoverStuff* m = AddMover(x, y, z);
  if (m == nullptr) return false;
  m->Kind = 0;
  m->VelX = vx;
  m->VelY = vy;
  m->VelZ = vz;
  return true;
}

bool StartMove(int32_t x, int32_t y, int32_t z, int32_t duration, int32_t targetX, int32_t targetY,
               int32_t targetZ) {
  MoverStuff* m = AddMover(x, y, z);
  if (m == nullptr) return false;
  m->Kind = 1;
  m->StartX = m->X;
  m->StartY = m->Y;
  m->StartZ = m->Z;
  m->EndX = CellCentre(targetX);
  m->EndY = CellCentre(targetY);
  m->EndZ = CellCentre(targetZ);
  m->Duration = duration;
  return true;
}

void StepMovers() {
  int32_t i = 0;
  while (i <= Level.MoverLast && i < ListSlots) {
    MoverStuff& m = Level.Movers[i];
    const bool done = m.Kind == 0 ? StepFalling(m) : StepScripted(m);
    if (done)
      FinishMover(i); // the later entries move down into i
    else
      ++i;
  }
}

void FinishMover(int32_t i) {
  if (i < 0 || i > Level.MoverLast || i >= ListSlots) return;
  const MoverStuff m = Level.Movers[i];
  const int32_t x = CellOf(m.X), y = CellOf(m.Y), z = CellOf(m.Z);
  SetCell(Level, x, y, z, m.Bloc);
  const BlocStuff& key = BlocAt(m.Bloc);
  if (key.BlockKey && GetCell(Level, x, y - 1, z) == key.BlockKeySensor) {
    const int32_t sensor = key.BlockKeySensor;
    const BlocStuff& s = BlocAt(sensor);
    PlayWorldSound(s.ActionSound, m.X, m.Y, m.Z, s.ActionVolume);
    if (SensorsCovered(sensor)) OpenDoors(s.BlockSensorDoor);
  }
  for (int32_t k = i; k < Level.MoverLast; ++k) Level.Movers[k] = Level.Movers[k + 1];
  --Level.MoverLast;
}

namespace {

// Whether the cell at index i of the grid holds a key of the sensor in the cell above it
// (a cell above the grid holds object 0).
bool KeyAbove(const std::vector<uint16_t>& cells, size_t i, int32_t sensor) {
  const size_t layer = size_t(Level.SizeX) * size_t(Level.SizeY);
  const bool top = i % layer >= layer - size_t(Level.SizeX);
  const BlocStuff& above = BlocAt(top ? 0 : cells[i + size_t(Level.SizeX)]);
  return above.BlockKey && above.BlockKeySensor == sensor;
}

} // namespace

bool SensorsCovered(int32_t sensor) {
  const std::vector<uint16_t>& cells = Level.Cells;
  const size_t n = size_t(Level.SizeX) * size_t(Level.SizeY) * size_t(Level.SizeZ);
  if (Level.SizeX <= 0 || Level.SizeY <= 0 || Level.SizeZ <= 0) return true;
  if (sensor < 0 || sensor > 65535) return true; // no cell can hold it
  if (cells.size() != n) {
    // A grid shorter than its sizes reads 0 beyond its end: cell by cell.
    for (int32_t z = 0; z < Level.SizeZ; ++z)
      for (int32_t y = 0; y < Level.SizeY; ++y)
        for (int32_t x = 0; x < Level.SizeX; ++x) {
          if (GetCell(Level, x, y, z) != sensor) continue;
          const BlocStuff& above = BlocAt(GetCell(Level, x, y + 1, z));
          if (!above.BlockKey || above.BlockKeySensor != sensor) return false;
        }
    return true;
  }
  // The grid read in its own order, a block of cells at a time: a block is looked into only
  // when it holds the sensor, and the test of a block has no early exit, so it vectorises.
  const uint16_t wanted = static_cast<uint16_t>(sensor);
  constexpr size_t Block = 64;
  size_t i = 0;
  for (; i + Block <= n; i += Block) {
    const uint16_t* block = cells.data() + i;
    uint16_t nearest = 0xFFFF; // 0 when some cell is the sensor
    for (size_t k = 0; k < Block; ++k)
      nearest = std::min(nearest, static_cast<uint16_t>(block[k] ^ wanted));
    if (nearest != 0) continue;
    for (size_t k = 0; k < Block; ++k)
      if (cells[i + k] == wanted && !KeyAbove(cells, i + k, sensor)) return false;
  }
  for (; i < n; ++i)
    if (cells[i] == wanted && !KeyAbove(cells, i, sensor)) return false;
  return true;
}

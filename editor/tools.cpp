// The single-cell tools the editing keys and image buttons start.
#include "editor/editor.h"
#include "media/numbers.h"

namespace {

// The first free entry from the top of a table of clip spots or events, when none lies at
// the cell already; -1 when one is there or the table is full.
template <class Entry>
int32_t FreeEntryFor(const Entry* entries, int32_t count, const int32_t c[3]) {
  int32_t free = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].X == c[0] && entries[i].Y == c[1] && entries[i].Z == c[2]) return -1;
    if (entries[i].X < 0) free = i;
  }
  return free;
}

} // namespace

void PutObject() {
  int32_t k[3];
  PositionCell(k);
  SetCell(Level, k[0], k[1], k[2], static_cast<uint16_t>(CurrentObject));
}

void DeleteCell() {
  int32_t k[3];
  PositionCell(k);
  SetCell(Level, k[0], k[1], k[2], 0);
  SetLight(Level, k[0], k[1], k[2], 128);
  for (ClipSpotStuff& spot : Level.ClipSpots)
    if (spot.X == k[0] && spot.Y == k[1] && spot.Z == k[2]) spot.X = FreeSlot, spot.Clip = 0;
  for (EventStuff& event : Level.Events)
    if (event.X == k[0] && event.Y == k[1] && event.Z == k[2])
      event.X = FreeSlot, event.Behaviour = 0;
}

void DarkenCell() {
  int32_t k[3];
  PositionCell(k);
  const int32_t l = GetLight(Level, k[0], k[1], k[2]);
  SetLight(Level, k[0], k[1], k[2], static_cast<uint8_t>(l > 1 ? l - 2 : 0));
}

void BrightenCell() {
  int32_t k[3];
  PositionCell(k);
  const int32_t l = GetLight(Level, k[0], k[1], k[2]);
  SetLight(Level, k[0], k[1], k[2], static_cast<uint8_t>(l < 254 ? l + 2 : 255));
}

void StretchDown() {
  int32_t k[3];
  PositionCell(k);
  const int32_t s = GetStretch(Level, k[0], k[1], k[2]);
  SetStretch(Level, k[0], k[1], k[2], static_cast<uint8_t>(s < 96 ? s + 5 : 100));
}

void StretchUp() {
  int32_t k[3];
  PositionCell(k);
  const int32_t s = GetStretch(Level, k[0], k[1], k[2]);
  SetStretch(Level, k[0], k[1], k[2], static_cast<uint8_t>(s > 4 ? s - 5 : 0));
}

void PutStartPoint() {
  int32_t k[3];
  TargetCell(k);
  Level.StartX = k[0], Level.StartY = k[1], Level.StartZ = k[2];
  Level.StartAngle = Trunc(TargetYaw);
}

void PutExitPoint() {
  int32_t k[3];
  TargetCell(k);
  Level.ExitX = k[0], Level.ExitY = k[1], Level.ExitZ = k[2];
}

void PutClipSpot() {
  int32_t k[3];
  TargetCell(k);
  const int32_t i = FreeEntryFor(Level.ClipSpots, ClipSpotCount, k);
  if (i < 0) return;
  ClipSpotStuff& spot = Level.ClipSpots[i];
  spot.X = k[0], spot.Y = k[1], spot.Z = k[2];
  spot.Clip = 0;
}

void PutEvent() {
  int32_t k[3];
  TargetCell(k);
  const int32_t i = FreeEntryFor(Level.Events, EventCount, k);
  if (i < 0) return;
  EventStuff& event = Level.Events[i];
  event.X = k[0], event.Y = k[1], event.Z = k[2];
  event.Behaviour = 0;
}

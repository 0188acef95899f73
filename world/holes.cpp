// Dug cells and their return.
#include "media/frame_clock.h"
#include "media/host.h"
#include "world/collision.h"
#include "world/objects.h"

bool DigCell(int32_t x, int32_t y, int32_t z, int32_t duration) {
  const uint16_t bloc = GetCell(Level, x, y, z);
  const BlocStuff& o = BlocAt(bloc);
  if (o.Empty || !o.Dig) return false;
  if (!BlocAt(GetCell(Level, x, y + 1, z)).Empty) return false;
  if (Level.HoleLast >= ListSlots - 1) return false;
  HoleStuff& h = Level.Holes[++Level.HoleLast];
  h = HoleStuff{};
  h.X = CellCentre(x);
  h.Y = CellCentre(y);
  h.Z = CellCentre(z);
  h.Bloc = bloc;
  h.StartTick = GetTick();
  h.Duration = duration;
  // The animation's start plays its sound: once is all the dig is heard.
  const bool recovers = o.Recover;
  StartAnim(x, y, z, 0, o.DigAnim);
  if (!recovers) --Level.HoleLast; // dug out for good
  return true;
}

void StepHoles() {
  int32_t i = 0;
  while (i <= Level.HoleLast && i < ListSlots) {
    const HoleStuff& h = Level.Holes[i];
    if (TickSince(LastTick, h.StartTick) > h.Duration)
      RecoverHole(i); // the later entries move down into i
    else
      ++i;
  }
}

void RecoverHole(int32_t i) {
  if (i < 0 || i > Level.HoleLast || i >= ListSlots) return;
  const HoleStuff h = Level.Holes[i];
  const int32_t x = CellOf(h.X), y = CellOf(h.Y), z = CellOf(h.Z);
  // Whatever filled the hole meanwhile stays; the dug object is gone then.
  if (BlocAt(GetCell(Level, x, y, z)).Empty) {
    StartAnim(x, y, z, h.Bloc, BlocAt(h.Bloc).RecoverAnim); // heard through its animation
  }
  for (int32_t k = i; k < Level.HoleLast; ++k) Level.Holes[k] = Level.Holes[k + 1];
  --Level.HoleLast;
}

// Behaviour instances. Boxes are cell offsets from the event's own cell, either corner first;
// only their cells inside the grid are visited, so no box is too big to run.
#include "world/events.h"

#include <algorithm>

#include "world/clip_start.h"
#include "world/collision.h"
#include "world/level.h"
#include "world/objects.h"

namespace {

// Cell arithmetic of events wraps like the 32-bit fields it is stored in.
int32_t Offset(int32_t cell, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(cell) + static_cast<uint32_t>(delta));
}

struct CellRange {
  int64_t From, To; // inclusive; empty when From > To
};

// One axis of a box: base + a .. base + b, whichever is lower first, within 0..size-1.
CellRange BoxAxis(int32_t base, int32_t a, int32_t b, int32_t size) {
  const int64_t lo = int64_t{base} + std::min(a, b), hi = int64_t{base} + std::max(a, b);
  return {std::max<int64_t>(lo, 0), std::min<int64_t>(hi, int64_t{size} - 1)};
}

bool Within(int64_t value, int32_t a, int32_t b) {
  return value >= std::min(a, b) && value <= std::max(a, b);
}

template <typename Visit> void ForBox(const EventStuff& e, const CommandStuff& c, Visit visit) {
  const CellRange xs = BoxAxis(e.X, c.A1, c.A4, Level.SizeX);
  const CellRange ys = BoxAxis(e.Y, c.A2, c.A5, Level.SizeY);
  const CellRange zs = BoxAxis(e.Z, c.A3, c.A6, Level.SizeZ);
  for (int64_t x = xs.From; x <= xs.To; ++x)
    for (int64_t y = ys.From; y <= ys.To; ++y)
      for (int64_t z = zs.From; z <= zs.To; ++z)
        visit(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z));
}

bool Runs(const EventStuff& e) {
  return e.X >= 0 && e.X <= Level.SizeX && e.Y >= 0 && e.Z >= 0 && e.Z <= Level.SizeZ &&
         e.Behaviour >= 0 && e.Behaviour < BehaviourCount;
}

void RunCommand(EventStuff& e, const CommandStuff& c, int32_t now) {
  const int64_t waited = int64_t{now} - e.StepTick;
  switch (c.Op) {
  case OpNone:
    ++e.Pc;
    break;
  case OpWaitForPlayer: {
    const int64_t dx = int64_t{CellOf(Player.X)} - e.X, dy = int64_t{CellOf(Player.Y)} - e.Y,
                  dz = int64_t{CellOf(Player.Z)} - e.Z;
    if (Within(dx, c.A1, c.A4) && Within(dy, c.A2, c.A5) && Within(dz, c.A3, c.A6)) ++e.Pc;
    break;
  }
  case OpMakeFall:
    ForBox(e, c, [](int32_t x, int32_t y, int32_t z) { StartFall(x, y, z, 0, -20, 0); });
    ++e.Pc;
    break;
  case OpPutObject: {
    const uint16_t bloc = BlocIndex(static_cast<uint16_t>(c.A7));
    ForBox(e, c, [bloc](int32_t x, int32_t y, int32_t z) { SetCell(Level, x, y, z, bloc); });
    ++e.Pc;
    break;
  }
  case OpGoto:
    e.Pc = c.A1;
    break;
  case OpDelay:
    if (waited >= c.A1) ++e.Pc;
    break;
  case OpPlayClip:
    StartClip(c.A1);
    ++e.Pc;
    break;
  case OpMoveTo:
    if (e.MoveState == 0) {
      StartMove(e.X, e.Y, e.Z, c.A4, Offset(e.X, c.A1), Offset(e.Y, c.A2), Offset(e.Z, c.A3));
      e.MoveState = 1;
    } else if (e.MoveState == 1 && waited > int64_t{c.A4} + 50) {
      e.MoveState = 0;
      e.X = Offset(e.X, c.A1);
      e.Y = Offset(e.Y, c.A2);
      e.Z = Offset(e.Z, c.A3);
      ++e.Pc;
    }
    break;
  case OpTransformTo:
    SetCell(Level, e.X, e.Y, e.Z, BlocIndex(static_cast<uint16_t>(c.A1)));
    ++e.Pc;
    break;
  default:
    break;
  }
}

} // namespace

void RunEvents(int32_t now) {
  for (EventStuff& e : Level.Events) {
    if (!Runs(e)) continue;
    const int32_t pc = e.Pc;
    // A script that ran past its last command has ended; a negative pointer (a damaged
    // file) names no command at all.
    if (pc < 0 || pc >= CommandCount) continue;
    RunCommand(e, Level.Behaviours[e.Behaviour].Commands[pc], now);
    if (e.Pc != pc) e.StepTick = now;
  }
}

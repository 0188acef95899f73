// The world the level view animates: the running parts of a level (cells, events, movers,
// holes, cell animations, the timer), kept apart from the level as built and swapped into
// the world record only while the world steps and draws.
#include <algorithm>
#include <utility>

#include "editor/editor.h"

LevelStuff ViewWorld;
bool AnimateLevel = true;

namespace {

void SwapRunningParts(LevelStuff& a, LevelStuff& b) {
  std::swap(a.Cells, b.Cells);
  std::swap(a.Light, b.Light);
  std::swap(a.Stretch, b.Stretch);
  std::swap(a.Events, b.Events);
  std::swap(a.Holes, b.Holes);
  std::swap(a.HoleLast, b.HoleLast);
  std::swap(a.Movers, b.Movers);
  std::swap(a.MoverLast, b.MoverLast);
  std::swap(a.Anims, b.Anims);
  std::swap(a.TimerOn, b.TimerOn);
  std::swap(a.TimerLeft, b.TimerLeft);
  std::swap(a.TimerSecond, b.TimerSecond);
}

// An event as the view starts it: from its behaviour's first line.
EventStuff FreshEvent(const EventStuff& e) {
  EventStuff fresh = e;
  fresh.Pc = 0;
  fresh.StepTick = 0;
  fresh.MoveState = 0;
  return fresh;
}

} // namespace

void RestartViewWorld() {
  ViewWorld.SizeX = Level.SizeX, ViewWorld.SizeY = Level.SizeY, ViewWorld.SizeZ = Level.SizeZ;
  ViewWorld.Cells = Level.Cells;
  ViewWorld.Light = Level.Light;
  ViewWorld.Stretch = Level.Stretch;
  std::transform(std::begin(Level.Events), std::end(Level.Events), std::begin(ViewWorld.Events),
                 FreshEvent);
  ViewWorld.HoleLast = -1;
  ViewWorld.MoverLast = -1;
  for (CellAnimStuff& anim : ViewWorld.Anims) anim.Active = false;
  ViewWorld.TimerOn = false;
  ViewWorld.TimerLeft = ViewWorld.TimerSecond = 0;
}

void SyncViewEvents() {
  for (int32_t i = 0; i < EventCount; ++i) {
    const EventStuff& built = Level.Events[i];
    EventStuff& running = ViewWorld.Events[i];
    if (built.X != running.X || built.Y != running.Y || built.Z != running.Z ||
        built.Behaviour != running.Behaviour)
      running = FreshEvent(built);
  }
}

void InViewWorld(const std::function<void()>& f) {
  struct Swapped {
    Swapped() { SwapRunningParts(Level, ViewWorld); }
    ~Swapped() { SwapRunningParts(Level, ViewWorld); }
  } swapped;
  f();
}

void SetAnimateLevel(bool on) {
  AnimateLevel = on;
  // Stopped, the view shows the level as built; started again, the scripts run from the
  // start, as they will in the game.
  RestartViewWorld();
}

// The plan view's content: the slice's colours by object kind, its marks, and the mouse on it.
#include "editor/plan.h"

#include <algorithm>
#include <cstdlib>

#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/level_tools.h"
#include "world/sentries.h"

namespace {

// PlanColour reads this list at the kind's numeric value, so each entry's position must match its
// kind.
const std::vector<PlanLegendEntry> Legend = {
    {PlanKind::Empty, "Empty", 0x181818},         {PlanKind::Solid, "Solid", 0x8c8c8c},
    {PlanKind::Diggable, "Diggable", 0xa07850},   {PlanKind::Passable, "Passable", 0x2e5a36},
    {PlanKind::Ladder, "Ladder", 0xd2b464},       {PlanKind::Pushable, "Pushable", 0x6a5acd},
    {PlanKind::Deadly, "Deadly", 0xdc2828},       {PlanKind::Door, "Door", 0xc86414},
    {PlanKind::Lever, "Lever", 0xf0dc28},         {PlanKind::Ingot, "Ingot", 0xffb400},
    {PlanKind::BlockKey, "Block key", 0x28c8dc},  {PlanKind::Sensor, "Sensor", 0x14826e},
    {PlanKind::Spring, "Spring", 0x8cf03c},       {PlanKind::ExtraLife, "Extra life", 0xff78c8},
    {PlanKind::Timer, "Timer", 0x78a0ff},         {PlanKind::LightSwitch, "Light switch", 0xf0f0dc},
    {PlanKind::Undefined, "Undefined", 0xff00ff},
};

// Where a drag on the plan is: the cell it was last at, whether it paints yet.
struct PlanDragState {
  // The press sets Painting itself when it erases, so an erase press opens its stroke at once.
  bool Down = false, Painting = false, Erase = false;
  int32_t X = 0, Z = 0;
  int32_t Sentry = 0; // a drag that began on a sentry carries it
} Drag;

bool OnGrid(int32_t x, int32_t y, int32_t z) {
  return x >= 0 && y >= 0 && z >= 0 && x < Level.SizeX && y < Level.SizeY && z < Level.SizeZ;
}

// Every cell of the slice on the line from (x0, z0) to (x1, z1) but the first, in order: a
// quick drag still paints a trail without gaps.
template <class F> void ForLine(int32_t x0, int32_t z0, int32_t x1, int32_t z1, F f) {
  // Bresenham's line over x and z, with dz kept negative. From (0, 0) to (3, 1): dx 3, dz -1, err
  // 2; it visits (1, 0), (2, 1), (3, 1). Equal ends call f not at all.
  const int32_t dx = std::abs(x1 - x0), dz = -std::abs(z1 - z0);
  const int32_t sx = x0 < x1 ? 1 : -1, sz = z0 < z1 ? 1 : -1;
  int32_t err = dx + dz;
  while (x0 != x1 || z0 != z1) {
    const int32_t e2 = 2 * err;
    if (e2 >= dz) err += dz, x0 += sx;
    if (e2 <= dx) err += dx, z0 += sz;
    f(x0, z0);
  }
}

// Both the target and the camera take the cell's centre on x and z; y keeps the current slice, so
// moving the cursor never changes the slice.
void MoveCursorTo(int32_t x, int32_t z) {
  const int32_t y = PlanSlice();
  TargetX = EditorCamera.X = static_cast<float>(x * CellSize + CellSize / 2);
  TargetZ = EditorCamera.Z = static_cast<float>(z * CellSize + CellSize / 2);
  TargetY = static_cast<float>(y * CellSize + CellSize / 2);
}

} // namespace

const std::vector<PlanLegendEntry>& PlanLegend() {
  return Legend;
}

uint32_t PlanColour(PlanKind kind) {
  return Legend[static_cast<size_t>(kind)].Colour;
}

// The order of the tests is the priority: a bloc that is both deadly and a door shows as Deadly,
// and Ladder, Pushable, Passable, Diggable and Solid show only when no special flag is set. An
// empty bloc here reads as Undefined, since object 0 is handled by PlanKindOf.
PlanKind PlanKindOfBloc(const BlocStuff& b) {
  if (b.Empty) return PlanKind::Undefined;
  if (b.Death) return PlanKind::Deadly;
  if (b.Door) return PlanKind::Door;
  if (b.Lever) return PlanKind::Lever;
  if (b.Lingot) return PlanKind::Ingot;
  if (b.BlockKey) return PlanKind::BlockKey;
  if (b.BlockSensor) return PlanKind::Sensor;
  if (b.Spring) return PlanKind::Spring;
  if (b.OneUp) return PlanKind::ExtraLife;
  if (b.Timer) return PlanKind::Timer;
  if (b.LightSwitch) return PlanKind::LightSwitch;
  if (b.Ladder) return PlanKind::Ladder;
  if (b.CanPush) return PlanKind::Pushable;
  if (!b.Collision) return PlanKind::Passable;
  return b.Dig ? PlanKind::Diggable : PlanKind::Solid;
}

PlanKind PlanKindOf(uint16_t object) {
  // Object 0 is always Empty, whatever its bloc says; numbers from BlocCount up have no bloc and
  // read as Undefined.
  if (object == 0) return PlanKind::Empty;
  if (object >= BlocCount) return PlanKind::Undefined;
  return PlanKindOfBloc(Level.Blocs[object]);
}

int32_t PlanSlice() {
  int32_t t[3];
  TargetCell(t);
  return t[1];
}

void StepPlanSlice(int32_t cells) {
  // The max with 0 keeps the clamp's range valid when SizeY is 0. Only TargetY moves; x and z
  // stay.
  const int32_t y = std::clamp(PlanSlice() + cells, 0, std::max(Level.SizeY - 1, 0));
  TargetY = static_cast<float>(y * CellSize + CellSize / 2);
}

std::vector<uint32_t> PlanPixels(int32_t y) {
  const int32_t w = std::max(Level.SizeX, 0), h = std::max(Level.SizeZ, 0);
  // One pixel per cell, w by h, row after row; a slice outside the level comes back all Empty.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, PlanColour(PlanKind::Empty));
  if (y < 0 || y >= Level.SizeY) return pixels;
  // One colour per object, found once: a 256-wide slice is 65536 cells.
  uint32_t colours[BlocCount];
  // One kind lookup per object instead of one per cell.
  for (int32_t i = 0; i < BlocCount; ++i)
    colours[i] = PlanColour(PlanKindOf(static_cast<uint16_t>(i)));
  for (int32_t z = 0; z < h; ++z) {
    // Rows run from high z to low: with h = 4, z = 0 lands in the last row, 3, so z grows upward
    // in the picture.
    uint32_t* row = pixels.data() + static_cast<size_t>(h - 1 - z) * w;
    for (int32_t x = 0; x < w; ++x) {
      const uint16_t c = GetCell(Level, x, y, z);
      row[x] = c < BlocCount ? colours[c] : PlanColour(PlanKind::Undefined);
    }
  }
  return pixels;
}

// Only marks in slice y and on the grid are kept, in a fixed order: triggers, events, sentries,
// points A and B, start, exit, and the cursor last.
std::vector<PlanMark> PlanMarks(int32_t y) {
  std::vector<PlanMark> marks;
  auto add = [&](PlanMarkKind kind, int32_t cx, int32_t cy, int32_t cz, int32_t number = 0) {
    if (cy == y && OnGrid(cx, cy, cz)) marks.push_back({kind, cx, cz, number});
  };
  for (const ClipSpotStuff& s : Level.ClipSpots)
    if (s.X >= 0) add(PlanMarkKind::Trigger, s.X, s.Y, s.Z);
  for (const EventStuff& e : Level.Events)
    if (e.X >= 0) add(PlanMarkKind::Event, e.X, e.Y, e.Z);
  // Sentries are counted from 1 to ActiveSentries inclusive, and each mark carries its number.
  for (int32_t i = 1; i <= ActiveSentries(); ++i) {
    const SentryStuff& s = Level.Sentries[i];
    add(PlanMarkKind::Sentry, CellOf(s.X), CellOf(s.Y), CellOf(s.Z), i);
  }
  if (PointA.X != FreeSlot) add(PlanMarkKind::PointA, PointA.X, PointA.Y, PointA.Z);
  if (PointB.X != FreeSlot) add(PlanMarkKind::PointB, PointB.X, PointB.Y, PointB.Z);
  add(PlanMarkKind::Start, Level.StartX, Level.StartY, Level.StartZ);
  add(PlanMarkKind::Exit, Level.ExitX, Level.ExitY, Level.ExitZ);
  int32_t t[3];
  TargetCell(t);
  add(PlanMarkKind::Cursor, t[0], t[1], t[2]);
  return marks;
}

void PlanPress(int32_t x, int32_t z, bool erase) {
  // A press off the grid is ignored and leaves any current drag as it was.
  if (!OnGrid(x, PlanSlice(), z)) return;
  // A stroke still open from a drag that got no release is closed first, so it stays its own step.
  if (Drag.Painting) EndPaintStroke();
  Drag = {true, erase, erase, x, z};
  MoveCursorTo(x, z);
  // Called once the cursor is on the pressed cell; a nonzero result makes the drag carry that
  // sentry instead of painting.
  if (!erase) Drag.Sentry = SentryAtCursor();
  if (erase) {
    BeginPaintStroke(true);
    PaintStrokeCell(x, PlanSlice(), z);
  }
}

void PlanDrag(int32_t x, int32_t z) {
  // Moves within the last cell do nothing, and nothing happens without a press on the grid.
  if (!Drag.Down || (x == Drag.X && z == Drag.Z)) return;
  const int32_t y = PlanSlice();
  if (Drag.Sentry) {
    Drag.X = x, Drag.Z = z;
    // The drag remembers cells off the grid, but the cursor stays on the last cell that was on it.
    if (OnGrid(x, y, z)) MoveCursorTo(x, z);
    return;
  }
  if (!Drag.Painting) {
    // Leaving the pressed cell makes the press a drag: it paints from that cell on.
    Drag.Painting = true;
    BeginPaintStroke(false);
    PaintStrokeCell(Drag.X, y, Drag.Z);
  }
  // The line's first cell was painted before, so only the cells after it are painted, with no gaps
  // between them.
  ForLine(Drag.X, Drag.Z, x, z, [&](int32_t cx, int32_t cz) { PaintStrokeCell(cx, y, cz); });
  Drag.X = x, Drag.Z = z;
  if (OnGrid(x, y, z)) MoveCursorTo(x, z);
}

void PlanRelease() {
  if (Drag.Painting) EndPaintStroke();
  if (Drag.Sentry) {
    // Dropped where the drag ended (the cursor, kept on the grid): one step.
    int32_t t[3];
    TargetCell(t);
    const int32_t i = Drag.Sentry;
    const SentryStuff& s = Level.Sentries[i];
    // Only x and z are compared: a drop on the sentry's own column runs no command.
    if (CellOf(s.X) != t[0] || CellOf(s.Z) != t[2])
      RunCommand(*FindCommand("MoveSentry1"), [&] { PutSentryAt(i, t); });
  }
  // Back to all false and zero, so a later move without a press is ignored.
  Drag = PlanDragState{};
}

// Tools over the whole level and its clipboard: paint strokes, fill, replace, resize, the
// clipboard turned and mirrored, sentries.
#include "editor/level_tools.h"

#include <algorithm>
#include <new>
#include <sstream>

#include "editor/commands.h"
#include "editor/editor.h"
#include "media/host.h"
#include "media/input.h"
#include "media/numbers.h"
#include "world/collision.h"
#include "world/sentries.h"

// The sentry MoveSentry has picked up, numbered from 1, or 0 when none is held; DropSentry
// renumbers it so it keeps naming the same sentry when an earlier one leaves the list.
int32_t HeldSentry = 0;

namespace {

// The owner of a stroke's step: the stroke adds to it while it is the step in progress.
const char StrokeOwner = 0;
// StrokeOpen runs from BeginPaintStroke to EndPaintStroke; StrokeErases chooses both the step's
// command name and whether a cell is emptied or set to CurrentObject.
bool StrokeOpen = false, StrokeErases = false;
// Where the sentry picked up was: a hold that no longer names a sentry there (an undo, another
// level) is let go.
int32_t HeldCell[3] = {};

// Names the step after the stroke's kind, so the step begun here and one reopened in
// PaintStrokeCell carry the same name.
const EditorCommand& StrokeCommand() {
  return *FindCommand(StrokeErases ? "EraseStroke" : "PaintStroke");
}

// Inclusive at zero and exclusive at the size: with SizeX 100, x 99 is on the grid and x 100 is
// not.
bool OnGrid(int32_t x, int32_t y, int32_t z) {
  return x >= 0 && y >= 0 && z >= 0 && x < Level.SizeX && y < Level.SizeY && z < Level.SizeZ;
}

std::string At(int32_t x, int32_t y, int32_t z) {
  return CellText(x, y, z);
}

// The box from A to B limited to the grid, low and high corners; false when it misses it.
bool BoxOnGrid(int32_t low[3], int32_t high[3]) {
  // Each axis is clamped to the grid: with A.x -5, B.x 10 and SizeX 8, low is 0 and high 7; with
  // A.x 10 and B.x 12, low 10 passes high 7 and the box misses.
  const int32_t a[3] = {PointA.X, PointA.Y, PointA.Z}, b[3] = {PointB.X, PointB.Y, PointB.Z};
  const int32_t size[3] = {Level.SizeX, Level.SizeY, Level.SizeZ};
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = std::max(std::min(a[axis], b[axis]), 0);
    high[axis] = std::min(std::max(a[axis], b[axis]), size[axis] - 1);
    if (low[axis] > high[axis]) return false;
  }
  // An unset point still gives low and high from its coordinates, so the FreeSlot check is what
  // keeps such a box from being used.
  return PointA.X != FreeSlot && PointB.X != FreeSlot;
}

void PlaceSentryAt(SentryStuff& s, const int32_t c[3]) {
  s.CellX = c[0], s.CellY = c[1], s.CellZ = c[2];
  // The centre of the cell in world units: c times CellSize plus half a cell, the half rounded
  // down in integer division.
  s.X = static_cast<float>(c[0] * CellSize + CellSize / 2);
  s.Y = static_cast<float>(c[1] * CellSize + CellSize / 2);
  s.Z = static_cast<float>(c[2] * CellSize + CellSize / 2);
}

// Sentry i leaves the list; the later ones move down a number.
void DropSentry(int32_t i) {
  // Sentries sit in slots 1 to n. Dropping 2 of 5 copies 3, 4 and 5 down to 2, 3 and 4, clears
  // slot 5 and leaves the count at 4; a held 2 is let go and a held 4 becomes 3.
  const int32_t n = ActiveSentries();
  std::copy(Level.Sentries + i + 1, Level.Sentries + n + 1, Level.Sentries + i);
  Level.Sentries[n] = SentryStuff{};
  Level.SentryCount = n - 1;
  if (HeldSentry == i) HeldSentry = 0;
  if (HeldSentry > i) --HeldSentry;
}

} // namespace

// --- Paint strokes ---

void BeginPaintStroke(bool erase) {
  // A stroke still open is closed first, so its step is finished before the new one begins.
  EndPaintStroke();
  StrokeOpen = true;
  StrokeErases = erase;
  // The address of StrokeOwner marks the step as this stroke's, so later calls can tell whether
  // the open edit is still theirs.
  BeginEdit(StrokeCommand().Name, &StrokeOwner);
}

bool PaintStrokeCell(int32_t x, int32_t y, int32_t z) {
  // False only when no stroke is open or the cell is off the grid; a cell left as it is still
  // reports true.
  if (!StrokeOpen || !OnGrid(x, y, z)) return false;
  const int32_t k[3] = {x, y, z};
  // An erase also counts as a change when a clip trigger or event sits on the cell, even if the
  // cell is already empty.
  auto markerHere = [&] {
    for (const ClipSpotStuff& s : Level.ClipSpots)
      if (s.X == x && s.Y == y && s.Z == z) return true;
    for (const EventStuff& e : Level.Events)
      if (e.X == x && e.Y == y && e.Z == z) return true;
    return false;
  };
  // A cell the stroke leaves as it is takes no look at the whole level for the step.
  const bool changes =
      StrokeErases ? GetCell(Level, x, y, z) != 0 || GetLight(Level, x, y, z) != 128 || markerHere()
                   : GetCell(Level, x, y, z) != CurrentObject;
  if (!changes) return true;
  // Another edit ended the stroke's step: what follows is a step of its own.
  if (!EditOpenFor(&StrokeOwner)) BeginEdit(StrokeCommand().Name, &StrokeOwner);
  if (StrokeErases)
    EmptyCell(k);
  else
    SetCell(Level, x, y, z, static_cast<uint16_t>(CurrentObject));
  EndEdit(true);
  return true;
}

void EndPaintStroke() {
  if (!StrokeOpen) return;
  StrokeOpen = false;
  // The edit is finished only while it is still the stroke's; one begun by other code is left
  // alone.
  if (EditOpenFor(&StrokeOwner)) FinishEdit();
}

bool PaintStrokeOpen() {
  return StrokeOpen;
}

// --- Fill and replace ---

int32_t FillConnected() {
  // A flood fill over one horizontal layer at the cursor's height, spreading in x and z to the
  // four neighbours, with a stack in place of recursion.
  int32_t p[3];
  PositionCell(p);
  if (!OnGrid(p[0], p[1], p[2])) return 0;
  const uint16_t from = GetCell(Level, p[0], p[1], p[2]);
  const uint16_t to = static_cast<uint16_t>(CurrentObject);
  // Needed for more than speed: were from equal to to, filled cells would still match from and be
  // pushed again without end.
  if (from == to) return 0;
  const int32_t y = p[1];
  std::vector<std::pair<int32_t, int32_t>> todo = {{p[0], p[2]}};
  // Each cell is set before it is pushed, so no cell enters the stack twice. Three from-cells in a
  // row, the cursor on the middle one: it is set (1), then both sides are set and pushed (3).
  SetCell(Level, p[0], y, p[2], to);
  int32_t changed = 1;
  while (!todo.empty()) {
    const auto [x, z] = todo.back();
    todo.pop_back();
    const int32_t next[4][2] = {{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}};
    for (const auto& n : next) {
      if (!OnGrid(n[0], y, n[1]) || GetCell(Level, n[0], y, n[1]) != from) continue;
      SetCell(Level, n[0], y, n[1], to);
      ++changed;
      todo.push_back({n[0], n[1]});
    }
  }
  return changed;
}

// Cells holding from become CurrentObject over the whole grid, or only inside the A–B box when
// inBox is set; the count of changed cells is returned.
int32_t ReplaceObject(uint16_t from, bool inBox) {
  const uint16_t to = static_cast<uint16_t>(CurrentObject);
  int32_t low[3] = {0, 0, 0}, high[3] = {Level.SizeX - 1, Level.SizeY - 1, Level.SizeZ - 1};
  // 0 when nothing would change, or when the box misses the grid or a corner is unset.
  if (from == to || (inBox && !BoxOnGrid(low, high))) return 0;
  int32_t changed = 0;
  for (int32_t z = low[2]; z <= high[2]; ++z)
    for (int32_t y = low[1]; y <= high[1]; ++y)
      for (int32_t x = low[0]; x <= high[0]; ++x)
        if (GetCell(Level, x, y, z) == from) {
          SetCell(Level, x, y, z, to);
          ++changed;
        }
  return changed;
}

namespace {

void ReplaceAtCursor(bool inBox) {
  int32_t p[3];
  PositionCell(p);
  const uint16_t from = GetCell(Level, p[0], p[1], p[2]);
  const int32_t n = ReplaceObject(from, inBox);
  // "cell" for exactly one, "cells" otherwise, so 0 reads "Replaced 0 cells".
  SayOnStatusLine("Replaced " + std::to_string(n) + (n == 1 ? " cell" : " cells") + " of object " +
                  std::to_string(from) + " with object " + std::to_string(CurrentObject) + ".");
}

} // namespace

void ReplaceInBox() {
  ReplaceAtCursor(true);
}

void ReplaceEverywhere() {
  ReplaceAtCursor(false);
}

// --- Resize ---

std::optional<LevelResize> ParseLevelResize(const std::string& text) {
  std::istringstream in(text);
  std::vector<long long> v;
  long long n;
  while (in >> n) v.push_back(n);
  // A failed read before the end means text that is not a whole number: "1.5" reads 1 and stops at
  // ".5", so it is refused; trailing spaces still reach the end.
  if (!in.eof() || (v.size() != 3 && v.size() != 6)) return std::nullopt;
  LevelResize r;
  // An offset beyond a few grids' sides only empties the level; bounded, it shifts positions
  // in world units without overflow.
  constexpr long long most = 4LL * MaxGridSide;
  for (size_t i = 0; i < v.size(); ++i) {
    // Every value, size or offset, is held to plus or minus 4 × MaxGridSide; with only three
    // values the offsets keep LevelResize's own values.
    if (v[i] < -most || v[i] > most) return std::nullopt;
    (i < 3 ? r.Size[i] : r.Offset[i - 3]) = static_cast<int32_t>(v[i]);
  }
  return r;
}

namespace {

// An old cell survives when, moved by the offset, it lies in the new size: with offset 10 and
// width 120, old x 0 goes to 10 and stays, while old x 110 goes to 120 and is lost.
bool InNewGrid(const LevelResize& r, int32_t x, int32_t y, int32_t z) {
  const int32_t c[3] = {x + r.Offset[0], y + r.Offset[1], z + r.Offset[2]};
  for (int axis = 0; axis < 3; ++axis)
    if (c[axis] < 0 || c[axis] >= r.Size[axis]) return false;
  return true;
}

} // namespace

// The losses as message lines, gathered before anything changes, so the user can decline the
// resize.
std::vector<std::string> ResizeLosses(const LevelResize& r) {
  std::vector<std::string> lines;
  int64_t cut = 0;
  for (int32_t z = 0; z < Level.SizeZ; ++z)
    for (int32_t y = 0; y < Level.SizeY; ++y)
      for (int32_t x = 0; x < Level.SizeX; ++x)
        if (GetCell(Level, x, y, z) != 0 && !InNewGrid(r, x, y, z)) ++cut;
  if (cut) lines.push_back(std::to_string(cut) + " filled cells are cut off.");
  auto movesOut = [&](int32_t x, int32_t y, int32_t z) {
    return OnGrid(x, y, z) && !InNewGrid(r, x, y, z);
  };
  // Start and exit are warned about only when they now lie on the grid; ones already off it give
  // no line.
  if (movesOut(Level.StartX, Level.StartY, Level.StartZ))
    lines.push_back("The start " + At(Level.StartX, Level.StartY, Level.StartZ) +
                    " falls off the grid: put it again with D.");
  if (movesOut(Level.ExitX, Level.ExitY, Level.ExitZ))
    lines.push_back("The exit " + At(Level.ExitX, Level.ExitY, Level.ExitZ) +
                    " falls off the grid: put it again with X.");
  // Free clip triggers and events have a negative X and are skipped.
  for (const ClipSpotStuff& s : Level.ClipSpots)
    if (s.X >= 0 && !InNewGrid(r, s.X, s.Y, s.Z))
      lines.push_back("The clip trigger at " + At(s.X, s.Y, s.Z) + " is dropped.");
  for (const EventStuff& e : Level.Events)
    if (e.X >= 0 && !InNewGrid(r, e.X, e.Y, e.Z))
      lines.push_back("The event at " + At(e.X, e.Y, e.Z) + " is dropped.");
  for (int32_t i = 1; i <= ActiveSentries(); ++i) {
    const SentryStuff& s = Level.Sentries[i];
    const int32_t x = CellOf(s.X), y = CellOf(s.Y), z = CellOf(s.Z);
    if (!InNewGrid(r, x, y, z))
      lines.push_back("Sentry " + std::to_string(i) + " at " + At(x, y, z) + " is dropped.");
  }
  return lines;
}

bool ResizeLevel(const LevelResize& r) {
  const int32_t nx = r.Size[0], ny = r.Size[1], nz = r.Size[2];
  const int32_t ox = r.Offset[0], oy = r.Offset[1], oz = r.Offset[2];
  // Checked again here because ResizeLevel can also be called without AskResizeLevel.
  if (!GridSizeAllowed(nx, ny, nz)) return false;
  std::vector<uint16_t> cells;
  std::vector<uint8_t> light, stretch;
  // All three new arrays are made before the level is touched, so running out of memory returns
  // false with the level as it was.
  try {
    const size_t n = static_cast<size_t>(nx) * ny * nz;
    cells.assign(n, 0), light.assign(n, 128), stretch.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t z = 0; z < Level.SizeZ; ++z)
    for (int32_t y = 0; y < Level.SizeY; ++y)
      for (int32_t x = 0; x < Level.SizeX; ++x) {
        if (!InNewGrid(r, x, y, z)) continue;
        // The new index puts x first, then y, then z: (x', y', z') goes to x' + nx × (y' + ny ×
        // z').
        const size_t to = (x + ox) + size_t(nx) * ((y + oy) + size_t(ny) * (z + oz));
        const int64_t from = CellIndex(Level, x, y, z);
        cells[to] = Level.Cells[from], light[to] = Level.Light[from];
        stretch[to] = Level.Stretch[from];
      }
  for (ClipSpotStuff& s : Level.ClipSpots) {
    if (s.X < 0) continue;
    if (InNewGrid(r, s.X, s.Y, s.Z))
      s.X += ox, s.Y += oy, s.Z += oz;
    else
      s = ClipSpotStuff{};
  }
  for (EventStuff& e : Level.Events) {
    if (e.X < 0) continue;
    if (InNewGrid(r, e.X, e.Y, e.Z))
      e.X += ox, e.Y += oy, e.Z += oz;
    else
      e.X = FreeSlot, e.Behaviour = 0;
  }
  // Walked from the highest number down, so the renumbering in DropSentry never moves a sentry not
  // yet looked at into a slot already passed.
  for (int32_t i = ActiveSentries(); i >= 1; --i) {
    SentryStuff& s = Level.Sentries[i];
    if (!InNewGrid(r, CellOf(s.X), CellOf(s.Y), CellOf(s.Z))) {
      DropSentry(i);
      continue;
    }
    // Positions and goals move by whole cells in world units, and the cell fields are worked out
    // again from the moved position.
    s.X += float(ox * CellSize), s.Y += float(oy * CellSize), s.Z += float(oz * CellSize);
    s.CellX = CellOf(s.X), s.CellY = CellOf(s.Y), s.CellZ = CellOf(s.Z);
    s.GoalX += float(ox * CellSize), s.GoalY += float(oy * CellSize);
    s.GoalZ += float(oz * CellSize);
  }
  // Start and exit move without a check; ResizeLosses is where one that falls off is reported.
  Level.StartX += ox, Level.StartY += oy, Level.StartZ += oz;
  Level.ExitX += ox, Level.ExitY += oy, Level.ExitZ += oz;
  for (CellPoint* p : {&PointA, &PointB})
    if (p->X != FreeSlot) p->X += ox, p->Y += oy, p->Z += oz;

  Level.Cells = std::move(cells), Level.Light = std::move(light);
  Level.Stretch = std::move(stretch);
  Level.SizeX = nx, Level.SizeY = ny, Level.SizeZ = nz;
  // Recounted after the cells are replaced, since cut-off cells may have held lingots.
  RecountLingots(Level);
  const float shift[3] = {float(ox * CellSize), float(oy * CellSize), float(oz * CellSize)};
  // Target and camera move by the same shift as the level, so the view stays on the same content;
  // ClampTarget then keeps the target inside a smaller grid.
  TargetX += shift[0], TargetY += shift[1], TargetZ += shift[2];
  EditorCamera.X += shift[0], EditorCamera.Y += shift[1], EditorCamera.Z += shift[2];
  ClampTarget();
  InitNMEList();
  return true;
}

bool AskResizeLevel() {
  // The text starts filled with the current size and a zero offset, so confirming it unchanged
  // resizes to the same grid.
  const std::string now = std::to_string(Level.SizeX) + " " + std::to_string(Level.SizeY) + " " +
                          std::to_string(Level.SizeZ) + " 0 0 0";
  // Input stays suspended only while the question is open, and is given back before any early
  // return.
  InputSuspended = true;
  const std::optional<std::string> answer =
      AskText("Level size",
              "Please enter the width, height and depth in cells, then where the cell "
              "(0, 0, 0) goes: X Y Z and offset X Y Z",
              now);
  InputSuspended = false;
  if (!answer) return false;
  const std::optional<LevelResize> r = ParseLevelResize(*answer);
  if (!r) {
    GetHost().ShowMessage("Enter three sizes, or three sizes and three offsets, as whole "
                          "numbers: for example \"120 40 100 10 0 0\".");
    return false;
  }
  // Checked here as well so the user gets the limits in words; ResizeLevel alone would only return
  // false.
  if (!GridSizeAllowed(r->Size[0], r->Size[1], r->Size[2])) {
    GetHost().ShowMessage("A level has 1 to " + std::to_string(MaxGridSide) +
                          " cells on each side and " + std::to_string(MaxGridCells) +
                          " cells at most.");
    return false;
  }
  const std::vector<std::string> losses = ResizeLosses(*r);
  if (!losses.empty()) {
    std::string text = "These fall outside the new size and are lost:\n";
    // At most 20 loss lines are shown; the rest are summed up in a count.
    const size_t shown = std::min<size_t>(losses.size(), 20);
    for (size_t i = 0; i < shown; ++i) text += "\n" + losses[i];
    if (losses.size() > shown)
      text += "\n... and " + std::to_string(losses.size() - shown) + " more.";
    text += "\n\nResize the level all the same?";
    // With no Confirm hook set, the answer counts as no and the level is left as it was.
    const bool go = PromptOps.Confirm && PromptOps.Confirm("Level size", text);
    if (FormOps.Refocus) FormOps.Refocus();
    if (!go) return false;
  }
  // Sizes are already known good here, so failing can only mean the arrays could not be made.
  if (!ResizeLevel(*r)) {
    GetHost().ShowMessage("Not enough memory.");
    return false;
  }
  return true;
}

// --- The clipboard turned and mirrored ---

namespace {

// Moves the clipboard's cells and markers through a map from old clipboard cells to new ones,
// into a grid of the new size.
template <class Map> void RemapClipboard(int32_t nx, int32_t ny, int32_t nz, Map map) {
  // The map takes an old clipboard cell in place and writes its new one; it must send each old
  // cell to a distinct cell inside nx × ny × nz, and clip triggers and events go through the same
  // map.
  LevelStuff& c = ClipboardWorld;
  const size_t n = static_cast<size_t>(nx) * ny * nz;
  std::vector<uint16_t> cells(n);
  std::vector<uint8_t> light(n), stretch(n);
  for (int32_t z = 0; z < c.SizeZ; ++z)
    for (int32_t y = 0; y < c.SizeY; ++y)
      for (int32_t x = 0; x < c.SizeX; ++x) {
        int32_t t[3] = {x, y, z};
        map(t);
        const size_t to = t[0] + size_t(nx) * (t[1] + size_t(ny) * t[2]);
        const int64_t from = CellIndex(c, x, y, z);
        cells[to] = c.Cells[from], light[to] = c.Light[from], stretch[to] = c.Stretch[from];
      }
  for (ClipSpotStuff& s : c.ClipSpots)
    if (s.X >= 0) {
      int32_t t[3] = {s.X, s.Y, s.Z};
      map(t);
      s.X = t[0], s.Y = t[1], s.Z = t[2];
    }
  for (EventStuff& e : c.Events)
    if (e.X >= 0) {
      int32_t t[3] = {e.X, e.Y, e.Z};
      map(t);
      e.X = t[0], e.Y = t[1], e.Z = t[2];
    }
  c.Cells = std::move(cells), c.Light = std::move(light), c.Stretch = std::move(stretch);
  c.SizeX = nx, c.SizeY = ny, c.SizeZ = nz;
  // The clipboard keeps its low corner and its high corner follows the new size.
  ClipboardMax = {ClipboardMin.X + nx - 1, ClipboardMin.Y + ny - 1, ClipboardMin.Z + nz - 1};
}

} // namespace

void RotateClipboard() {
  if (!ClipboardValid) {
    SayOnStatusLine("The clipboard is empty: copy a box first (Ctrl+C).");
    return;
  }
  const int32_t sx = ClipboardWorld.SizeX;
  // Seen from above, +z turns to +x and +x to -z.
  RemapClipboard(ClipboardWorld.SizeZ, ClipboardWorld.SizeY, sx, [sx](int32_t t[3]) {
    const int32_t x = t[0];
    t[0] = t[2], t[2] = sx - 1 - x;
  });
  SayOnStatusLine("The clipboard is turned a quarter to the right.");
}

void MirrorClipboard(int axis) {
  if (!ClipboardValid) {
    SayOnStatusLine("The clipboard is empty: copy a box first (Ctrl+C).");
    return;
  }
  const int32_t size[3] = {ClipboardWorld.SizeX, ClipboardWorld.SizeY, ClipboardWorld.SizeZ};
  RemapClipboard(size[0], size[1], size[2],
                 [&](int32_t t[3]) { t[axis] = size[axis] - 1 - t[axis]; });
  // The axis number picks its letter from "XYZ".
  SayOnStatusLine(std::string("The clipboard is mirrored along ") + "XYZ"[axis] + ".");
}

// The clipboard's markers are cleared, then those inside the box are copied with positions made
// relative to its low corner; an event takes only its position and Behaviour.
void CopyMarkersToClipboard(const CellPoint& low, const CellPoint& high) {
  auto inside = [&](int32_t x, int32_t y, int32_t z) {
    return x >= low.X && x <= high.X && y >= low.Y && y <= high.Y && z >= low.Z && z <= high.Z;
  };
  LevelStuff& c = ClipboardWorld;
  std::fill(std::begin(c.ClipSpots), std::end(c.ClipSpots), ClipSpotStuff{});
  std::fill(std::begin(c.Events), std::end(c.Events), EventStuff{});
  int32_t spots = 0, events = 0;
  for (const ClipSpotStuff& s : Level.ClipSpots)
    if (s.X >= 0 && inside(s.X, s.Y, s.Z))
      c.ClipSpots[spots++] = {s.X - low.X, s.Y - low.Y, s.Z - low.Z, s.Clip};
  for (const EventStuff& e : Level.Events)
    if (e.X >= 0 && inside(e.X, e.Y, e.Z)) {
      EventStuff& to = c.Events[events++];
      to.X = e.X - low.X, to.Y = e.Y - low.Y, to.Z = e.Z - low.Z;
      to.Behaviour = e.Behaviour;
    }
}

// Inside the A–B box, clip triggers are reset and events are freed; nothing happens when the box
// misses the grid.
void FreeMarkersInBox() {
  int32_t low[3], high[3];
  if (!BoxOnGrid(low, high)) return;
  auto inside = [&](int32_t x, int32_t y, int32_t z) {
    return x >= low[0] && x <= high[0] && y >= low[1] && y <= high[1] && z >= low[2] &&
           z <= high[2];
  };
  for (ClipSpotStuff& s : Level.ClipSpots)
    if (s.X >= 0 && inside(s.X, s.Y, s.Z)) s = ClipSpotStuff{};
  for (EventStuff& e : Level.Events)
    if (e.X >= 0 && inside(e.X, e.Y, e.Z)) e.X = FreeSlot, e.Behaviour = 0;
}

namespace {

// The entry at a cell, else the free one with the highest index; -1 when the table is full.
template <class Entry>
int32_t EntryFor(Entry* entries, int32_t count, int32_t x, int32_t y, int32_t z) {
  // An entry already at the cell is returned at once, so a paste replaces it instead of making a
  // second one at the same place.
  int32_t free = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].X == x && entries[i].Y == y && entries[i].Z == z) return i;
    if (entries[i].X < 0) free = i;
  }
  return free;
}

} // namespace

// t is the level cell where the clipboard's low corner goes; markers landing off the grid are
// skipped without a count.
void PasteMarkersFromClipboard(const int32_t t[3]) {
  int32_t full = 0;
  for (const ClipSpotStuff& s : ClipboardWorld.ClipSpots) {
    const int32_t x = t[0] + s.X, y = t[1] + s.Y, z = t[2] + s.Z;
    if (s.X < 0 || !OnGrid(x, y, z)) continue;
    const int32_t i = EntryFor(Level.ClipSpots, ClipSpotCount, x, y, z);
    if (i < 0) {
      ++full;
      continue;
    }
    Level.ClipSpots[i] = {x, y, z, s.Clip};
  }
  for (const EventStuff& e : ClipboardWorld.Events) {
    const int32_t x = t[0] + e.X, y = t[1] + e.Y, z = t[2] + e.Z;
    if (e.X < 0 || !OnGrid(x, y, z)) continue;
    const int32_t i = EntryFor(Level.Events, EventCount, x, y, z);
    if (i < 0) {
      ++full;
      continue;
    }
    EventStuff& to = Level.Events[i];
    // The entry is cleared before it is filled, so nothing of the event it replaces stays.
    to = EventStuff{};
    to.X = x, to.Y = y, to.Z = z, to.Behaviour = e.Behaviour;
  }
  if (full)
    SayOnStatusLine("Paste: " + std::to_string(full) +
                    " clip triggers or events found no free entry and were left out.");
}

// --- Sentries ---

int32_t SentryAtCursor() {
  // Every sentry is checked, so when several share the cursor's cell the highest-numbered one is
  // returned; 0 when none is there.
  int32_t t[3];
  TargetCell(t);
  int32_t found = 0;
  for (int32_t i = 1; i <= ActiveSentries(); ++i) {
    const SentryStuff& s = Level.Sentries[i];
    if (CellOf(s.X) == t[0] && CellOf(s.Y) == t[1] && CellOf(s.Z) == t[2]) found = i;
  }
  return found;
}

bool AddSentry() {
  const int32_t n = ActiveSentries();
  // Slot 0 is never a sentry, so a level holds at most SentrySlots − 1.
  if (n >= SentrySlots - 1) {
    SayOnStatusLine("Add sentry: a level holds " + std::to_string(SentrySlots - 1) +
                    " sentries at most.");
    return false;
  }
  Level.Sentries[n + 1] = SentryStuff{};
  Level.SentryCount = n + 1;
  PlaceSentry(n);
  InitSentries();
  InitNMEList();
  return true;
}

bool RemoveSentry() {
  const int32_t i = SentryAtCursor();
  if (!i) {
    SayOnStatusLine("Remove sentry: no sentry is in the cursor's cell.");
    return false;
  }
  DropSentry(i);
  InitNMEList();
  return true;
}

bool MoveSentry() {
  // A hold is let go when its number is past the count or its sentry no longer stands in the cell
  // where it was picked up.
  if (HeldSentry > ActiveSentries()) HeldSentry = 0;
  if (HeldSentry) {
    const SentryStuff& s = Level.Sentries[HeldSentry];
    if (CellOf(s.X) != HeldCell[0] || CellOf(s.Y) != HeldCell[1] || CellOf(s.Z) != HeldCell[2])
      HeldSentry = 0;
  }
  // The first call picks up and remembers the cell and returns false, since nothing moved; the
  // next call puts the sentry at the cursor.
  if (!HeldSentry) {
    HeldSentry = SentryAtCursor();
    TargetCell(HeldCell);
    SayOnStatusLine(HeldSentry ? "Sentry " + std::to_string(HeldSentry) +
                                     " picked up: put the cursor where it goes and move it again."
                               : "Move sentry: no sentry is in the cursor's cell.");
    return false;
  }
  int32_t t[3];
  TargetCell(t);
  PutSentryAt(HeldSentry, t);
  SayOnStatusLine("Sentry " + std::to_string(HeldSentry) + " moved to " + At(t[0], t[1], t[2]) +
                  ".");
  HeldSentry = 0;
  return true;
}

void PutSentryAt(int32_t i, const int32_t c[3]) {
  // A number outside 1 to ActiveSentries() is ignored.
  if (i < 1 || i > ActiveSentries()) return;
  SentryStuff& s = Level.Sentries[i];
  PlaceSentryAt(s, c);
  // The goal is set to the new position, so the sentry starts with its goal at its own cell.
  s.GoalX = s.X, s.GoalY = s.Y, s.GoalZ = s.Z;
}

void CheckSentries(std::vector<std::string>& problems) {
  for (int32_t i = 1; i <= ActiveSentries(); ++i) {
    const SentryStuff& s = Level.Sentries[i];
    const int32_t x = CellOf(s.X), y = CellOf(s.Y), z = CellOf(s.Z);
    const std::string which = "Sentry " + std::to_string(i) + " at " + At(x, y, z);
    if (!OnGrid(x, y, z)) {
      problems.push_back(which + " is not on the grid.");
      continue;
    }
    const BlocStuff& b = BlocAt(GetCell(Level, x, y, z));
    // A sentry is reported as inside a solid cell only when that cell's block is not empty,
    // collides, and is not a ladder.
    if (!b.Empty && b.Collision && !b.Ladder)
      problems.push_back(which + " is inside a solid cell (" + b.Name + ").");
  }
}

// The editing tools: single cells, planes, boxes, lines, areas, copy and paste, count,
// next and goto.
#include <algorithm>
#include <cstdlib>

#include "editor/editor.h"
#include "editor/level_tools.h"
#include "media/numbers.h"

namespace {

// The first free entry from the top of a table of clip spots or events, when none lies at
// the cell already; -1 when one is there or the table is full.
template <class Entry>
int32_t FreeEntryFor(const Entry* entries, int32_t count, const int32_t c[3]) {
  // The whole table is scanned, so a match anywhere still gives -1; with free slots 1 and 4, the
  // later slot (4) is returned.
  int32_t free = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].X == c[0] && entries[i].Y == c[1] && entries[i].Z == c[2]) return -1;
    if (entries[i].X < 0) free = i;
  }
  return free;
}

} // namespace

// Writes CurrentObject into the cell at PositionCell, leaving its light and stretch as they are.
void PutObject() {
  int32_t k[3];
  PositionCell(k);
  SetCell(Level, k[0], k[1], k[2], static_cast<uint16_t>(CurrentObject));
}

void DeleteCell() {
  int32_t k[3];
  PositionCell(k);
  EmptyCell(k);
}

// Empties the cell, sets its light back to 128 and frees every clip spot and event that stands on
// it.
void EmptyCell(const int32_t k[3]) {
  SetCell(Level, k[0], k[1], k[2], 0);
  SetLight(Level, k[0], k[1], k[2], 128);
  for (ClipSpotStuff& spot : Level.ClipSpots)
    if (spot.X == k[0] && spot.Y == k[1] && spot.Z == k[2]) spot.X = FreeSlot, spot.Clip = 0;
  for (EventStuff& event : Level.Events)
    if (event.X == k[0] && event.Y == k[1] && event.Z == k[2])
      event.X = FreeSlot, event.Behaviour = 0;
}

// Steps of 2 with a floor of 0: a light of 1 becomes 0.
void DarkenCell() {
  int32_t k[3];
  PositionCell(k);
  const int32_t l = GetLight(Level, k[0], k[1], k[2]);
  SetLight(Level, k[0], k[1], k[2], static_cast<uint8_t>(l > 1 ? l - 2 : 0));
}

// Steps of 2 with a ceiling of 255: both 253 and 254 become 255.
void BrightenCell() {
  int32_t k[3];
  PositionCell(k);
  const int32_t l = GetLight(Level, k[0], k[1], k[2]);
  SetLight(Level, k[0], k[1], k[2], static_cast<uint8_t>(l < 254 ? l + 2 : 255));
}

// Adds 5 to the stretch, at most 100: 95 and 96 both become 100.
void StretchDown() {
  int32_t k[3];
  PositionCell(k);
  const int32_t s = GetStretch(Level, k[0], k[1], k[2]);
  SetStretch(Level, k[0], k[1], k[2], static_cast<uint8_t>(s < 96 ? s + 5 : 100));
}

// Takes 5 from the stretch, at least 0: 4 becomes 0.
void StretchUp() {
  int32_t k[3];
  PositionCell(k);
  const int32_t s = GetStretch(Level, k[0], k[1], k[2]);
  SetStretch(Level, k[0], k[1], k[2], static_cast<uint8_t>(s > 4 ? s - 5 : 0));
}

// The start takes TargetCell and the cursor's truncated yaw, as WriteTestPlayCopy does for the
// test copy.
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

// Does nothing when a clip spot is already on the cell or every slot is taken; a new spot starts
// on clip 0.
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
  // A slot used before keeps where its old script stood; a new event starts at the top.
  event.Pc = 0, event.StepTick = 0, event.MoveState = 0;
}

// --- Planes, boxes, lines, areas ---

namespace {

// Every cell from a to b on each axis, x outermost and z innermost, stepping toward b.
template <class F> void ForBox(const CellPoint& a, const CellPoint& b, F f) {
  // Both ends are inclusive and each axis steps toward b, so a == b visits one cell and (2,0,0) to
  // (0,0,0) visits x = 2, 1, 0.
  const int32_t sx = b.X >= a.X ? 1 : -1, sy = b.Y >= a.Y ? 1 : -1, sz = b.Z >= a.Z ? 1 : -1;
  for (int32_t x = a.X;; x += sx) {
    for (int32_t y = a.Y;; y += sy) {
      for (int32_t z = a.Z;; z += sz) {
        f(x, y, z);
        if (z == b.Z) break;
      }
      if (y == b.Y) break;
    }
    if (x == b.X) break;
  }
}

// An unset point (x = -666) makes the box reach far outside the grid; only the cells that
// can be in it are visited, which gives the same result.
CellPoint ClampToGrid(CellPoint p) {
  // Each coordinate is held in -1..size, one cell beyond each edge: with SizeX 10, -666 becomes -1
  // and 40 becomes 10. max(size, 0) keeps the bounds ordered if a side were negative.
  auto clamp = [](int32_t v, int32_t size) { return std::clamp(v, -1, std::max(size, 0)); };
  return {clamp(p.X, Level.SizeX), clamp(p.Y, Level.SizeY), clamp(p.Z, Level.SizeZ)};
}

// clear paints 0, the empty object.
uint16_t PaintObject(bool clear) {
  return clear ? 0 : static_cast<uint16_t>(CurrentObject);
}

} // namespace

// axis 0, 1 or 2 picks X, Y or Z; every cell sharing that coordinate with the position cell is
// set, and the whole grid is scanned to find them.
void FillPlane(int axis, bool clear) {
  int32_t p[3];
  PositionCell(p);
  const uint16_t object = PaintObject(clear);
  for (int32_t z = 0; z < Level.SizeZ; ++z)
    for (int32_t y = 0; y < Level.SizeY; ++y)
      for (int32_t x = 0; x < Level.SizeX; ++x) {
        const int32_t c[3] = {x, y, z};
        if (c[axis] == p[axis]) SetCell(Level, x, y, z, object);
      }
}

void SetPointA() {
  int32_t c[3];
  PositionCell(c);
  PointA = {c[0], c[1], c[2]};
}

void SetPointB() {
  int32_t c[3];
  PositionCell(c);
  PointB = {c[0], c[1], c[2]};
}

void FillCube(bool clear) {
  const uint16_t object = PaintObject(clear);
  ForBox(ClampToGrid(PointA), ClampToGrid(PointB),
         [&](int32_t x, int32_t y, int32_t z) { SetCell(Level, x, y, z, object); });
}

// The faces are tested against the unclamped corners, so a face that lies outside the grid paints
// nothing inside it.
void FillHollowCube(bool clear) {
  const uint16_t object = PaintObject(clear);
  const CellPoint a = PointA, b = PointB;
  ForBox(ClampToGrid(a), ClampToGrid(b), [&](int32_t x, int32_t y, int32_t z) {
    if (x == a.X || x == b.X || y == a.Y || y == b.Y || z == a.Z || z == b.Z)
      SetCell(Level, x, y, z, object);
  });
}

// Steps one cell at a time along the axis of greatest change; on a tie, the later axis drives.
void DrawLine(bool clear) {
  const uint16_t object = PaintObject(clear);
  const int32_t d[3] = {std::abs(PointB.X - PointA.X), std::abs(PointB.Y - PointA.Y),
                        std::abs(PointB.Z - PointA.Z)};
  int drive = 0;
  for (int axis = 1; axis < 3; ++axis)
    if (d[axis] >= d[drive]) drive = axis;
  const int32_t n = d[drive];
  // When A and B are the same cell, n is 0 and nothing is drawn.
  if (n == 0) return;
  const int32_t a[3] = {PointA.X, PointA.Y, PointA.Z}, b[3] = {PointB.X, PointB.Y, PointB.Z};
  float p[3], step[3];
  for (int axis = 0; axis < 3; ++axis) {
    p[axis] = static_cast<float>(a[axis]);
    // Example: A=(0,0,0), B=(4,2,0) give steps (1, 0.5, 0), and truncation paints (0,0,0),
    // (1,0,0), (2,1,0), (3,1,0), (4,2,0).
    step[axis] = axis == drive ? (b[axis] > a[axis] ? 1.0f : -1.0f)
                               : static_cast<float>(b[axis] - a[axis]) / static_cast<float>(n);
  }
  for (int32_t i = 0; i <= n; ++i) {
    SetCell(Level, Trunc(p[0]), Trunc(p[1]), Trunc(p[2]), object);
    for (int axis = 0; axis < 3; ++axis) p[axis] += step[axis];
  }
}

void AddLightInBox(int32_t factor) {
  ForBox(ClampToGrid(PointA), ClampToGrid(PointB), [&](int32_t x, int32_t y, int32_t z) {
    // Widening to 64 bits keeps any int32_t factor from overflowing before the clamp; 250 + 10
    // becomes 255.
    const int64_t l = int64_t(GetLight(Level, x, y, z)) + factor;
    SetLight(Level, x, y, z, static_cast<uint8_t>(std::clamp<int64_t>(l, 0, 255)));
  });
}

void AddStretchInBox(int32_t factor) {
  ForBox(ClampToGrid(PointA), ClampToGrid(PointB), [&](int32_t x, int32_t y, int32_t z) {
    const int64_t s = int64_t(GetStretch(Level, x, y, z)) + factor;
    // The stretch stays in 0..100, the same range as StretchDown and StretchUp.
    SetStretch(Level, x, y, z, static_cast<uint8_t>(std::clamp<int64_t>(s, 0, 100)));
  });
}

// A cancelled or blank answer changes nothing and returns false. Factors beyond the prompt's range
// are clamped cell by cell.
bool DarkerArea() {
  const std::optional<int32_t> f =
      AskNumber("Darker/Lighter area", "Please enter the light additive factor (-255 to +255)", "");
  if (!f) return false;
  AddLightInBox(*f);
  return true;
}

bool RaiseArea() {
  const std::optional<int32_t> f =
      AskNumber("Raise area", "Please enter the height additive factor (-100 to +100)", "");
  if (!f) return false;
  AddStretchInBox(*f);
  return true;
}

// --- Copy, cut, paste ---

void CopyBox() {
  // Only what lies in the level is copied; the clipboard keeps its own box, so it pastes
  // the same into a level of any size.
  const CellPoint low = {std::max({std::min(PointA.X, PointB.X), 0}),
                         std::max({std::min(PointA.Y, PointB.Y), 0}),
                         std::max({std::min(PointA.Z, PointB.Z), 0})};
  // The box is cut down to the grid; low.X > high.X means that, on X, the box lies wholly outside
  // the level.
  const CellPoint high = {std::min(std::max(PointA.X, PointB.X), Level.SizeX - 1),
                          std::min(std::max(PointA.Y, PointB.Y), Level.SizeY - 1),
                          std::min(std::max(PointA.Z, PointB.Z), Level.SizeZ - 1)};
  if (PointA.X == FreeSlot || PointB.X == FreeSlot || low.X > high.X || low.Y > high.Y ||
      low.Z > high.Z) {
    SayOnStatusLine("Copy: the box from A to B is not in the level.");
    return;
  }
  // The clipboard grid is exactly the size of the clipped box.
  if (!AllocateGrid(ClipboardWorld, high.X - low.X + 1, high.Y - low.Y + 1, high.Z - low.Z + 1))
    return;
  // The clipped box's place in the level is kept for the markers.
  ClipboardMin = low, ClipboardMax = high;
  ForBox(low, high, [&](int32_t x, int32_t y, int32_t z) {
    // Clipboard coordinates count from the box's low corner.
    const int32_t cx = x - low.X, cy = y - low.Y, cz = z - low.Z;
    SetCell(ClipboardWorld, cx, cy, cz, GetCell(Level, x, y, z));
    SetLight(ClipboardWorld, cx, cy, cz, GetLight(Level, x, y, z));
    SetStretch(ClipboardWorld, cx, cy, cz, GetStretch(Level, x, y, z));
  });
  CopyMarkersToClipboard(low, high);
  // Set last, after the cells and markers are copied.
  ClipboardValid = true;
}

// Copies, then empties the box with FillCube and frees the markers inside it.
void CutBox() {
  CopyBox();
  FillCube(true);
  FreeMarkersInBox();
}

void PasteBox() {
  if (!ClipboardValid) return;
  int32_t t[3];
  TargetCell(t);
  // The box's low corner lands on the cursor; what falls outside the level is left out.
  const CellPoint size = {ClipboardWorld.SizeX - 1, ClipboardWorld.SizeY - 1,
                          ClipboardWorld.SizeZ - 1};
  // Offset (x, y, z) in the clipboard lands at the cursor cell plus the same offset; light and
  // stretch are carried with the object.
  ForBox(CellPoint{0, 0, 0}, size, [&](int32_t x, int32_t y, int32_t z) {
    const int32_t lx = t[0] + x, ly = t[1] + y, lz = t[2] + z;
    SetCell(Level, lx, ly, lz, GetCell(ClipboardWorld, x, y, z));
    SetLight(Level, lx, ly, lz, GetLight(ClipboardWorld, x, y, z));
    SetStretch(Level, lx, ly, lz, GetStretch(ClipboardWorld, x, y, z));
  });
  PasteMarkersFromClipboard(t);
}

// --- Count, next, goto ---

int32_t CountObject() {
  int32_t n = 0;
  for (uint16_t c : Level.Cells)
    if (c == CurrentObject) ++n;
  return n;
}

// Scans in x, y, z order for the first cell holding CurrentObject after the position cell,
// wrapping to the first such cell in the grid; with none at all, the cursor goes to cell (0, 0,
// 0).
void NextObject() {
  int32_t p[3];
  PositionCell(p);
  int32_t first[3] = {-1, 0, 0}, found[3] = {-1, 0, 0};
  bool passed = false;
  for (int32_t x = 0; x < Level.SizeX && found[0] < 0; ++x)
    for (int32_t y = 0; y < Level.SizeY && found[0] < 0; ++y)
      for (int32_t z = 0; z < Level.SizeZ; ++z) {
        // here is set only after the cell has been tested, so the position cell itself is never
        // taken as the next one; when it is the only match, the wrap lands back on it.
        const bool here = x == p[0] && y == p[1] && z == p[2];
        if (GetCell(Level, x, y, z) == CurrentObject) {
          if (first[0] < 0) first[0] = x, first[1] = y, first[2] = z;
          if (passed) {
            found[0] = x, found[1] = y, found[2] = z;
            break;
          }
        }
        if (here) passed = true;
      }
  const int32_t* c = found[0] >= 0 ? found : first;
  const int32_t cell[3] = {std::max(c[0], 0), c[0] >= 0 ? c[1] : 0, c[0] >= 0 ? c[2] : 0};
  // The cursor is put at the centre of the chosen cell.
  TargetX = static_cast<float>(cell[0] * CellSize + CellSize / 2);
  TargetY = static_cast<float>(cell[1] * CellSize + CellSize / 2);
  TargetZ = static_cast<float>(cell[2] * CellSize + CellSize / 2);
}

void GotoStart() {
  PlaceCursor(Level.StartX, Level.StartY, Level.StartZ);
}

void GotoExit() {
  PlaceCursor(Level.ExitX, Level.ExitY, Level.ExitZ);
}

// An item outside the table leaves the target where it is; the camera still jumps to the target.
void GotoSentry(int32_t item) {
  if (item >= 0 && item + 1 < SentrySlots) {
    const SentryStuff& s = Level.Sentries[item + 1];
    TargetX = s.X, TargetY = s.Y, TargetZ = s.Z;
  }
  EditorCamera.X = TargetX, EditorCamera.Y = TargetY, EditorCamera.Z = TargetZ;
}

bool GotoCoordinates() {
  int32_t t[3];
  TargetCell(t);
  const char* const texts[3] = {"Please enter the X Coordinate (in cells)",
                                "Please enter the Y Coordinate (in cells)",
                                "Please enter the Z Coordinate (in cells)"};
  const int32_t sizes[3] = {Level.SizeX, Level.SizeY, Level.SizeZ};
  int32_t c[3];
  for (int axis = 0; axis < 3; ++axis) {
    const std::optional<int32_t> v =
        AskNumber("Goto coordinates", texts[axis], std::to_string(t[axis]));
    if (FormOps.Refocus) FormOps.Refocus();
    if (!v) return false;
    // Values are held in 0..size, so 50 on a grid 10 wide gives 10, one past the last cell;
    // cancelling any axis returns false without moving the cursor.
    c[axis] = std::clamp(*v, 0, sizes[axis]);
  }
  PlaceCursor(c[0], c[1], c[2]);
  return true;
}

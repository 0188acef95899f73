// The editor's undo and redo: a bounded history of named steps, each holding only what one
// command changed in the level as built, and the same changes carried to the view's world.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "editor/editor.h"
#include "media/frame_clock.h"
#include "media/host.h"
#include "world/sentries.h"

size_t UndoByteLimit = size_t(96) << 20;

namespace {

// The level's fields besides its cells that an edit can change.
struct LevelFields {
  int32_t Start[4] = {}, Exit[3] = {};
  ClipSpotStuff Spots[ClipSpotCount];
  int32_t Events[EventCount][4] = {}; // X, Y, Z, Behaviour
  std::string Description, Author;
  int32_t SentryCount = 0, RandomSeed = 0;
  SentryStuff Sentries[SentrySlots];
  uint8_t Sky = 0, Fog[3] = {};
};

bool SamePlace(const SentryStuff& a, const SentryStuff& b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.Yaw == b.Yaw && a.CellX == b.CellX &&
         a.CellY == b.CellY && a.CellZ == b.CellZ;
}

bool operator==(const LevelFields& a, const LevelFields& b) {
  if (!std::equal(a.Start, a.Start + 4, b.Start) || !std::equal(a.Exit, a.Exit + 3, b.Exit))
    return false;
  for (int i = 0; i < ClipSpotCount; ++i) {
    const ClipSpotStuff &p = a.Spots[i], &q = b.Spots[i];
    if (p.X != q.X || p.Y != q.Y || p.Z != q.Z || p.Clip != q.Clip) return false;
  }
  if (std::memcmp(a.Events, b.Events, sizeof a.Events) != 0) return false;
  for (int i = 0; i < SentrySlots; ++i)
    if (!SamePlace(a.Sentries[i], b.Sentries[i])) return false;
  return a.Description == b.Description && a.Author == b.Author && a.SentryCount == b.SentryCount &&
         a.RandomSeed == b.RandomSeed && a.Sky == b.Sky && std::equal(a.Fog, a.Fog + 3, b.Fog);
}

LevelFields FieldsOf(const LevelStuff& l) {
  LevelFields f;
  f.Start[0] = l.StartX, f.Start[1] = l.StartY, f.Start[2] = l.StartZ, f.Start[3] = l.StartAngle;
  f.Exit[0] = l.ExitX, f.Exit[1] = l.ExitY, f.Exit[2] = l.ExitZ;
  std::copy(l.ClipSpots, l.ClipSpots + ClipSpotCount, f.Spots);
  for (int i = 0; i < EventCount; ++i) {
    const EventStuff& e = l.Events[i];
    f.Events[i][0] = e.X, f.Events[i][1] = e.Y, f.Events[i][2] = e.Z;
    f.Events[i][3] = e.Behaviour;
  }
  f.Description = l.Description, f.Author = l.Author;
  f.SentryCount = l.SentryCount, f.RandomSeed = l.RandomSeed;
  std::copy(l.Sentries, l.Sentries + SentrySlots, f.Sentries);
  f.Sky = l.Sky;
  f.Fog[0] = l.FogRed, f.Fog[1] = l.FogGreen, f.Fog[2] = l.FogBlue;
  return f;
}

// Puts fields back, with what follows from them: the fog on the views, the lists.
void ApplyFields(const LevelFields& f, LevelStuff& l) {
  l.StartX = f.Start[0], l.StartY = f.Start[1], l.StartZ = f.Start[2], l.StartAngle = f.Start[3];
  l.ExitX = f.Exit[0], l.ExitY = f.Exit[1], l.ExitZ = f.Exit[2];
  std::copy(f.Spots, f.Spots + ClipSpotCount, l.ClipSpots);
  for (int i = 0; i < EventCount; ++i) {
    EventStuff& e = l.Events[i];
    e.X = f.Events[i][0], e.Y = f.Events[i][1], e.Z = f.Events[i][2];
    e.Behaviour = f.Events[i][3];
  }
  l.Description = f.Description, l.Author = f.Author;
  const bool sentries = l.SentryCount != f.SentryCount;
  l.SentryCount = f.SentryCount, l.RandomSeed = f.RandomSeed;
  std::copy(f.Sentries, f.Sentries + SentrySlots, l.Sentries);
  const bool sky = l.Sky != f.Sky;
  l.Sky = f.Sky;
  if (l.FogRed != f.Fog[0] || l.FogGreen != f.Fog[1] || l.FogBlue != f.Fog[2])
    SetFogColour(f.Fog[0], f.Fog[1], f.Fog[2]);
  if (sentries) InitNMEList();
  if (sentries || sky) InitSkyMenu();
}

// A whole grid, for the steps that change the level's size.
struct GridCopy {
  int32_t Size[3] = {};
  std::vector<uint16_t> Cells;
  std::vector<uint8_t> Light, Stretch;

  explicit GridCopy(const LevelStuff& l)
      : Size{l.SizeX, l.SizeY, l.SizeZ}, Cells(l.Cells), Light(l.Light), Stretch(l.Stretch) {}
  void PutInto(LevelStuff& l) const {
    l.SizeX = Size[0], l.SizeY = Size[1], l.SizeZ = Size[2];
    l.Cells = Cells, l.Light = Light, l.Stretch = Stretch;
  }
  size_t Bytes() const { return Cells.size() * 4; }
};

// One step: the cells that changed with their values before and after, and the other
// fields before and after when they changed. A step that resizes the level holds both
// whole grids instead of the cells.
struct EditStep {
  std::vector<uint32_t> Index;
  std::vector<uint16_t> CellBefore, CellAfter;
  std::vector<uint8_t> LightBefore, LightAfter, StretchBefore, StretchAfter;
  std::unique_ptr<LevelFields> FieldsBefore, FieldsAfter; // held apart: most steps have none
  std::unique_ptr<GridCopy> GridBefore, GridAfter;
  std::string Name; // the command's: "Undo Put object"
  bool Checkpoint = false;
  uint64_t Serial = 0;

  size_t Bytes() const {
    return sizeof(EditStep) + Name.size() + Index.size() * 12 +
           (FieldsBefore ? 2 * sizeof(LevelFields) : 0) +
           (GridBefore ? GridBefore->Bytes() + GridAfter->Bytes() : 0);
  }
  bool Empty() const { return Index.empty() && !FieldsBefore && !GridBefore; }
};

std::deque<EditStep> Undone, Redone; // Undone: steps that can be undone, newest last
LevelFields BaseFields;              // the fields at the snapshot; the cells are UndoWorld's
size_t HeldBytes = 0;
uint64_t NextSerial = 1;
uint64_t SavedSerial = 0; // the serial of the newest step when last saved; 0: none
// The edit in progress: a command held down adds to one step until it ends.
bool StepOpen = false;
std::string OpenName;
const void* OpenOwner = nullptr;

uint64_t TopSerial() {
  return Undone.empty() ? 0 : Undone.back().Serial;
}

bool SameSize(const LevelStuff& a, const LevelStuff& b) {
  return a.SizeX == b.SizeX && a.SizeY == b.SizeY && a.SizeZ == b.SizeZ &&
         a.Cells.size() == b.Cells.size() && a.Light.size() == b.Light.size() &&
         a.Stretch.size() == b.Stretch.size();
}

// What the level changed since the snapshot, as a step (empty when nothing did).
EditStep PendingStep() {
  EditStep s;
  if (!SameSize(Level, UndoWorld)) {
    s.GridBefore = std::make_unique<GridCopy>(UndoWorld);
    s.GridAfter = std::make_unique<GridCopy>(Level);
  }
  const size_t n = s.GridBefore ? 0 : Level.Cells.size();
  for (size_t i = 0; i < n; ++i) {
    if (Level.Cells[i] == UndoWorld.Cells[i] && Level.Light[i] == UndoWorld.Light[i] &&
        Level.Stretch[i] == UndoWorld.Stretch[i])
      continue;
    s.Index.push_back(static_cast<uint32_t>(i));
    s.CellBefore.push_back(UndoWorld.Cells[i]), s.CellAfter.push_back(Level.Cells[i]);
    s.LightBefore.push_back(UndoWorld.Light[i]), s.LightAfter.push_back(Level.Light[i]);
    s.StretchBefore.push_back(UndoWorld.Stretch[i]), s.StretchAfter.push_back(Level.Stretch[i]);
  }
  LevelFields now = FieldsOf(Level);
  if (!(now == BaseFields)) {
    s.FieldsBefore = std::make_unique<LevelFields>(BaseFields);
    s.FieldsAfter = std::make_unique<LevelFields>(std::move(now));
  }
  return s;
}

bool PendingChanged() {
  if (!SameSize(Level, UndoWorld)) return true;
  return Level.Cells != UndoWorld.Cells || Level.Light != UndoWorld.Light ||
         Level.Stretch != UndoWorld.Stretch || !(FieldsOf(Level) == BaseFields);
}

// The snapshot: the level as it is now.
void Rebase() {
  UndoWorld.SizeX = Level.SizeX, UndoWorld.SizeY = Level.SizeY, UndoWorld.SizeZ = Level.SizeZ;
  UndoWorld.Cells = Level.Cells;
  UndoWorld.Light = Level.Light;
  UndoWorld.Stretch = Level.Stretch;
  BaseFields = FieldsOf(Level);
}

void Push(std::deque<EditStep>& steps, EditStep step) {
  HeldBytes += step.Bytes();
  steps.push_back(std::move(step));
  // The oldest steps go first, undoable ones before redoable; the step just made stays.
  while (HeldBytes > UndoByteLimit) {
    std::deque<EditStep>* from = nullptr;
    if (Undone.size() > (&steps == &Undone ? 1u : 0u))
      from = &Undone;
    else if (Redone.size() > (&steps == &Redone ? 1u : 0u))
      from = &Redone;
    if (!from) break;
    HeldBytes -= from->front().Bytes();
    from->pop_front();
  }
}

EditStep Pop(std::deque<EditStep>& steps) {
  EditStep s = std::move(steps.back());
  steps.pop_back();
  HeldBytes -= s.Bytes();
  return s;
}

void ClearRedo() {
  while (!Redone.empty()) Pop(Redone);
}

// Puts one side of a step's cells into a grid of the level's size.
void PutCells(const EditStep& s, bool after, LevelStuff& l) {
  if (s.Index.empty() || l.Cells.empty() || s.Index.back() >= l.Cells.size() || !SameSize(l, Level))
    return;
  const auto& cells = after ? s.CellAfter : s.CellBefore;
  const auto& light = after ? s.LightAfter : s.LightBefore;
  const auto& stretch = after ? s.StretchAfter : s.StretchBefore;
  for (size_t i = 0; i < s.Index.size(); ++i) {
    l.Cells[s.Index[i]] = cells[i];
    l.Light[s.Index[i]] = light[i];
    l.Stretch[s.Index[i]] = stretch[i];
  }
}

// The view's world takes what a step made of the level, at once.
void MirrorToView(const EditStep& s, bool after) {
  if (s.GridBefore) {
    RestartViewWorld();
    return;
  }
  PutCells(s, after, ViewWorld);
  if (s.FieldsBefore) SyncViewEvents();
}

// Ends the edit in progress: a step when it changed anything. A new edit ends redo.
void CloseStep() {
  const bool named = StepOpen;
  StepOpen = false;
  OpenOwner = nullptr;
  EditStep s = PendingStep();
  if (!s.Empty()) {
    MirrorToView(s, true);
    ClearRedo();
    s.Name = named ? OpenName : "Edit";
    s.Serial = NextSerial++;
    Push(Undone, std::move(s));
  }
  Rebase();
}

void Apply(const EditStep& s, bool after) {
  if (s.GridBefore) (after ? s.GridAfter : s.GridBefore)->PutInto(Level);
  PutCells(s, after, Level);
  if (!s.Index.empty() || s.GridBefore) RecountLingots(Level);
  if (s.FieldsBefore) ApplyFields(after ? *s.FieldsAfter : *s.FieldsBefore, Level);
  MirrorToView(s, after);
}

} // namespace

void BeginEdit(const std::string& name, const void* owner) {
  if (StepOpen && owner && owner == OpenOwner) return;
  CloseStep();
  StepOpen = true;
  OpenName = name;
  OpenOwner = owner;
}

void EndEdit(bool keepOpen) {
  if (!StepOpen) return;
  if (keepOpen) {
    // What the held command made so far shows in the view while it goes on.
    const EditStep s = PendingStep();
    MirrorToView(s, true);
    return;
  }
  CloseStep();
}

bool EditOpenFor(const void* owner) {
  return StepOpen && owner && owner == OpenOwner;
}

void FinishEdit() {
  if (StepOpen) CloseStep();
}

bool UndoEdit() {
  CloseStep();
  bool done = false;
  if (!Undone.empty()) {
    EditStep s = Pop(Undone);
    Apply(s, false);
    Push(Redone, std::move(s));
    done = true;
  }
  Rebase();
  LastTick = GetTick();
  return done;
}

bool RedoEdit() {
  CloseStep();
  bool done = false;
  if (!Redone.empty()) {
    EditStep s = Pop(Redone);
    Apply(s, true);
    Push(Undone, std::move(s));
    done = true;
  }
  Rebase();
  LastTick = GetTick();
  return done;
}

std::string UndoName() {
  if (StepOpen && PendingChanged()) return OpenName;
  for (auto it = Undone.rbegin(); it != Undone.rend(); ++it)
    if (!it->Checkpoint) return it->Name;
  return Undone.empty() ? "" : Undone.back().Name;
}

std::string RedoName() {
  if (StepOpen && PendingChanged()) return "";
  return Redone.empty() ? "" : Redone.back().Name;
}

void MarkUndoCheckpoint() {
  CloseStep();
  EditStep s;
  s.Checkpoint = true;
  s.Name = "Checkpoint";
  s.Serial = TopSerial(); // changes nothing, so it leaves the saved state as it was
  ClearRedo();
  Push(Undone, std::move(s));
}

void ClearUndoHistory() {
  StepOpen = false;
  OpenOwner = nullptr;
  Undone.clear();
  Redone.clear();
  HeldBytes = 0;
  Rebase();
  SavedSerial = TopSerial();
}

bool LevelModified() {
  return TopSerial() != SavedSerial || (StepOpen && PendingChanged());
}

void MarkLevelSaved() {
  CloseStep();
  SavedSerial = TopSerial();
}

void MarkLevelUnsaved() {
  CloseStep();
  SavedSerial = ~uint64_t{0}; // no step has it
}

size_t UndoSteps() {
  return Undone.size();
}

size_t RedoSteps() {
  return Redone.size();
}

size_t UndoBytes() {
  return HeldBytes;
}

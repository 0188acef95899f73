// The editor's start-up, frame, keys, cursor, status texts and layout.
#include <algorithm>
#include <cmath>

#include "content/bank.h"
#include "content/level_file.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/mouse.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "media/input.h"
#include "media/numbers.h"
#include "media/sound.h"
#include "world/clip_start.h"
#include "world/cube.h"
#include "world/sentries.h"
#include "world/world_sound.h"

bool Activated = false;
bool InputSuspended = true;
std::string LevelFileName;
std::string CaptionFileName;
// The cursor glides toward these targets: GlideCursor moves EditorCamera's matching fields a
// quarter of the remaining gap each step, scaled by TimeScale, and ClampTarget keeps them on the
// grid.
float TargetX = 0, TargetY = 0, TargetZ = 0, TargetYaw = 0;
PlayerStuff EditorCamera;
// The + and - keys move ZoomTarget in steps of 512, kept within 0..MaxZoom, and Zoom glides after
// it.
float Zoom = 512, ZoomTarget = 512;
float ViewPitch = 0, ViewPitchTarget = 0;
// ActivateEditor sets X to FreeSlot on both points, which marks them as not yet placed.
CellPoint PointA, PointB;
int32_t CurrentObject = 0;
int32_t PreviewYaw = 0, PreviewTilt = 0, PreviewDistance = 1024;
G3DStuff MainView, PreviewView;
int32_t MouseX = 0, MouseY = 0, PrevMouseX = 0, PrevMouseY = 0;
bool LeftDown = false, RightDown = false;
bool Stretching = false;
bool ForceLowRes = false;
// Kept at the same size as Level: NewGrid and ActivateEditor allocate both to the same dimensions.
LevelStuff UndoWorld;
LevelStuff ClipboardWorld;
CellPoint ClipboardMin, ClipboardMax;
bool ClipboardValid = false;
std::string ProgramFolder;

EditorLists Lists;
EditorFormOps FormOps;
Surface* MainSurface = nullptr;
Surface* PreviewSurface = nullptr;
const HostWindow* EditorWindow = nullptr;
EditorLayout Layout;
EditorClipOps ClipOps;
// These two flags choose the order in which the two views are started and in which the preview is
// shown and drawn.
bool MainViewFirst = false;
bool PreviewShownFirst = false;
std::string StatusLine;

namespace {

// What a box showed in the last frame: the entry under the cursor and what it names. The box
// takes a selection when it comes to show another.
struct BoxShown {
  // -1 means no entry is under the cursor, or the entry names nothing.
  int32_t Entry = -1, Names = -1;
  bool operator==(const BoxShown&) const = default;
};
// InitMusicBox and InitEventBox reset these, so the next UpdateStatus selects the item again even
// when the cursor has not moved.
BoxShown ClipBoxShown, EventBoxShown;

void PollClipMusic() {
  if (ClipOps.Poll) ClipOps.Poll();
}

// In doubles: a level file may put its start or exit at any cell number, far off the grid.
float CentreOf(int32_t cell) {
  // Computed in double so that multiplying a far-off cell number by CellSize cannot overflow an
  // int32 before it becomes a float.
  return static_cast<float>(static_cast<double>(cell) * CellSize + CellSize / 2);
}

// The last index of 0..count-1 whose name equals text; -1 when none does.
template <class Name> int32_t LastNamed(const std::string& text, int32_t count, Name name) {
  // Later matches overwrite earlier ones, so with names "a", "b", "a" the text "a" gives 2.
  int32_t found = -1;
  for (int32_t i = 0; i < count; ++i)
    if (name(i) == text) found = i;
  return found;
}

// Unlike LastNamed, this returns the first match, as an index into a list shown in a box.
int32_t ItemOf(const std::vector<std::string>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return static_cast<int32_t>(i);
  return -1;
}

// The last clip spot or event at a cell; -1 when none is there.
template <class Entry> int32_t EntryAt(const Entry* entries, int32_t count, const int32_t c[3]) {
  // As in LastNamed, a later entry at the same cell wins over an earlier one.
  int32_t found = -1;
  for (int32_t i = 0; i < count; ++i)
    if (entries[i].X == c[0] && entries[i].Y == c[1] && entries[i].Z == c[2]) found = i;
  return found;
}

} // namespace

// --- Start-up ---

void FillNewGrid(LevelStuff& level) {
  // Every cell is emptied with light 128, then the bottom layer (y = 0) is filled with object 1
  // across all of x and z, which gives a floor.
  std::fill(level.Cells.begin(), level.Cells.end(), 0);
  std::fill(level.Light.begin(), level.Light.end(), 128);
  std::fill(level.Stretch.begin(), level.Stretch.end(), 0);
  for (int32_t z = 0; z < level.SizeZ; ++z)
    for (int32_t x = 0; x < level.SizeX; ++x) SetCell(level, x, 0, z, 1);
}

bool NewGrid(int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  // A refused size leaves the level untouched.
  if (!GridSizeAllowed(sizeX, sizeY, sizeZ)) return false;
  LevelStuff& level = Level;
  std::vector<uint16_t> cells;
  std::vector<uint8_t> light, stretch;
  // Moving the old arrays out lets AllocateGrid build the new ones while the old ones are kept
  // aside, so a failure can put them back unchanged.
  std::swap(cells, level.Cells), std::swap(light, level.Light), std::swap(stretch, level.Stretch);
  const int32_t oldX = level.SizeX, oldY = level.SizeY, oldZ = level.SizeZ;
  if (!AllocateGrid(level, sizeX, sizeY, sizeZ)) {
    level.Cells = std::move(cells), level.Light = std::move(light);
    level.Stretch = std::move(stretch);
    level.SizeX = oldX, level.SizeY = oldY, level.SizeZ = oldZ;
    return false;
  }
  // The undo copy must match Level's size. If it cannot be had, the level gets its old grid back
  // and UndoWorld is allocated again at the old size.
  if (!AllocateGrid(UndoWorld, sizeX, sizeY, sizeZ)) {
    level.Cells = std::move(cells), level.Light = std::move(light);
    level.Stretch = std::move(stretch);
    level.SizeX = oldX, level.SizeY = oldY, level.SizeZ = oldZ;
    AllocateGrid(UndoWorld, oldX, oldY, oldZ);
    return false;
  }
  // The grid is filled and the lingots are recounted only after both allocations have succeeded.
  FillNewGrid(level);
  RecountLingots(level);
  return true;
}

void PlaceCursor(int32_t x, int32_t y, int32_t z) {
  // Target and camera are set together, so the cursor jumps to the cell at once instead of gliding
  // there.
  TargetX = EditorCamera.X = CentreOf(x);
  TargetY = EditorCamera.Y = CentreOf(y);
  TargetZ = EditorCamera.Z = CentreOf(z);
}

void ActivateEditor() {
  // A second activation only brings the form back into focus. The full start-up runs again only
  // after ResetEditorState.
  if (Activated) {
    if (FormOps.Refocus) FormOps.Refocus();
    return;
  }
  if (FormOps.ShowLoading) FormOps.ShowLoading();
  SeedRandomFromClock();
  ForgetBank();
  LevelFileName.clear();
  LevelScriptFile.clear();
  LevelBankName = EditorBankName;
  ProgramFolder = ContentRoot();

  OpenSound();
  SetHearRange(8192, MainView);
  WorldG3D = &MainView;
  BuildFaceMeshes();
  if (MainViewFirst) {
    G3DStart(640, 480, MainView, MainSurface);
    G3DStart(164, 158, PreviewView, PreviewSurface);
  } else {
    G3DStart(164, 158, PreviewView, PreviewSurface);
    G3DStart(640, 480, MainView, MainSurface);
  }
  // The bank is loaded into MainView, so both views must already be started.
  LoadBank("Standard.bnk", "High", MainView);
  LoadEditorMarkers();
  ForgetFogColour();
  ApplyFogColour(0, 0, 0, MainView);
  CopyShadeToPreview();

  Level.FogRed = Level.FogGreen = Level.FogBlue = 0;
  // A new level is 100 cells on each side. Its undo copy gets the same size, and the floor fills
  // the bottom layer.
  AllocateGrid(Level, 100, 100, 100);
  AllocateGrid(UndoWorld, 100, 100, 100);
  FillNewGrid(Level);
  RecountLingots(Level);

  Level.MoverLast = -1;
  Level.HoleLast = -1;
  for (CellAnimStuff& anim : Level.Anims) anim.Active = false;
  for (ClipSpotStuff& spot : Level.ClipSpots) spot.X = FreeSlot;
  for (EventStuff& event : Level.Events) event.X = FreeSlot;
  PointA.X = PointB.X = FreeSlot;
  Level.SentryCount = 0;
  Level.RandomSeed = 0;
  InitSentries();

  EditorCamera = PlayerStuff{};
  EditorCamera.LightLevel = EditorCamera.TargetLight = EditorViewDepth;
  // Cell (50, 1, 50) is the middle of the grid, one layer above the floor.
  PlaceCursor(50, 1, 50);
  TargetYaw = EditorCamera.Yaw = 0;
  Level.Sky = 0;

  InitObjectCombo();
  InitMusicBox();
  InitEventBox();
  InitNMEList();
  InitSkyMenu();

  Zoom = ZoomTarget = 512;
  ViewPitch = ViewPitchTarget = 0;
  Level.StartX = Level.SizeX / 2, Level.StartY = 1, Level.StartZ = Level.SizeZ / 2;
  Level.StartAngle = 0;
  // The exit starts off the grid, at (-50, 1, -50) for a 100-cell grid.
  Level.ExitX = -Level.SizeX / 2, Level.ExitY = 1, Level.ExitZ = -Level.SizeZ / 2;

  PreviewDistance = 1024;
  PreviewYaw = PreviewTilt = 0;
  CurrentObject = 0;
  LeftDown = RightDown = false;
  Stretching = false;

  RestartViewWorld();
  ClearUndoHistory();
  Activated = true;
  InputSuspended = false;
  // The keys are waited up before the first frame and after it, and LastTick is reset on both
  // sides, so the time spent loading and drawing that frame does not count as elapsed time for the
  // glide.
  WaitKeysUp(EditorWindow);
  LastTick = GetTick();
  EditorFrame();
  LastTick = GetTick();
  WaitKeysUp(EditorWindow);
}

void ResetEditorState() {
  // Puts the editor back to its state before activation, so the next ActivateEditor runs the whole
  // start-up.
  Activated = false;
  InputSuspended = true;
  LevelFileName.clear();
  CaptionFileName.clear();
  PointA = PointB = CellPoint{};
  ClipboardValid = false;
  ForceLowRes = false;
  ClipBoxShown = EventBoxShown = BoxShown{};
  StatusLine.clear();
  AnimateLevel = true;
  Lists = EditorLists{};
  Layout = EditorLayout{};
  MouseX = MouseY = PrevMouseX = PrevMouseY = 0;
  EndMouseGesture();
  ViewMouseLeave();
}

// --- The frame ---

void EditorFrame() {
  // Until activation, only the loading display is shown.
  if (!Activated) {
    if (FormOps.ShowLoading) FormOps.ShowLoading();
    return;
  }
  PollClipMusic();
  AdvanceFrameClock();
  // A cut-scene draws into the level view itself; the editor's keys and view wait.
  if (!ClipPlaying && !InputSuspended) {
    // When the form gives no focus query, the keys are always read.
    if (!FormOps.EditorFocused || FormOps.EditorFocused()) {
      PollEditorKeys();
      PollObjectKeysAndMouse();
    } else {
      // A key tapped into a combo box is that box's, not a move to make once the focus
      // comes back.
      for (bool& pressed : Keys.Pressed) pressed = false;
    }
    // The status is built after the keys are polled, so it already shows this frame's moves.
    const EditorStatus status = UpdateStatus();
    if (FormOps.ShowStatus) FormOps.ShowStatus(status);
    PollClipMusic();
    // Clamping comes before the glide, so the camera never glides past the edge of the grid.
    ClampTarget();
    GlideCursor();
    DrawLevelView();
  } else if (ClipPlaying && !VideoPlaying && ClipOps.CutScene) {
    // A cut-scene steps the world too: the view's, never the level as built.
    InViewWorld(ClipOps.CutScene);
  }
  const FormRect& panel = Layout.LevelView;
  // These offsets are negative and centre the view in its panel: a 640-wide view in a 600-wide
  // panel gives left = -20.
  const int32_t left = -(MainView.Width - panel.Width) / 2;
  const int32_t top = -(MainView.Height - panel.Height) / 2;
  if (PreviewShownFirst) {
    G3DShowFrame(PreviewSurface, false, 0, 0, PreviewView.Width, PreviewView.Height, PreviewView);
    DrawObjectPreview();
  } else {
    DrawObjectPreview();
    G3DShowFrame(PreviewSurface, false, 0, 0, PreviewView.Width, PreviewView.Height, PreviewView);
  }
  // While a video plays, the level view is not shown and the video is shown in its place.
  if (!VideoPlaying)
    G3DShowFrame(MainSurface, false, left, top, MainView.Width, MainView.Height, MainView);
  else if (ClipOps.ShowVideo)
    ClipOps.ShowVideo();
}

EditorLayout LayoutFor(int32_t clientWidth, int32_t clientHeight) {
  EditorLayout l;
  l.ClientWidth = clientWidth;
  // The height is never less than 417, so a client height of 416 gives 417.
  l.ClientHeight = clientHeight <= 416 ? 417 : clientHeight;
  // The width is what remains beside the info box and a 20-pixel margin, at least 4, rounded down
  // to a multiple of 4: 783 gives 780.
  l.LevelView.Width = std::max(clientWidth - l.InfoBox.Width - 20, 4) / 4 * 4;
  l.LevelView.Height = l.ClientHeight - 5;
  l.InfoBox.Left = clientWidth - l.InfoBox.Width - 5;
  l.SelectObjectBox.Left = clientWidth - l.SelectObjectBox.Width - 5;
  l.CurrentView.Left = clientWidth - l.CurrentView.Width - 5;
  return l;
}

int32_t ResizeEditor(int32_t clientWidth, int32_t clientHeight) {
  if (!Activated) {
    if (FormOps.ShowLoading) FormOps.ShowLoading();
    // Before activation, the height is clamped the same way, but no layout is made and no view is
    // started.
    return clientHeight <= 416 ? 417 : clientHeight;
  }
  Layout = LayoutFor(clientWidth, clientHeight);
  // ForceLowRes keeps the view at a fixed 320 by 240, whatever the panel's size.
  if (ForceLowRes)
    G3DStart(320, 240, MainView, MainSurface);
  else
    // The view takes the panel's shape: no bars, no stretching.
    G3DStart(Layout.LevelView.Width, Layout.LevelView.Height, MainView, MainSurface, true);
  return Layout.ClientHeight;
}

// --- Keys ---

void SayOnStatusLine(const std::string& text) {
  // The text is kept in StatusLine even when the form has no SayStatus.
  StatusLine = text;
  if (FormOps.SayStatus) FormOps.SayStatus(text);
}

namespace {

bool CtrlAllows(const EditorCommand& c, int key, bool control) {
  // A letter with Ctrl is a menu's shortcut, not the editing key.
  if (control && key >= 'A' && key <= 'Z') return false;
  // CtrlRule::Any ignores Ctrl, With requires it, and any other rule requires it up. A Ctrl+letter
  // is refused before the rule is checked.
  return c.Ctrl == CtrlRule::Any || (c.Ctrl == CtrlRule::With) == control;
}

} // namespace

void EditorKeyDown(int key) {
  // A letter pressed with Ctrl is left to the menus, so P with Ctrl marks no checkpoint.
  if (key >= 'A' && key <= 'Z' && Keys.Down[VK_CONTROL]) return;
  if (key == 'P') {
    MarkUndoCheckpoint();
    return;
  }
  // Another press of an editing key is another step.
  if (!HeldKeysStepOpen()) return;
  for (const EditorCommand& c : EditorCommands())
    if (c.Edits && (c.Keys[0] == key || c.Keys[1] == key)) {
      FinishEdit();
      return;
    }
}

void KeyAction(int key, bool control) {
  // Forward moves add the sine of the yaw to X and its cosine to Z, one cell at a time. The
  // Ctrl+arrow sideways moves use the same pair with one sign swapped, which is the perpendicular.
  const int32_t yaw = Rounded(TargetYaw);
  const float sine = G3DSin(yaw) * CellSize, cosine = G3DCos(yaw) * CellSize;
  switch (key) {
  case VK_UP:
    TargetX += sine, TargetZ += cosine;
    break;
  case VK_DOWN:
    TargetX -= sine, TargetZ -= cosine;
    break;
  case 'B':
    TargetY -= CellSize;
    break;
  case 'H':
    TargetY += CellSize;
    break;
  case VK_RIGHT:
    if (control)
      TargetX += cosine, TargetZ -= sine;
    else
      TargetYaw += 8192;
    break;
  case VK_LEFT:
    if (control)
      TargetX -= cosine, TargetZ += sine;
    else
      TargetYaw -= 8192;
    break;
  case VK_PRIOR:
    // Page Up and Page Down move the pitch target by 4096, within -8192..8192.
    ViewPitchTarget = std::max(ViewPitchTarget - 4096, -8192.0f);
    break;
  case VK_NEXT:
    ViewPitchTarget = std::min(ViewPitchTarget + 4096, 8192.0f);
    break;
  case VK_ADD:
    ZoomTarget = std::max(ZoomTarget - 512, 0.0f);
    break;
  case VK_SUBTRACT:
    ZoomTarget = std::min(ZoomTarget + 512, float(MaxZoom));
    break;
  default:
    break;
  }
}

void PollEditorKeys() {
  const HostWindow* w = EditorWindow;
  const bool control = KeyDown(w, VK_CONTROL);
  bool edited = false;
  // Each key is asked once a poll: asking takes away its "pressed since", and two commands
  // share the arrows (with and without Ctrl).
  int8_t read[256];
  // -1 means this key has not been read yet in this poll. The first read is cached, so a second
  // command on the same key sees the same answer.
  std::fill(std::begin(read), std::end(read), int8_t(-1));
  auto down = [&](int key) {
    // Key codes outside 1..255 count as up and are never read, which keeps them inside the array.
    if (key <= 0 || key > 255) return false;
    if (read[key] < 0) read[key] = KeyDown(w, key) ? 1 : 0;
    return read[key] == 1;
  };
  for (const EditorCommand& c : EditorCommands()) {
    if (!c.Keys[0]) continue;
    const bool first = down(c.Keys[0]), second = down(c.Keys[1]);
    // When both keys are down, the Ctrl rule is checked against the first one.
    if (!(first || second) || !CtrlAllows(c, first ? c.Keys[0] : c.Keys[1], control)) continue;
    RunCommand(c, {}, true);
    // Tracks whether any editing command ran in this poll. When none did, all editing keys have
    // been let go.
    edited = edited || c.Edits;
  }
  // Editing keys all let go: their step is done.
  if (!edited && HeldKeysStepOpen()) FinishEdit();
}

void PollObjectKeysAndMouse() {
  // This key steps through the object list, backwards with Shift.
  if (KeyDown(EditorWindow, VK_OEM_7)) CycleObject(Keys.Down[VK_SHIFT]);
  if (Layout.CurrentView.Contains(MouseX, MouseY)) {
    if (LeftDown) {
      // A left-button drag inside the preview turns it by 100 units for each pixel moved. The
      // right button sets the turn and tilt back to 0.
      PreviewYaw += (MouseX - PrevMouseX) * 100;
      PreviewTilt -= (MouseY - PrevMouseY) * 100;
    }
    if (RightDown) PreviewYaw = PreviewTilt = 0;
  }
  // A drag turns by what the mouse moved since the last frame, not again by the same move.
  PrevMouseX = MouseX, PrevMouseY = MouseY;
}

void ClampTarget() {
  const float limits[3] = {float(Level.SizeX), float(Level.SizeY), float(Level.SizeZ)};
  float* targets[3] = {&TargetX, &TargetY, &TargetZ};
  float* positions[3] = {&EditorCamera.X, &EditorCamera.Y, &EditorCamera.Z};
  for (int axis = 0; axis < 3; ++axis) {
    // The target is kept between the centres of the first and last cells of each axis. When it is
    // clamped, the camera is snapped to the same value so it never shows a point off the grid.
    const float high = limits[axis] * CellSize - CellSize / 2;
    if (*targets[axis] < CellSize / 2) *targets[axis] = *positions[axis] = CellSize / 2;
    if (*targets[axis] > high) *targets[axis] = *positions[axis] = high;
  }
}

void GlideCursor() {
  PlayerStuff& c = EditorCamera;
  // Each step closes a quarter of the gap, scaled by TimeScale, so the motion slows as the cursor
  // nears its target.
  c.X += TimeScale((TargetX - c.X) / 4);
  c.Y += TimeScale((TargetY - c.Y) / 4);
  c.Z += TimeScale((TargetZ - c.Z) / 4);
  c.Yaw += TimeScale((TargetYaw - c.Yaw) / 4);
  c.Pitch += TimeScale((c.TargetPitch - c.Pitch) / 4);
  c.Roll += TimeScale((c.TargetRoll - c.Roll) / 4);
  Zoom += TimeScale((ZoomTarget - Zoom) / 4);
  ViewPitch += TimeScale((ViewPitchTarget - ViewPitch) / 4);
}

bool EditorMoving() {
  const PlayerStuff& c = EditorCamera;
  const auto far = [](float a, float b, float by) { return std::fabs(a - b) > by; };
  // The cursor counts as moving while any glided value is more than 1 unit from its target (8 for
  // yaw and pitch), or while any key is held.
  if (far(TargetX, c.X, 1) || far(TargetY, c.Y, 1) || far(TargetZ, c.Z, 1) ||
      far(TargetYaw, c.Yaw, 8) || far(ZoomTarget, Zoom, 1) || far(ViewPitchTarget, ViewPitch, 8))
    return true;
  for (bool down : Keys.Down)
    if (down) return true;
  return false;
}

// --- Status ---

std::string CaptionFor(const std::string& fileName, bool modified) {
  const std::string mark = modified ? "*" : "";
  // An unmodified level with no file name gives "Level Editor". A modified level named a.lvl gives
  // "Level Editor - *a.lvl".
  return fileName.empty() ? mark + "Level Editor" : "Level Editor - " + mark + fileName;
}

std::string InfoText(int32_t x, int32_t y, int32_t z) {
  // Light is shown as a percentage of 256, with integer division, so 128 shows as 50%.
  return "BLOC: " + std::to_string(GetCell(Level, x, y, z)) +
         "  LIGHT: " + std::to_string(GetLight(Level, x, y, z) * 100 / 256) + "%" +
         "  STRETCH: " + std::to_string(GetStretch(Level, x, y, z)) + "%";
}

void TargetCell(int32_t cell[3]) {
  cell[0] = CellOf(TargetX), cell[1] = CellOf(TargetY), cell[2] = CellOf(TargetZ);
}

void PositionCell(int32_t cell[3]) {
  cell[0] = CellOf(EditorCamera.X), cell[1] = CellOf(EditorCamera.Y);
  cell[2] = CellOf(EditorCamera.Z);
}

EditorStatus UpdateStatus() {
  EditorStatus s;
  if (LevelFileName != CaptionFileName) CaptionFileName = LevelFileName;
  s.Caption = CaptionFor(CaptionFileName, LevelModified());
  int32_t t[3];
  TargetCell(t);
  s.XPos = "X:" + std::to_string(t[0]) + " / " + std::to_string(Level.SizeX);
  s.YPos = "Y:" + std::to_string(t[1]) + " / " + std::to_string(Level.SizeY);
  s.ZPos = "Z:" + std::to_string(t[2]) + " / " + std::to_string(Level.SizeZ);
  s.Info = InfoText(t[0], t[1], t[2]);

  // The boxes show the trigger and the event under the cursor, also when the cursor moves
  // straight from one to the next.
  const int32_t spot = EntryAt(Level.ClipSpots, ClipSpotCount, t);
  s.ClipBoxVisible = spot >= 0;
  const BoxShown clip = {spot, spot >= 0 ? Level.ClipSpots[spot].Clip : -1};
  // An item is selected only when the shown entry changes, so a choice made in the box is not
  // overwritten every frame. The name index is range-checked before Level.Clips is read.
  if (s.ClipBoxVisible && clip != ClipBoxShown && clip.Names >= 0 && clip.Names < ClipCount)
    s.ClipItem = ItemOf(Lists.Clips, Level.Clips[clip.Names].Name);
  ClipBoxShown = clip;
  const int32_t event = EntryAt(Level.Events, EventCount, t);
  s.EventBoxVisible = event >= 0;
  const BoxShown behaviour = {event, event >= 0 ? Level.Events[event].Behaviour : -1};
  if (s.EventBoxVisible && behaviour != EventBoxShown && behaviour.Names >= 0 &&
      behaviour.Names < BehaviourCount)
    s.EventItem = ItemOf(Lists.Behaviours, Level.Behaviours[behaviour.Names].Name);
  EventBoxShown = behaviour;
  return s;
}

// --- Lists ---

void InitObjectCombo() {
  Lists.Objects.clear();
  // Empty and unnamed blocs are skipped, so an item index is not a bloc index. ItemOf maps the
  // current bloc's name back to its item.
  for (const BlocStuff& b : Level.Blocs)
    if (!b.Empty && !b.Name.empty()) Lists.Objects.push_back(b.Name);
  Lists.ObjectItem = CurrentObject >= 0 && CurrentObject < BlocCount
                         ? ItemOf(Lists.Objects, Level.Blocs[CurrentObject].Name)
                         : -1;
  // Generation is raised on every rebuild, which signals that the lists have changed.
  ++Lists.Generation;
}

void InitMusicBox() {
  Lists.Clips.clear();
  for (const ClipStuff& c : Level.Clips)
    if (!c.Name.empty()) Lists.Clips.push_back(c.Name);
  ClipBoxShown = BoxShown{};
  ++Lists.Generation;
}

void InitEventBox() {
  Lists.Behaviours.clear();
  for (const BehaviourTypeStuff& b : Level.Behaviours)
    if (!b.Name.empty()) Lists.Behaviours.push_back(b.Name);
  EventBoxShown = BoxShown{};
  ++Lists.Generation;
}

void InitNMEList() {
  Lists.Sentries.clear();
  // Sentries are listed from 1, and never more than SentrySlots - 1 of them.
  for (int32_t i = 1; i <= std::min(Level.SentryCount, SentrySlots - 1); ++i)
    Lists.Sentries.push_back("NME #" + std::to_string(i));
  ++Lists.Generation;
}

void InitSkyMenu() {
  Lists.Skies.clear();
  Lists.CheckedSky = -1;
  for (int32_t n = 0; n < SkyCount; ++n) {
    if (Level.Skies[n].Description.empty()) continue;
    // CheckedSky is an index into Lists.Skies, not a sky number. Skies without a description are
    // left out, so the two can differ.
    if (n == Level.Sky) Lists.CheckedSky = static_cast<int32_t>(Lists.Skies.size());
    Lists.Skies.push_back(std::to_string(n) + " " + Level.Skies[n].Description);
  }
  ++Lists.Generation;
}

void ObjectComboChange(const std::string& text) {
  const int32_t found = LastNamed(
      text, BlocCount, [](int32_t i) -> const std::string& { return Level.Blocs[i].Name; });
  // When no bloc has this name, CurrentObject is kept and ObjectItem becomes -1.
  if (found >= 0) CurrentObject = found;
  Lists.ObjectItem = ItemOf(Lists.Objects, text);
  if (FormOps.Refocus) FormOps.Refocus();
}

void CycleObject(bool backwards) {
  const int32_t n = static_cast<int32_t>(Lists.Objects.size());
  if (n == 0) return;
  int32_t item = Lists.ObjectItem;
  if (backwards)
    item = item <= 0 ? n - 1 : item - 1;
  else
    item = item < 0 || item >= n - 1 ? 0 : item + 1;
  ObjectComboChange(Lists.Objects[item]);
  // Set again after ObjectComboChange, because ItemOf finds the first item with that name, which
  // is a different item when two blocs share a name.
  Lists.ObjectItem = item;
}

void ChooseClip(const std::string& text) {
  int32_t t[3];
  TargetCell(t);
  const int32_t spot = EntryAt(Level.ClipSpots, ClipSpotCount, t);
  // Without a trigger at the target cell, or with an unknown clip name, nothing changes.
  if (spot < 0) return;
  const int32_t clip = LastNamed(
      text, ClipCount, [](int32_t i) -> const std::string& { return Level.Clips[i].Name; });
  if (clip >= 0) Level.ClipSpots[spot].Clip = clip;
}

void ChooseBehaviour(const std::string& text) {
  int32_t t[3];
  TargetCell(t);
  const int32_t event = EntryAt(Level.Events, EventCount, t);
  // As with clips, a missing event or an unknown behaviour name leaves the level unchanged.
  if (event < 0) return;
  const int32_t b = LastNamed(text, BehaviourCount, [](int32_t i) -> const std::string& {
    return Level.Behaviours[i].Name;
  });
  if (b >= 0) Level.Events[event].Behaviour = b;
}

void ChooseSky(const std::string& caption) {
  const size_t space = caption.find(' ');
  // Without a space, the whole caption is taken. It must be one to three digits, and the value
  // must be at most 255: "12 Clouds" gives sky 12.
  const std::string number = caption.substr(0, space);
  if (number.empty() || number.size() > 3 ||
      number.find_first_not_of("0123456789") != std::string::npos)
    return;
  const int n = std::stoi(number);
  if (n > 255) return;
  Level.Sky = static_cast<uint8_t>(n);
  Lists.CheckedSky = ItemOf(Lists.Skies, caption);
}

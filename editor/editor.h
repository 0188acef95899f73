// The level editor's state and logic without any window: start-up, the frame, the keys,
// the cursor, the status texts, the file commands and the undo copy. The Qt form
// (editor/ui/) shows what this holds; the tests drive it headless.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/g3d.h"
#include "world/level.h"

class Surface;
struct HostWindow;

// A cell triple; X = FreeSlot marks an unset point.
struct CellPoint {
  int32_t X = FreeSlot, Y = 0, Z = 0;
};

// --- Editor state ---

extern bool Activated;      // the first activation has completed
extern bool InputSuspended; // a prompt or the start-up: the frame skips keys and level view
extern std::string LevelFileName;
extern std::string CaptionFileName;
extern float TargetX, TargetY, TargetZ, TargetYaw; // the cursor target, world units
extern PlayerStuff EditorCamera; // X, Y, Z and Yaw: the cursor position gliding after it
extern float Zoom, ZoomTarget;
extern float ViewPitch, ViewPitchTarget;
extern CellPoint PointA, PointB;
extern int32_t CurrentObject;
extern int32_t PreviewYaw, PreviewTilt, PreviewDistance;
extern G3DStuff MainView, PreviewView;
extern int32_t MouseX, MouseY, PrevMouseX, PrevMouseY; // over the form, client pixels
extern bool LeftDown, RightDown;
extern bool Stretching;      // the hidden "&Stretching" item's check mark
extern bool ForceLowRes;     // "&Force low resolution" checked
extern LevelStuff UndoWorld; // the level's three cell arrays as the last undo step left them
extern LevelStuff ClipboardWorld;
extern CellPoint ClipboardMin, ClipboardMax;
extern bool ClipboardValid;
extern std::string ProgramFolder; // where the loaders return to: the content root

constexpr float EditorViewDepth = 8704.0f;
constexpr int32_t MaxZoom = 4608;

// --- The form as the editor's logic sees it ---

// A rectangle of the form's client area.
struct FormRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Contains(int32_t x, int32_t y) const {
    return x >= Left && x <= Left + Width && y >= Top && y <= Top + Height;
  }
};

// What the form shows of the editor each frame.
struct EditorStatus {
  std::string Caption;
  std::string XPos, YPos, ZPos, Info;
  bool ClipBoxVisible = false; // MusicBox, Play and Stop
  bool EventBoxVisible = false;
  int32_t ClipItem = -1;  // item to select in MusicBox when it has just become visible
  int32_t EventItem = -1; // item to select in EventBox when it has just become visible
};

// The lists the form's boxes and the "Sky" menu show.
struct EditorLists {
  std::vector<std::string> Objects;    // ObjectCombo
  std::vector<std::string> Clips;      // MusicBox
  std::vector<std::string> Behaviours; // EventBox
  std::vector<std::string> Sentries;   // NMEList
  std::vector<std::string> Skies;      // "Sky" items: n + " " + description
  int32_t CheckedSky = -1;             // index in Skies of the checked item
  int32_t ObjectItem = -1;             // the item ObjectCombo shows
  int32_t Generation = 0;              // grows whenever a list is refilled
};
extern EditorLists Lists;

// The form's side: the Qt form fills these, tests give their own. Any may be empty.
struct EditorFormOps {
  // The form or FocusKiller has the keyboard focus (no combo box, button or dialog has).
  std::function<bool()> EditorFocused;
  // Gives the keyboard focus back to the form (RefocusEditor).
  std::function<void()> Refocus;
  // Shows the labels and the caption of this frame.
  std::function<void(const EditorStatus&)> ShowStatus;
  // The loading screen, before the first activation has completed.
  std::function<void()> ShowLoading;
  // A line on the status line: why a command did nothing, what a command did.
  std::function<void(const std::string&)> SayStatus;
};
extern EditorFormOps FormOps;

// Where the two views present and the window whose keys the editor reads.
extern Surface* MainSurface;
extern Surface* PreviewSurface;
extern const HostWindow* EditorWindow;

// Rectangles of the form's layout (client pixels), as FormResize leaves them.
struct EditorLayout {
  int32_t ClientWidth = 640, ClientHeight = 445;
  FormRect LevelView{4, 0, 337, 289};
  FormRect InfoBox{347, -5, 164, 236};
  FormRect CurrentView{349, 235, 164, 158};
  FormRect SelectObjectBox{349, 388, 165, 46};
};
extern EditorLayout Layout;

// The clip player as the editor's Play and Stop buttons and its frame use it.
struct EditorClipOps {
  std::function<void(int32_t clip)> Play; // default: the world's clip seam
  std::function<void()> Stop;
  std::function<void()> Poll;      // restarts a looping clip's music that has ended
  std::function<void()> CutScene;  // one frame of the timed clip playing, into MainView
  std::function<void()> ShowVideo; // one frame of the video playing, on MainSurface
};
extern EditorClipOps ClipOps;

// The build's order of things: the Direct3D build starts the level view first; the OpenGL
// build shows the preview before drawing it.
extern bool MainViewFirst;
extern bool PreviewShownFirst;

// --- Start-up and the frame ---

// The first activation (FormActivate): content, engines, bank, markers, a new 100^3 level,
// lists, camera. Later calls only refocus. False when the bank cannot be found.
void ActivateEditor();
// One frame (Paint): keys, status, clamp and glide, the level view, the preview, showing.
void EditorFrame();
// FormResize: the layout for a client area; the height is kept at 417 or more. Returns the
// client height the form must take. Restarts MainView at the view's size.
int32_t ResizeEditor(int32_t clientWidth, int32_t clientHeight);
// The layout alone, without restarting the view.
EditorLayout LayoutFor(int32_t clientWidth, int32_t clientHeight);

// The cursor keys and the editing keys, once per frame while the editor has the focus.
void PollEditorKeys();
// What one key does once (the image buttons act as their key); control: Ctrl is held.
void KeyAction(int key, bool control);
// The object-cycling key and the mouse over the preview.
void PollObjectKeysAndMouse();
// The boxes' choices (MusicBoxChange, EventBoxChange): the clip or behaviour of that name
// (the last of the name) for the trigger or event at the target cell; nothing when none
// is there.
void ChooseClip(const std::string& text);
void ChooseBehaviour(const std::string& text);
// SkyItemClick: the sky numbered by the caption's first word.
void ChooseSky(const std::string& caption);
// Caption, labels and the visibility of the clip and event boxes.
EditorStatus UpdateStatus();
// Keeps the target inside the grid; the cursor snaps with it at an edge.
void ClampTarget();
// Moves the cursor, zoom and pitch toward their targets by this frame's share.
void GlideCursor();
// Whether the view is still moving toward its targets or keys are held: the frames must go
// on at full pace.
bool EditorMoving();
// FormKeyDown: the keys that edit take an undo snapshot before the frame acts on them.
void EditorKeyDown(int key);

// The caption for a file name ("Level Editor" or "Level Editor - NAME"), with "*" before
// the name (or the caption) while the level has changes not saved.
std::string CaptionFor(const std::string& fileName, bool modified = false);
// "BLOC: n  LIGHT: l%  STRETCH: s%" of a cell.
std::string InfoText(int32_t x, int32_t y, int32_t z);

// --- Lists ---

void InitObjectCombo();
void InitMusicBox();
void InitEventBox();
void InitNMEList();
void InitSkyMenu();
// ObjectComboChange: CurrentObject := the last object named text; unchanged when none is.
void ObjectComboChange(const std::string& text);
// The object-cycling key: the next (or previous) item of ObjectCombo, wrapping.
void CycleObject(bool backwards);

// --- The level ---

// A new grid of the given size in the level and the undo copy: object 0, light 128, floor
// row object 1. False when the grid cannot be allocated (both then keep what they held).
bool NewGrid(int32_t sizeX, int32_t sizeY, int32_t sizeZ);
// Every cell object 0 and light 128, the row y = 0 object 1, stretch 0.
void FillNewGrid(LevelStuff& level);
// Target and cursor on the centre of a cell.
void PlaceCursor(int32_t x, int32_t y, int32_t z);

// Open after the dialog: reads the file into the level and its cells into the undo copy,
// puts the cursor on the start and refills the boxes. A file that cannot be read is
// reported by the reader and changes nothing. True when it was read.
bool OpenLevelFile(const std::string& path);
// Save and Save as: writes the level as built to path (".lev" added when the name has no
// extension), the versions before kept as .bak, .bak2 and .bak3, and the level's script
// beside it when the name is new. A failure is reported; false then.
bool SaveLevelFile(const std::string& path);
// The name a level is saved under: ".lev" added when the file name has no extension.
std::string WithLevelExtension(const std::string& path);
struct LevelFile;
// What a file of the level as built holds: the bank it was opened with, every event at the
// start of its script.
LevelFile BuiltLevelFile();
// The bank name the opened level's file gave, written back when it is saved.
extern std::string LevelBankName;
// The script the level's clips and behaviours were read from; "" when none.
extern std::string LevelScriptFile;
// The folder the file dialogs start in: the content's "Level" folder when it can be
// written, else the user's data folder for levels.
std::string LevelFolder();

// The last line said on the status line, and saying one.
extern std::string StatusLine;
void SayOnStatusLine(const std::string& text);

// "&Enabled" / "&Disabled" under "&Texturing": the standard bank in high or low detail.
void SetTexturing(bool on);

// --- Prompts (the form's input boxes; tests answer in their place) ---

struct EditorPromptOps {
  // An input box: title, text, default. The answer, or nothing when it was cancelled.
  std::function<std::optional<std::string>(const std::string& title, const std::string& text,
                                           const std::string& defaultText)>
      Ask;
  // The colour dialog, starting at the colour last chosen in it; false when cancelled.
  std::function<bool(uint8_t& red, uint8_t& green, uint8_t& blue)> ChooseColour;
  // Yes or no; the default when no one can be asked.
  std::function<bool(const std::string& title, const std::string& text)> Confirm;
};
extern EditorPromptOps PromptOps;

// Messages of the number prompts.
extern const char* const NotANumberText;  // "You must enter a number."
extern const char* const NotPositiveText; // "You must enter a positive number."
// Every character a digit or "-", and something left after trimming spaces.
bool IsNumber(const std::string& text);
// A number prompt: asks again after notNumberMessage until the answer is a number or
// empty. Nothing when the command is to end: an empty answer, a cancel, or an answer of
// digits and minus signs that is no integer (then reported). The frame's keys wait
// meanwhile (InputSuspended).
std::optional<int32_t> AskNumber(const std::string& title, const std::string& text,
                                 const std::string& defaultText,
                                 const char* notNumberMessage = NotANumberText);

// --- Undo and redo ---
// Every edit is a command (editor/commands.h) that runs between BeginEdit and EndEdit: the
// level as it was before is the step's start, and what the command changed becomes one step
// of the history, named after the command. Steps hold only what changed: cells, light and
// stretch, and the level's other fields (start, exit, triggers, events, description, author,
// sentries, seed, sky, fog). The view's world takes each change at once.

// Starts an edit named name. owner, when given, is a command held down: while its step is
// the one in progress the edit adds to it, so one press is one step.
void BeginEdit(const std::string& name, const void* owner = nullptr);
// Ends the edit: one step when it changed anything. keepOpen: a held command's step goes on
// (its changes so far already show in the view).
void EndEdit(bool keepOpen = false);
// Whether the step in progress is the held command's.
bool EditOpenFor(const void* owner);
// Ends the step in progress, if any (a key let go, another press of it).
void FinishEdit();
// Undo: the edit in progress back to its snapshot, else the last step. False when there
// was nothing to undo.
bool UndoEdit();
// Redo: the last step undone, unless an edit has been made since. False when none.
bool RedoEdit();
// The names of the step Undo and Redo would take back or make again; "" when none.
std::string UndoName();
std::string RedoName();
// A step of its own even when nothing changed (the key P).
void MarkUndoCheckpoint();
// Forgets every step; the level as it is becomes the snapshot and the saved state.
void ClearUndoHistory();
// The level differs from what was last saved or opened (the caption's "*").
bool LevelModified();
// What was last saved is the level as it is now.
void MarkLevelSaved();
// What is on disk is not the level as it is (a level restored from the autosave).
void MarkLevelUnsaved();
// Steps that can be undone and redone, and the bytes they hold.
size_t UndoSteps();
size_t RedoSteps();
size_t UndoBytes();
// The most the history keeps; the oldest steps go first.
extern size_t UndoByteLimit;

// --- Tools over planes, boxes and lines (editor/tools.cpp) ---

// Generate (object CurrentObject) or clear (object 0) the plane through the position cell
// across axis 0 (X), 1 (Y) or 2 (Z).
void FillPlane(int axis, bool clear);
void SetPointA(); // Ctrl+1: the position cell
void SetPointB(); // Ctrl+2
// The box from A to B, whole or only its boundary, with CurrentObject or 0.
void FillCube(bool clear);
void FillHollowCube(bool clear);
void DrawLine(bool clear);
// F8 and F9: prompt for the factor, then light or stretch over the box. False when the
// prompt ended the command.
bool DarkerArea();
bool RaiseArea();
// Light or stretch over the box from A to B, clamped to 0..255 or 0..100.
void AddLightInBox(int32_t factor);
void AddStretchInBox(int32_t factor);
void CopyBox();  // Ctrl+C
void CutBox();   // Ctrl+X
void PasteBox(); // Ctrl+V at the target
// The cells holding CurrentObject (CountButton).
int32_t CountObject();
// NextCountButton: the target onto the next cell holding CurrentObject after the position
// cell, wrapping; cell (0, 0, 0) when there is none.
void NextObject();
void GotoStart();
void GotoExit();
void GotoSentry(int32_t item); // the item of NMEList chosen, -1 none
// The three coordinate prompts; false when one was cancelled.
bool GotoCoordinates();

// --- Level properties (editor/properties.cpp) ---

// New: the three dimension prompts, then a new level. False when a prompt ended it or the
// grid could not be had ("Not enough memory."); the level is then the one there was.
bool NewLevel();
void AskDescription();
void AskAuthor();
void AskSentryCount();
void AskRandomSeed();
// The fog colour from the colour dialog on both views. False when cancelled.
bool AskFogColour();
// The fog colour on the level view and its shade table in the preview.
void SetFogColour(uint8_t red, uint8_t green, uint8_t blue);
// SetNMEPosClick: sentry item + 1 onto the target cell, facing against the cursor.
void PlaceSentry(int32_t item);

// What a level builder should know before saving or playing: one line a problem. start,
// when given, is the cell a test play starts the hero in, checked in place of the level's.
std::vector<std::string> CheckLevel(const int32_t* start = nullptr);
// A cell as the checks name it: "(x, y, z)".
std::string CellText(int32_t x, int32_t y, int32_t z);
// The level as it is with the start moved to the target cell, written to path for a test
// play, with the script of the level's file beside it. False when it could not be written.
bool WriteTestPlayCopy(const std::string& path);
// The level file with the script of the level beside it (the test play's copy, the
// autosave). False when either could not be written.
bool WriteLevelCopy(const std::string& path, const LevelFile& file);
// Opens the autosave's copy as the level it was: named fileName ("" for none), its
// behaviours from script, and marked as changed. False when the copy cannot be read.
bool RestoreRecoveryCopy(const std::string& copy, const std::string& fileName,
                         const std::string& script);
// The game program of this editor's build ("vorlin-editor-soft" plays "vorlin-soft").
std::string GameProgramFor(const std::string& editorProgram);

// --- The views (editor/view.cpp) ---

void LoadEditorMarkers();
void DrawLevelView();
void DrawObjectPreview();
// Copies the main view's fog shade table into the preview.
void CopyShadeToPreview();
// The eye of the level view for the cursor, yaw, pitch and zoom given.
void EditorEye(int32_t bx, int32_t by, int32_t bz, int32_t yaw, int32_t pitch, int32_t dist,
               int32_t eye[3]);

// --- Tools the keys and image buttons call (single cells) ---

void PutObject();     // Space: CurrentObject into the position cell
void DeleteCell();    // Delete: object 0, light 128, triggers and events there freed
void DarkenCell();    // A
void BrightenCell();  // E
void StretchDown();   // End: stretch + 5
void StretchUp();     // Home: stretch - 5
void PutStartPoint(); // D
void PutExitPoint();  // X
void PutClipSpot();   // S
void PutEvent();      // I_BehaviourClick, the event key (V)

// The target cell and the cell of the cursor position.
void TargetCell(int32_t cell[3]);
void PositionCell(int32_t cell[3]);

// The editor's state as at program start, for a second editor in one process (tests).
void ResetEditorState();

// --- The view's world (editor/view_world.cpp) ---
// The level view runs the level's scripts on a world of its own: the level as built (the
// world record Level) is never stepped, so what is saved is what was built.

// The running parts of the world the view animates: cells, events, movers, holes,
// animations and the timer.
extern LevelStuff ViewWorld;
// "&Animate the level": the view runs the scripts; off, it shows the level as built.
extern bool AnimateLevel;
// The view's world made the level as built again, every script from its first line.
void RestartViewWorld();
// Events the level's edits changed start again in the view.
void SyncViewEvents();
// Runs f with the view's world in the world record (stepping, drawing, a cut-scene).
void InViewWorld(const std::function<void()>& f);
// Turns the animation on or off; either way the view starts again from the level as built.
void SetAnimateLevel(bool on);

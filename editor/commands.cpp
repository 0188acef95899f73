// The editor's command table and the one function every command runs through.
#include "editor/commands.h"

#include "editor/editor.h"
#include "editor/level_tools.h"
#include "editor/mouse.h"
#include "media/keys.h"

namespace {

// Short names for the table's Ctrl column. The table gives the same key under Without and With:
// Left and Right rotate without Ctrl and move sideways with it.
constexpr CtrlRule Any = CtrlRule::Any, Without = CtrlRule::Without, With = CtrlRule::With;

// The owner of the step the held editing keys add to: keys held together make one step,
// as one press does.
const char HeldKeys = 0;

// Moves of the cursor and the view: the keys and the arrow buttons.
void Move(int key, bool control) {
  // control reaches KeyAction unchanged. The table passes true only for MoveRight and MoveLeft,
  // the two entries whose rule is With.
  KeyAction(key, control);
}

// One record a line or two, as a table reads best.
// clang-format off
const std::vector<EditorCommand> Commands = {
    // The keys, in the order they are polled each frame.
    {"MoveForward", "Move forward", "", "", {VK_UP, 0}, Any, "I_MoveForward", false, false,
     [] { Move(VK_UP, false); }},
    {"MoveBack", "Move back", "", "", {VK_DOWN, 0}, Any, "I_MoveBack", false, false,
     [] { Move(VK_DOWN, false); }},
    {"GoDown", "Move down", "", "", {'B', 0}, Without, "I_GoDown", false, false,
     [] { Move('B', false); }},
    {"GoUp", "Move up", "", "", {'H', 0}, Without, "I_GoUp", false, false,
     [] { Move('H', false); }},
    {"RotateRight", "Rotate right", "", "", {VK_RIGHT, 0}, Without, "I_RotateRight", false, false,
     [] { Move(VK_RIGHT, false); }},
    {"RotateLeft", "Rotate left", "", "", {VK_LEFT, 0}, Without, "I_RotateLeft", false, false,
     [] { Move(VK_LEFT, false); }},
    {"MoveRight", "Move right", "", "", {VK_RIGHT, 0}, With, "I_MoveRight", false, false,
     [] { Move(VK_RIGHT, true); }},
    {"MoveLeft", "Move left", "", "", {VK_LEFT, 0}, With, "I_MoveLeft", false, false,
     [] { Move(VK_LEFT, true); }},
    {"LookUp", "Top view", "", "", {VK_PRIOR, 0}, Any, "I_LookUp", false, false,
     [] { Move(VK_PRIOR, false); }},
    {"LookDown", "Down view", "", "", {VK_NEXT, 0}, Any, "I_LookDown", false, false,
     [] { Move(VK_NEXT, false); }},
    {"ZoomIn", "Zoom in", "", "", {VK_ADD, 0}, Any, "I_ZoomIn", false, false,
     [] { Move(VK_ADD, false); }},
    {"ZoomOut", "Zoom out", "", "", {VK_SUBTRACT, 0}, Any, "I_ZoomOut", false, false,
     [] { Move(VK_SUBTRACT, false); }},
    {"PutObject", "Put object", "", "", {VK_SPACE, 0}, Any, "I_PutBlock", true, false, PutObject},
    {"DeleteCell", "Delete cell", "", "", {VK_BACK, VK_DELETE}, Any, "I_DelBlock", true, false,
     DeleteCell},
    {"PutStart", "Put start point", "", "", {'D', 0}, Without, "I_Start", true, false,
     PutStartPoint},
    {"PutExit", "Put exit point", "", "", {'X', 0}, Without, "I_Exit", true, false, PutExitPoint},
    {"PutClip", "Put clip trigger", "", "", {'S', 0}, Without, "I_SFX", true, false, PutClipSpot},
    {"PutEvent", "Put event", "", "", {'I', 0}, Without, "I_Behaviour", true, false, PutEvent},
    {"Darken", "Darken", "", "", {'A', 0}, Without, "I_Darker", true, false, DarkenCell},
    {"Brighten", "Brighten", "", "", {'E', 0}, Without, "I_Brighter", true, false, BrightenCell},
    {"StretchDown", "Stretch down", "", "", {VK_END, 0}, Any, "I_RaiseDown", true, false,
     StretchDown},
    {"StretchUp", "Stretch up", "", "", {VK_HOME, 0}, Any, "I_RaiseUp", true, false, StretchUp},

    // The menu.
    {"New1", "New", "New", "Ctrl+N", {}, Any, "", false, false, nullptr},
    {"Load1", "Open", "Open", "Ctrl+O", {}, Any, "", false, false, nullptr},
    {"Save1", "Save", "Save", "Ctrl+S", {}, Any, "", false, false, nullptr},
    {"Saveas1", "Save as", "Save as ...", "Ctrl+Shift+S", {}, Any, "", false, false, nullptr},
    {"TestPlay1", "Test play", "&Test play", "F10", {}, Any, "", false, false, nullptr},
    {"Quit1", "Quit", "Quit", "Ctrl+Q", {}, Any, "", false, false, nullptr},
    {"EditingKeys1", "Editing keys", "&Editing keys", "F1", {}, Any, "", false, false, nullptr},
    {"Copy1", "Copy", "Copy", "Ctrl+C", {}, Any, "", false, true, CopyBox},
    {"Cut1", "Cut", "&Cut", "Ctrl+X", {}, Any, "", true, true, CutBox},
    {"Paste1", "Paste", "Paste", "Ctrl+V", {}, Any, "", true, false, PasteBox},
    {"Undo1", "Undo", "&Undo", "Ctrl+Z", {}, Any, "", false, false, nullptr},
    {"Redo1", "Redo", "&Redo", "Ctrl+Y", {}, Any, "", false, false, nullptr},
    {"Leveldescription1", "Level description", "Level &Description ...", "", {}, Any, "", true,
     false, AskDescription},
    {"LevelAuthor1", "Level author", "Level &Author ...", "", {}, Any, "", true, false, AskAuthor},
    {"NumberofSentries1", "Number of sentries", "&Number of Sentries ...", "", {}, Any, "", true,
     false, AskSentryCount},
    {"RandomSeed1", "Random seed", "&Random Seed ...", "", {}, Any, "", true, false,
     AskRandomSeed},
    {"SkyMenu", "Sky", "Sky", "", {}, Any, "", true, false, nullptr},
    {"FogColor1", "Fog colour", "&Fog Color ...", "", {}, Any, "", true, false,
     [] { AskFogColour(); }},
    {"On1", "Texturing on", "&Enabled", "", {}, Any, "", false, false, nullptr},
    {"Off1", "Texturing off", "&Disabled", "", {}, Any, "", false, false, nullptr},
    {"Boostdisplay1", "Boost display", "&Boost display", "", {}, Any, "", false, false, nullptr},
    {"Stretching1", "Stretching", "&Stretching", "", {}, Any, "", false, false, nullptr},
    {"Forcelowres1", "Force low resolution", "&Force low resolution", "", {}, Any, "", false,
     false, nullptr},
    {"AnimateLevel1", "Animate the level", "&Animate the level", "", {}, Any, "", false, false,
     nullptr},
    {"PositionPointA1", "Set point A", "Set Point A", "Ctrl+1", {}, Any, "", false, false,
     SetPointA},
    {"SetPointB1", "Set point B", "Set Point B", "Ctrl+2", {}, Any, "", false, false, SetPointB},
    {"X1", "Generate plane X", "&X", "", {}, Any, "", true, false, [] { FillPlane(0, false); }},
    {"Y1", "Generate plane Y", "&Y", "", {}, Any, "", true, false, [] { FillPlane(1, false); }},
    {"Z1", "Generate plane Z", "&Z", "", {}, Any, "", true, false, [] { FillPlane(2, false); }},
    {"CubefromAtoB1", "Cube from A to B", "&Cube from A to B", "F5", {}, Any, "", true, true,
     [] { FillCube(false); }},
    {"HollowCubefromAtoB1", "Hollow cube from A to B", "Hollow C&ube from A to B", "F6", {}, Any,
     "", true, true, [] { FillHollowCube(false); }},
    {"LinefromAtoB1", "Line from A to B", "&Line from A to B", "F7", {}, Any, "", true, true,
     [] { DrawLine(false); }},
    {"X2", "Clear plane X", "&X", "", {}, Any, "", true, false, [] { FillPlane(0, true); }},
    {"Y2", "Clear plane Y", "&Y", "", {}, Any, "", true, false, [] { FillPlane(1, true); }},
    {"Z2", "Clear plane Z", "&Z", "", {}, Any, "", true, false, [] { FillPlane(2, true); }},
    {"CubefromAtoB2", "Clear cube from A to B", "&Cube from A to B", "Shift+F5", {}, Any, "", true,
     true, [] { FillCube(true); }},
    {"HollowCubefromAtoB2", "Clear hollow cube from A to B", "Hollow &Cube from A to B",
     "Shift+F6", {}, Any, "", true, true, [] { FillHollowCube(true); }},
    {"LinefromAtoB2", "Clear line from A to B", "&Line from A to B", "Shift+F7", {}, Any, "", true,
     true, [] { DrawLine(true); }},
    {"Startpoint1", "Go to the start", "Start point", "", {}, Any, "", false, false, GotoStart},
    {"Exitpoint1", "Go to the exit", "Exit point", "", {}, Any, "", false, false, GotoExit},
    {"Sentry1", "Go to a sentry", "Sentry", "", {}, Any, "", false, false, nullptr},
    {"Coordinates1", "Go to coordinates", "Coordinates", "", {}, Any, "", false, false,
     [] { GotoCoordinates(); }},
    {"DarkerareafromAtoB1", "Darker area", "Darker area from A to B ...", "F8", {}, Any, "", true,
     true, [] { DarkerArea(); }},
    {"RiseareafromAtoB1", "Raise area", "&Raise area from A to B ...", "F9", {}, Any, "", true,
     true, [] { RaiseArea(); }},

    // Tools over the level, the clipboard and the sentries.
    {"Fill1", "Fill", "&Fill", "Ctrl+F", {}, Any, "", true, false, [] {
       // FillConnected returns how many cells it filled, and the count goes to the status line
       // inside the same edit.
       const int32_t n = FillConnected();
       // A count of 1 gives "Filled 1 cell."; any other count, 0 included, takes the plural.
       SayOnStatusLine("Filled " + std::to_string(n) + (n == 1 ? " cell." : " cells."));
     }},
    {"ReplaceInBox1", "Replace in the box", "Re&place in the box from A to B", "Ctrl+H", {}, Any,
     "", true, true, ReplaceInBox},
    {"ReplaceAll1", "Replace everywhere", "Replace in the &whole level", "Ctrl+Shift+H", {}, Any,
     "", true, false, ReplaceEverywhere},
    {"ResizeLevel1", "Resize the level", "Level &Size ...", "", {}, Any, "", true, false,
     [] { AskResizeLevel(); }},
    {"RotateClipboard1", "Rotate the clipboard", "&Rotate the clipboard", "Ctrl+R", {}, Any, "",
     false, false, RotateClipboard},
    {"MirrorClipboardX1", "Mirror the clipboard along X", "&Mirror the clipboard along X", "",
     {}, Any, "", false, false, [] { MirrorClipboard(0); }},
    {"MirrorClipboardY1", "Mirror the clipboard along Y", "Mirror the clipboard along &Y", "",
     {}, Any, "", false, false, [] { MirrorClipboard(1); }},
    {"MirrorClipboardZ1", "Mirror the clipboard along Z", "Mirror the clipboard along &Z", "",
     {}, Any, "", false, false, [] { MirrorClipboard(2); }},
    {"AddSentry1", "Add sentry", "&Add a sentry at the cursor", "", {}, Any, "", true, false,
     [] { AddSentry(); }},
    {"MoveSentry1", "Move sentry", "&Move the sentry at the cursor", "", {}, Any, "", true, false,
     [] { MoveSentry(); }},
    {"RemoveSentry1", "Remove sentry", "&Remove the sentry at the cursor", "", {}, Any, "", true,
     false, [] { RemoveSentry(); }},
    // A drag painting cells (BeginPaintStroke): one step named after it.
    {"PaintStroke", "Paint", "", "", {}, Any, "", true, false, nullptr},
    {"EraseStroke", "Erase", "", "", {}, Any, "", true, false, nullptr},

    // The boxes and buttons of the tool column.
    {"MusicBox", "Choose clip", "", "", {}, Any, "", true, false, nullptr},
    {"EventBox", "Choose behaviour", "", "", {}, Any, "", true, false, nullptr},
    {"SetNMEPos", "Place sentry", "", "", {}, Any, "", true, false, nullptr},

    // The mouse in the level view.
    {"TakeObject", "Take object", "&Take the object under the pointer", "", {'O', 0}, Without, "",
     false, false, [] { TakeObjectUnderPointer(); }},
};
// clang-format on

} // namespace

// One static table serves the key polling, the menus, the buttons and the help window. Its order
// is the polling order and the order of the rows within each EditingKeys group.
const std::vector<EditorCommand>& EditorCommands() {
  return Commands;
}

// Linear search by item name returning the first match. The pointer refers into the static table,
// so it stays valid for the program's life.
const EditorCommand* FindCommand(const std::string& item) {
  for (const EditorCommand& c : Commands)
    if (item == c.Item) return &c;
  return nullptr;
}

// Only NeedsBox commands are checked, and a point counts as set when its X is not FreeSlot. For
// example, with A set and B unset the answer is "set point B first (Ctrl+2).".
std::string WhyNot(const EditorCommand& c) {
  if (!c.NeedsBox) return "";
  const bool a = PointA.X != FreeSlot, b = PointB.X != FreeSlot;
  if (a && b) return "";
  if (!a && !b) return "set points A and B first (Ctrl+1, Ctrl+2).";
  return a ? "set point B first (Ctrl+2)." : "set point A first (Ctrl+1).";
}

// The box check comes first, so a box command without its points explains itself on the status
// line even when it has no Run. Next, a command with nothing to run returns false, and a
// non-editing command runs bare. An edit runs between BeginEdit and EndEdit.
bool RunCommand(const EditorCommand& c, const std::function<void()>& run, bool held) {
  const std::string why = WhyNot(c);
  if (!why.empty()) {
    SayOnStatusLine(std::string(c.Name) + ": " + why);
    return false;
  }
  // Entries with a null Run, such as Undo1 or Save1, run here only when the caller passes run.
  if (!run && !c.Run) return false;
  if (!c.Edits) {
    run ? run() : c.Run();
    return true;
  }
  // The command's Name becomes the step's name in Undo and Redo. With held, the address of
  // HeldKeys is the owner, so calls repeated while keys stay down join one step. EndEdit(true)
  // then leaves that step open for the next frame.
  BeginEdit(c.Name, held ? &HeldKeys : nullptr);
  run ? run() : c.Run();
  EndEdit(held);
  return true;
}

// Asks the undo history whether the step in progress is the one owned by HeldKeys' address, the
// owner RunCommand passes for held keys.
bool HeldKeysStepOpen() {
  return EditOpenFor(&HeldKeys);
}

// Runs with no override and held false. An unknown name gives false without running anything.
bool RunCommand(const std::string& item) {
  const EditorCommand* c = FindCommand(item);
  return c && RunCommand(*c);
}

namespace {

// Letters and digits print as themselves. Any key not listed gives "", which CommandKeys skips so
// no empty entry appears.
std::string KeyText(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  switch (key) {
  case VK_ADD:
    return "+";
  case VK_SUBTRACT:
    return "-";
  case VK_PRIOR:
    return "Page Up";
  case VK_NEXT:
    return "Page Down";
  case VK_BACK:
    return "Backspace";
  case VK_DELETE:
    return "Delete";
  case VK_SPACE:
    return "Space";
  case VK_HOME:
    return "Home";
  case VK_END:
    return "End";
  case VK_UP:
    return "Up";
  case VK_DOWN:
    return "Down";
  case VK_LEFT:
    return "Left";
  case VK_RIGHT:
    return "Right";
  default:
    return "";
  }
}

// The groups, as the README groups the keys.
enum Group { CursorAndView, Cell, Box, Files, Editing, Mouse, MenusOnly, GroupCount };
// Indexed by Group, so the titles must stay in the enum's order; GroupCount sizes the array.
const char* const GroupTitles[GroupCount] = {"The cursor and the view",
                                             "The cell under the cursor",
                                             "The box from A to B",
                                             "Files",
                                             "Edit",
                                             "The mouse in the level view",
                                             "Menus and boxes"};

// The checks run in a fixed order and the first hit wins: file items, then Undo, Redo and Paste,
// then the mouse items, then box commands and the point setters, then keys by whether they edit.
// TakeObject has a key but lands in Mouse. PutObject (Space, edits) goes to Cell, MoveForward to
// CursorAndView, Fill1 (no key, Ctrl+F) to Editing, and SkyMenu (no key, no shortcut) to
// MenusOnly.
Group GroupOf(const EditorCommand& c) {
  const std::string item = c.Item;
  if (item == "New1" || item == "Load1" || item == "Save1" || item == "Saveas1" ||
      item == "TestPlay1" || item == "Quit1" || item == "EditingKeys1")
    return Files;
  if (item == "Undo1" || item == "Redo1" || item == "Paste1") return Editing;
  if (item == "PaintStroke" || item == "EraseStroke" || item == "TakeObject") return Mouse;
  if (c.NeedsBox || item == "PositionPointA1" || item == "SetPointB1") return Box;
  if (c.Keys[0] && c.Edits) return Cell;
  if (c.Keys[0]) return CursorAndView;
  return CommandKeys(c).empty() ? MenusOnly : Editing;
}

} // namespace

// Builds a comma-separated list: the polled keys in table order, then the menu shortcut. Only the
// With rule adds "Ctrl+". For example, MoveRight gives "Ctrl+Right", DeleteCell "Backspace,
// Delete", CubefromAtoB1 "F5" and SkyMenu "".
std::string CommandKeys(const EditorCommand& c) {
  std::string keys;
  auto add = [&](const std::string& k) {
    if (k.empty()) return;
    if (!keys.empty()) keys += ", ";
    keys += k;
  };
  for (int key : c.Keys)
    if (key) add((c.Ctrl == With ? "Ctrl+" : "") + KeyText(key));
  // add skips an empty shortcut, so a command with polled keys only gets no trailing comma.
  add(c.Shortcut);
  return keys;
}

std::vector<KeyHelpGroup> EditingKeys() {
  // One group per Group value, titled from GroupTitles and in enum order. Each table entry adds
  // exactly one row to the group GroupOf picks, in table order.
  std::vector<KeyHelpGroup> groups(GroupCount);
  for (int g = 0; g < GroupCount; ++g) groups[g].Title = GroupTitles[g];
  // What the pointer does without a command of its own.
  std::vector<KeyHelpRow>& mouse = groups[Mouse].Rows;
  // The pointer's own actions come first in the Mouse group, before the table's mouse entries are
  // appended.
  mouse.push_back({"Point", "shows the face under the pointer"});
  mouse.push_back({"Left click", "moves the cursor to the cell in front of the face"});
  mouse.push_back({"Ctrl + left click", "empties the cell of the face"});
  mouse.push_back({"Shift + left drag", "sets points A and B on the plane of the first face"});
  mouse.push_back({"Right drag", "turns and tilts the view"});
  mouse.push_back({"Wheel", "zooms"});
  for (const EditorCommand& c : Commands) {
    const Group g = GroupOf(c);
    std::string keys = CommandKeys(c);
    // These three entries are mouse actions, so their key text is set here. TakeObject keeps its
    // polled key after the click, giving "Middle click, O".
    if (std::string(c.Item) == "PaintStroke") keys = "Left drag (level view or plan)";
    if (std::string(c.Item) == "EraseStroke") keys = "Ctrl + drag in the plan";
    if (std::string(c.Item) == "TakeObject") keys = "Middle click, " + keys;
    groups[g].Rows.push_back({keys, c.Name});
  }
  // Keys that are no table entry are appended after the table's rows, so they end their groups.
  groups[Cell].Rows.push_back({"', Shift+'", "Next object, previous object"});
  groups[Editing].Rows.push_back({"P", "Checkpoint (a step of the history of its own)"});
  return groups;
}

// The level's properties: the number prompts, New, description and author, sentries and
// seed, fog colour, sentry placing; the level checks and the test-play copy.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "content/level_file.h"
#include "editor/editor.h"
#include "editor/level_tools.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/frame_clock.h"
#include "media/host.h"
#include "media/input.h"
#include "media/numbers.h"
#include "world/collision.h"
#include "world/key_pushes.h"
#include "world/sentries.h"

// Hooks the window fills in: while Ask is unset every text and number prompt here acts as if
// cancelled, and while ChooseColour is unset AskFogColour changes nothing.
EditorPromptOps PromptOps;
// Passed to AskNumber as the message shown each time an answer holds a character other than a
// digit or a minus sign, after which the prompt is asked again.
const char* const NotANumberText = "You must enter a number.";
const char* const NotPositiveText = "You must enter a positive number.";

namespace {

// Strips spaces only, not tabs; an empty or all-space text gives "". For "  12 ", first is 2 and
// the last non-space is 3, so substr(2, 2) gives "12".
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// After the dialog closes, it waits for the keys to be released, gives focus back to the form and
// resets the frame clock, so the key that closed the dialog and the time spent in it do not reach
// the editor's next frame.
std::optional<std::string> Ask(const std::string& title, const std::string& text,
                               const std::string& defaultText) {
  if (!PromptOps.Ask) return std::nullopt;
  std::optional<std::string> answer = PromptOps.Ask(title, text, defaultText);
  WaitKeysUp(EditorWindow);
  if (FormOps.Refocus) FormOps.Refocus();
  ResetFrameClock();
  return answer;
}

// Keeps at most the first 255 bytes of the text.
std::string Cut255(const std::string& text) {
  return text.size() > 255 ? text.substr(0, 255) : text;
}

} // namespace

// Text prompt for other files; answers nullopt when the Ask hook is unset or the dialog is
// cancelled.
std::optional<std::string> AskText(const std::string& title, const std::string& text,
                                   const std::string& defaultText) {
  return Ask(title, text, defaultText);
}

// Only a screen of characters: digits and minus signs anywhere, so "1-2" passes here and
// AskNumber's strtoll check rejects it afterwards.
bool IsNumber(const std::string& text) {
  const std::string t = Trimmed(text);
  return !t.empty() && t.find_first_not_of("0123456789-") == std::string::npos;
}

// Re-asks until the answer is cancelled, blank or made of digits and minus signs, with
// InputSuspended held true for the whole loop; cancel and blank both give nullopt.
std::optional<int32_t> AskNumber(const std::string& title, const std::string& text,
                                 const std::string& defaultText, const char* notNumberMessage) {
  InputSuspended = true;
  std::optional<std::string> answer;
  for (;;) {
    answer = Ask(title, text, defaultText);
    if (!answer || Trimmed(*answer).empty() || IsNumber(*answer)) break;
    GetHost().ShowMessage(notNumberMessage);
  }
  InputSuspended = false;
  if (!answer || Trimmed(*answer).empty()) return std::nullopt;
  const std::string t = Trimmed(*answer);
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // Rejects trailing text ("1-2" stops at '-'), no digits at all ("-"), and values outside int32_t
  // such as "3000000000".
  if (*end || end == t.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
    GetHost().ShowMessage("'" + t + "' is not a valid whole number.");
    return std::nullopt;
  }
  return static_cast<int32_t>(v);
}

// --- New ---

bool NewLevel() {
  // NewLevel asks for the three sides in X, Y, Z order; cancelling any one of them leaves the
  // level as it was.
  const char* const texts[3] = {"Please enter the width (X) in cells of the new map",
                                "Please enter the Height (Y) in cells of the new map",
                                "Please enter the Depth (Z) in cells of the new map"};
  int32_t size[3];
  // Offered: the level's own size, so that OK alone makes one like it.
  const int32_t now[3] = {Level.SizeX, Level.SizeY, Level.SizeZ};
  for (int axis = 0; axis < 3; ++axis) {
    const std::optional<int32_t> v =
        AskNumber("Level dimensions", texts[axis], std::to_string(now[axis]));
    if (!v) return false;
    // An answer of 0 becomes a side of 1; negative or oversized sides fall to GridSizeAllowed.
    size[axis] = *v == 0 ? 1 : *v;
  }
  if (!GridSizeAllowed(size[0], size[1], size[2])) {
    GetHost().ShowMessage("A level has 1 to " + std::to_string(MaxGridSide) +
                          " cells on each side and " + std::to_string(MaxGridCells) +
                          " cells at most.");
    return false;
  }
  // The previous level stays whole when either grid cannot be had.
  if (!NewGrid(size[0], size[1], size[2])) {
    GetHost().ShowMessage("Not enough memory.");
    return false;
  }
  // A new level is a clean one: nothing of the level before but the bank, the scripts'
  // definitions, the clipboard and the editor's own settings.
  Level.HoleLast = -1;
  // The loops below reset each table entry and then mark it free through the comma operator, so a
  // free clip spot or event has X == FreeSlot and zeroed fields.
  Level.MoverLast = -1;
  for (CellAnimStuff& anim : Level.Anims) anim.Active = false;
  for (ClipSpotStuff& spot : Level.ClipSpots) spot = ClipSpotStuff{}, spot.X = FreeSlot;
  for (EventStuff& event : Level.Events) event = EventStuff{}, event.X = FreeSlot;
  for (SentryStuff& sentry : Level.Sentries) sentry = SentryStuff{};
  Level.SentryCount = 0;
  Level.Description.clear();
  Level.Author.clear();
  Level.Sky = 0;
  SetFogColour(0, 0, 0);
  // The new level takes the bank the editor has loaded.
  LevelBankName = EditorBankName;
  PointA.X = PointB.X = FreeSlot;
  // The start is near the middle, one cell up; on a grid 1 cell high, Y = 1 is off the grid.
  Level.StartX = Level.SizeX / 2, Level.StartY = 1, Level.StartZ = Level.SizeZ / 2;
  Level.StartAngle = 0;
  // On any side of 2 or more cells the exit's X and Z are negative and so off the grid, and
  // CheckLevel reports it until the exit is placed.
  Level.ExitX = -Level.SizeX / 2, Level.ExitY = 1, Level.ExitZ = -Level.SizeZ / 2;
  Level.RandomSeed = Random(32767);
  InitSentries();
  // Everything that depends on the grid, the sentries or the lists is rebuilt after the fields
  // above are set, and the undo history is cleared last.
  PlaceCursor(Level.SizeX / 2, 1, Level.SizeZ / 2);
  // A new level has no file yet: Save asks for one, and there is nothing to undo into.
  LevelFileName.clear();
  Lists.Behaviours.clear();
  ++Lists.Generation;
  InitNMEList();
  InitSkyMenu();
  RestartViewWorld();
  ClearUndoHistory();
  if (FormOps.Refocus) FormOps.Refocus();
  WaitKeysUp(EditorWindow);
  ResetFrameClock();
  return true;
}

// --- Text and number properties ---

void AskDescription() {
  const std::optional<std::string> a =
      Ask("Level description", "Please enter a short level description", Level.Description);
  if (!a) return;
  Level.Description = Cut255(*a);
}

void AskAuthor() {
  const std::optional<std::string> a =
      Ask("Level author", "please enter the level author", Level.Author);
  if (!a) return;
  Level.Author = Cut255(*a);
}

// Answers above 255 become 255; the sentries, the enemy list and the sky menu are then rebuilt
// from the new count.
void AskSentryCount() {
  const std::optional<int32_t> n =
      AskNumber("Number of Sentries", "Please enter the number of ennemies (0..255)",
                std::to_string(Level.SentryCount), NotPositiveText);
  if (!n) return;
  Level.SentryCount = std::min(*n, 255);
  InitSentries();
  InitNMEList();
  InitSkyMenu();
}

// InitSentries runs again with the new seed.
void AskRandomSeed() {
  const std::optional<int32_t> n =
      AskNumber("Random Seed", "Please enter a number between 0 and 32767",
                std::to_string(Level.RandomSeed), NotPositiveText);
  if (!n) return;
  Level.RandomSeed = *n;
  InitSentries();
}

// Stores the fog colour in the level, applies it to the main view and copies the shade to the
// preview.
void SetFogColour(uint8_t red, uint8_t green, uint8_t blue) {
  Level.FogRed = red, Level.FogGreen = green, Level.FogBlue = blue;
  ApplyFogColour(red, green, blue, MainView);
  CopyShadeToPreview();
}

// Returns false and changes nothing when there is no colour hook or the dialog is cancelled.
bool AskFogColour() {
  uint8_t r = 0, g = 0, b = 0;
  const bool chosen = PromptOps.ChooseColour && PromptOps.ChooseColour(r, g, b);
  ResetFrameClock();
  if (!chosen) return false;
  // The dialog's value v = red + 256 * green + 65536 * blue, taken apart again.
  const int32_t v = r + 256 * g + 65536 * b;
  // Example: r=10, g=20, b=30 give v=1971210; blue=30, green=(1971210-1966080)/256=20, red=10.
  const int32_t blue = v / 65536, green = (v - 65536 * blue) / 256;
  SetFogColour(static_cast<uint8_t>(v - 65536 * blue - 256 * green), static_cast<uint8_t>(green),
               static_cast<uint8_t>(blue));
  return true;
}

// item is zero-based and its sentry lives at item + 1; items outside the table are ignored.
void PlaceSentry(int32_t item) {
  if (item < 0 || item + 1 >= SentrySlots) return;
  int32_t t[3];
  TargetCell(t);
  SentryStuff& s = Level.Sentries[item + 1];
  s.CellX = t[0], s.CellY = t[1], s.CellZ = t[2];
  // The sentry stands at the centre of the target cell, facing the negated, truncated cursor yaw.
  s.X = static_cast<float>(t[0] * CellSize + CellSize / 2);
  s.Y = static_cast<float>(t[1] * CellSize + CellSize / 2);
  s.Z = static_cast<float>(t[2] * CellSize + CellSize / 2);
  s.Yaw = static_cast<float>(-Trunc(TargetYaw));
}

// --- Checks ---

// Built piece by piece: GCC 12 warns falsely about a chain of + starting at a literal.
std::string CellText(int32_t x, int32_t y, int32_t z) {
  // For (1, 2, 3) this gives "(1, 2, 3)".
  std::string text = "(";
  text += std::to_string(x);
  text += ", ";
  text += std::to_string(y);
  text += ", ";
  text += std::to_string(z);
  return text + ")";
}

// When start is given, it is used as the hero's start for every check instead of Level's start. An
// empty result means no check failed.
std::vector<std::string> CheckLevel(const int32_t* start) {
  std::vector<std::string> problems;
  const int32_t s[3] = {start ? start[0] : Level.StartX, start ? start[1] : Level.StartY,
                        start ? start[2] : Level.StartZ};
  auto inGrid = [](int32_t x, int32_t y, int32_t z) {
    return x >= 0 && y >= 0 && z >= 0 && x < Level.SizeX && y < Level.SizeY && z < Level.SizeZ;
  };
  const auto at = CellText;
  if (!inGrid(Level.ExitX, Level.ExitY, Level.ExitZ))
    problems.push_back("The exit is not on the grid: put it with X.");
  const std::string what = start ? "The cursor, where the hero starts," : "The start";
  if (!inGrid(s[0], s[1], s[2])) {
    problems.push_back(what + " " + at(s[0], s[1], s[2]) + " is not on the grid.");
  } else {
    // A cell blocks the start when it is non-empty and colliding; a ladder does not block it.
    const BlocStuff& b = BlocAt(GetCell(Level, s[0], s[1], s[2]));
    if (!b.Empty && b.Collision && !b.Ladder)
      problems.push_back(what + " " + at(s[0], s[1], s[2]) + " is inside a solid cell (" + b.Name +
                         ").");
  }

  // Only objects that occur in some cell count, and cell values outside the bank are skipped.
  std::vector<bool> used(BlocCount, false);
  for (uint16_t c : Level.Cells)
    if (c < BlocCount) used[c] = true;
  // The door objects that some used lever, ingot or block sensor names; each used door that is
  // missing from this set is reported.
  std::set<int32_t> opened;
  for (int32_t i = 0; i < BlocCount; ++i) {
    if (!used[i]) continue;
    const BlocStuff& b = Level.Blocs[i];
    if (b.Lever) opened.insert(b.LeverDoor);
    if (b.Lingot) opened.insert(b.LingotDoor);
    if (b.BlockSensor) opened.insert(b.BlockSensorDoor);
  }
  for (int32_t i = 0; i < BlocCount; ++i)
    if (used[i] && Level.Blocs[i].Door && !opened.count(i))
      problems.push_back("The door \"" + Level.Blocs[i].Name + "\" (object " + std::to_string(i) +
                         ") has no lever, ingot or sensor that opens it.");

  for (const KeyDeadEnd& k : KeyDeadEnds(Level, s[0], s[1], s[2])) {
    // Cells holds X, Z pairs; six values make three cells, the first is named and the message adds
    // "and 2 more cells".
    const size_t more = k.Cells.size() / 2 - 1;
    problems.push_back("The key block at " + at(k.KeyX, k.KeyY, k.KeyZ) + " can be pushed to " +
                       at(k.Cells[0], k.KeyY, k.Cells[1]) +
                       (more ? " and " + std::to_string(more) + " more cells" : std::string()) +
                       ", from where no push brings it onto its sensor.");
  }

  for (const EventStuff& e : Level.Events) {
    // A negative X marks a free slot.
    if (e.X < 0) continue;
    if (e.Behaviour < 0 || e.Behaviour >= BehaviourCount ||
        Level.Behaviours[e.Behaviour].Name.empty())
      problems.push_back("The event at " + at(e.X, e.Y, e.Z) + " names behaviour " +
                         std::to_string(e.Behaviour) + ", which the script does not have.");
  }
  for (const ClipSpotStuff& s : Level.ClipSpots) {
    if (s.X < 0) continue;
    if (s.Clip < 0 || s.Clip >= ClipCount || Level.Clips[s.Clip].Name.empty())
      problems.push_back("The clip trigger at " + at(s.X, s.Y, s.Z) + " names clip " +
                         std::to_string(s.Clip) + ", which does not exist.");
  }
  // CheckSentries appends its own findings to the same list.
  CheckSentries(problems);
  return problems;
}

// --- Test play ---

bool WriteTestPlayCopy(const std::string& path) {
  // The copy starts the hero at the cursor's cell, facing the cursor's yaw; Level itself is not
  // changed.
  LevelFile copy = BuiltLevelFile();
  int32_t t[3];
  TargetCell(t);
  copy.StartX = t[0], copy.StartY = t[1], copy.StartZ = t[2];
  copy.StartAngle = Trunc(TargetYaw);
  return WriteLevelCopy(path, copy);
}

// Writes the level, then replaces any script beside the target with the level's current script.
// With no script file, the old one is removed and none is written, so the copy runs without one.
bool WriteLevelCopy(const std::string& path, const LevelFile& file) {
  const std::vector<uint8_t> bytes = SerializeLevelFile(file);
  if (!WriteFileAtomic(path, bytes.data(), static_cast<int64_t>(bytes.size()))) return false;
  // The events' behaviours come from the script beside the level's file.
  const std::string& script = LevelScriptFile;
  const std::string target = ScriptFileName(path);
  std::error_code ec;
  // The error_code overload does not throw when there is nothing to remove.
  std::filesystem::remove(target, ec);
  if (!script.empty() && std::filesystem::exists(script)) {
    std::vector<uint8_t> text;
    if (!ReadWholeFile(script, text) ||
        !WriteFileAtomic(target, text.data(), static_cast<int64_t>(text.size())))
      return false;
  }
  return true;
}

// A program name that starts with "vorlin-editor" gets "vorlin" in its place, in the same folder;
// "vorlin-editor.exe" becomes "vorlin.exe". Any other name is returned unchanged.
std::string GameProgramFor(const std::string& editorProgram) {
  const std::filesystem::path p(editorProgram);
  std::string name = p.filename().string();
  const std::string editor = "vorlin-editor";
  if (name.rfind(editor, 0) == 0) name = "vorlin" + name.substr(editor.size());
  return (p.parent_path() / name).string();
}

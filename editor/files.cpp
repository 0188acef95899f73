// The editor's file commands, its undo copy and the texturing switch.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "content/bank.h"
#include "content/level_file.h"
#include "editor/editor.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/frame_clock.h"
#include "media/host.h"

namespace {

// The user's folder for levels when the content cannot be written:
// $XDG_DATA_HOME/vorlin/LEVEL, ~/.local/share when unset.
std::string UserLevelFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
  }
  return (base / "vorlin" / "LEVEL").string();
}

} // namespace

std::string LevelBankName = EditorBankName;
std::string LevelScriptFile;

LevelFile BuiltLevelFile() {
  LevelFile file = LevelFileOf(Level);
  file.Bank = LevelBankName;
  for (EventStuff& e : file.Events) e.Pc = 0, e.StepTick = 0, e.MoveState = 0;
  return file;
}

namespace {

// The versions before: name.bak is the last, .bak2 and .bak3 the two before it. The oldest
// goes; the current file becomes name.bak. False, with nothing lost, when a step fails.
bool KeepBackups(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(name, ec)) return true;
  const std::string bak[3] = {name + ".bak", name + ".bak2", name + ".bak3"};
  for (int i = 2; i > 0; --i) {
    if (!fs::exists(bak[i - 1], ec)) continue;
    fs::rename(bak[i - 1], bak[i], ec);
    if (ec) return false;
  }
  std::vector<uint8_t> previous;
  return ReadWholeFile(name, previous) &&
         WriteFileAtomic(bak[0], previous.data(), static_cast<int64_t>(previous.size()));
}

// Writes bytes over name, the versions before kept; the file is left alone when it already
// holds them. Reports a failure.
bool WriteKeepingBackups(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> current;
  if (ReadWholeFile(name, current) && current == bytes) return true;
  if (!KeepBackups(name)) {
    GetHost().ShowMessage("The previous version of " + name + " could not be kept, so " + name +
                          " was not written.");
    return false;
  }
  if (!WriteFileAtomic(name, bytes.data(), static_cast<int64_t>(bytes.size()))) {
    GetHost().ShowMessage(name + " could not be written.");
    return false;
  }
  return true;
}

} // namespace

std::string WithLevelExtension(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.find('.') == std::string::npos || name.back() == '.' ? path + ".lev" : path;
}

bool OpenLevelFile(const std::string& path) {
  // The undo copy takes the file's cells too; it is read first so that a file that fails
  // leaves both the level and its snapshot as they were.
  LevelFile undo;
  if (!ParseLevelFile(path, undo)) {
    GetHost().ShowMessage(LevelFileMessage(path));
    return false;
  }
  if (!ReadLevel(path, "High", MainView)) return false;
  LevelFileName = path;
  LevelBankName = undo.Bank;
  LevelScriptFile = MatchFileNoCase(ScriptFileName(path));
  if (!std::filesystem::exists(LevelScriptFile)) LevelScriptFile.clear();
  // The level as built has every event at the start of its script, as the game starts it.
  for (EventStuff& e : Level.Events) e.Pc = 0, e.StepTick = 0, e.MoveState = 0;
  if (AllocateGrid(UndoWorld, undo.SizeX, undo.SizeY, undo.SizeZ)) {
    UndoWorld.Cells = std::move(undo.Cells);
    UndoWorld.Light = std::move(undo.Light);
    UndoWorld.Stretch = std::move(undo.Stretch);
  }
  CopyShadeToPreview();
  PlaceCursor(Level.StartX, Level.StartY, Level.StartZ);
  TargetYaw = EditorCamera.Yaw = static_cast<float>(Level.StartAngle);
  InitMusicBox();
  InitEventBox();
  InitNMEList();
  InitSkyMenu();
  RestartViewWorld();
  ClearUndoHistory();
  ResetFrameClock();
  return true;
}

bool SaveLevelFile(const std::string& chosen) {
  const std::string path = WithLevelExtension(chosen);
  FinishEdit();
  if (!WriteKeepingBackups(path, SerializeLevelFile(BuiltLevelFile()))) return false;
  // The level's clips and events need its script: it goes beside the new name too.
  const std::string script = ScriptFileName(path);
  if (!LevelScriptFile.empty() && MatchFileNoCase(script) != LevelScriptFile) {
    std::vector<uint8_t> text;
    if (!ReadWholeFile(LevelScriptFile, text))
      GetHost().ShowMessage("The level was saved as " + path + ", but its script " +
                            LevelScriptFile + " could not be read to go beside it.");
    else if (WriteKeepingBackups(script, text))
      LevelScriptFile = script;
  }
  LevelFileName = path;
  MarkLevelSaved();
  return true;
}

bool RestoreRecoveryCopy(const std::string& copy, const std::string& fileName,
                         const std::string& script) {
  if (!OpenLevelFile(copy)) return false;
  LevelFileName = fileName;
  // The script the level was built with, where it still is; the copy beside the recovery
  // file goes when that file does.
  LevelScriptFile = !script.empty() && std::filesystem::exists(script) ? script : "";
  MarkLevelUnsaved();
  return true;
}

std::string LevelFolder() {
  const std::string content = ContentPath("Level");
  if (!content.empty() && std::filesystem::is_directory(content) &&
      access(content.c_str(), W_OK) == 0)
    return content;
  const std::string user = UserLevelFolder();
  std::error_code ec;
  std::filesystem::create_directories(user, ec);
  return user;
}

void SetTexturing(bool on) {
  const auto palette = MainView.MainPalette;
  LoadBank("Standard.bnk", on ? "High" : "Low", MainView);
  // Another texture list brings another palette: the fog's shade table is made anew.
  if (MainView.MainPalette != palette) {
    ForgetFogColour();
    ApplyFogColour(Level.FogRed, Level.FogGreen, Level.FogBlue, MainView);
  }
  LoadEditorMarkers();
  CopyShadeToPreview();
  InitMusicBox();
  ResetFrameClock();
}

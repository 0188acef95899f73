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
  ClearUndoHistory();
  ResetFrameClock();
  return true;
}

bool SaveLevelFile(const std::string& path) {
  if (!WriteLevel(path, Level)) {
    GetHost().ShowMessage("The level could not be saved as " + path + ".");
    return false;
  }
  LevelFileName = path;
  MarkLevelSaved();
  return true;
}

bool SaveLevelFileKeepingBackup(const std::string& path) {
  std::vector<uint8_t> previous;
  if (ReadWholeFile(path, previous)) {
    const std::string backup = path + ".bak";
    if (!WriteFileAtomic(backup, previous.data(), static_cast<int64_t>(previous.size()))) {
      GetHost().ShowMessage("The previous file could not be kept as " + backup +
                            "; the level was not saved.");
      return false;
    }
  }
  return SaveLevelFile(path);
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

// The game's settings and saved game ("vorlin.ini"), the level list and the credits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frames a second at most when the display does not pace them; 0: no cap.
constexpr int32_t DefaultFrameCap = 120;
constexpr int32_t LowestFrameCap = 15, HighestFrameCap = 1000;

// The resolution entry that draws at the window's own size, after the nine fixed ones.
constexpr int32_t WindowResolution = 9;
constexpr int32_t ResolutionCount = 10;

struct Settings {
  int32_t Top = 100, Left = 100, Width = 320, Height = 240;
  // The file places the window (Left and Top are in it), as an older game's file does.
  bool Placed = false;
  int32_t Resolution = 2;
  // The view takes the window's shape; a new file says so, an older one without the key
  // keeps the 4:3 view.
  bool Widescreen = true;
  bool Fullscreen = false;
  uint8_t MouseMode = 0;
  bool Music = true;
  bool Texture = true; // high detail
  std::string NickName;

  // The window as the player left it: its client size in desktop pixels (0 x 0: not yet
  // chosen, as on a first start or from an older settings file), maximised or not.
  int32_t WindowWidth = 0, WindowHeight = 0;
  bool Maximized = false;
  // The frame scaled by whole multiples only.
  bool SharpPixels = false;
  // Full screen changes the display mode to the rendering size.
  bool DisplayModeChange = false;
  bool VSync = true;
  int32_t FrameCap = DefaultFrameCap;
  // The soundfont MIDI music plays with; "": the installed General MIDI one.
  std::string SoundFont;
  // [Keys]: the player's keys, as written in the file (media/key_map.h reads them).
  std::vector<std::pair<std::string, std::string>> Keys;
};

// Where the settings live: "vorlin.ini" in the content folder when it exists and it and its
// folder are writable, else $XDG_CONFIG_HOME/vorlin/vorlin.ini (~/.config when unset).
std::string SettingsPath();

// Largest window client side a settings file may ask for, and farthest a window may be
// placed from the desktop's corner; other values take the key's default.
constexpr int32_t MaxClientSide = 16384;
constexpr int32_t MaxWindowOffset = 65536;

// Reads every key with its default; a missing or unreadable file gives the defaults, and
// so does a window size outside 1..MaxClientSide or a position beyond MaxWindowOffset.
Settings ReadSettingsFile(const std::string& path);
// Writes the keys back (flags as "True"/"False"), keeping the file's other keys and the
// saved game; creates the folder when needed. False on failure.
bool WriteSettingsFile(const std::string& path, const Settings& settings);

// Width and height of a resolution index; unknown indices are 320 x 240. The window's own
// (WindowResolution) gives 640 x 480, the size to open a window at before it has one.
void ResolutionSize(int32_t index, int32_t& width, int32_t& height);
// The index whose height is the given one; 2 for any other height.
int32_t ResolutionForHeight(int32_t height);

// Each character at 1-based position i XOR (i mod 256); its own inverse.
std::string Scramble(const std::string& text);

// The saved game: level index and lives, clamped to the level list and 0..99. A missing or
// tampered slot gives level 0 and 3 lives.
void LoadGame(const std::string& path, int32_t levelCount, int32_t& level, int32_t& lives);
bool SaveGame(const std::string& path, int32_t level, int32_t lives);

// The level files: "LEVEL\" + name, sorted by character codes. A level's number is its
// position. Ends the program with the game's message when the folder cannot be read or
// holds no level.
struct LevelListStuff {
  std::vector<std::string> Names;
};
extern LevelListStuff LevelList;
constexpr size_t MaxLevels = 32768;
void ListLevels();
// The list ListLevels makes, without ending anything: false when the folder cannot be read.
bool FindLevels(std::vector<std::string>& names);

// The credits of "game.dat", unscrambled; the last line of the file is never shown. Ends the
// program with the game's message when the file is missing.
struct CreditLine {
  bool Blank;       // an empty line: skipped, without spacing
  bool Large;       // marked '&'
  std::string Text; // without the mark
};
extern std::vector<CreditLine> Credits;
constexpr size_t MaxCreditLines = 1001;
void ReadCredits();

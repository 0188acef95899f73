// The game's settings and saved game ("vorlin.ini"), the level list and the credits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Settings {
  int32_t Top = 100, Left = 100, Width = 320, Height = 240;
  int32_t Resolution = 2;
  bool Fullscreen = false;
  uint8_t MouseMode = 0;
  bool Music = true;
  bool Texture = true; // high detail
  std::string NickName;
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

// Width and height of a resolution index; unknown indices are 320 x 240.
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

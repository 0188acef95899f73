// Level files (".lev"): the byte layout, the reader and the writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/level.h"

// Everything a level file holds, as it stands in the file.
struct LevelFile {
  struct Sentry {
    float X = 0, Y = 0, Z = 0, Yaw = 0;
  };

  std::string Bank;
  int32_t SizeX = 0, SizeY = 0, SizeZ = 0;
  int32_t StartX = 0, StartY = 0, StartZ = 0, StartAngle = 0;
  int32_t ExitX = 0, ExitY = 0, ExitZ = 0;
  std::vector<uint16_t> Cells;
  std::vector<uint8_t> Light, Stretch;
  std::array<ClipSpotStuff, ClipSpotCount> ClipSpots;
  std::string Description, Author;
  uint8_t Sky = 0;
  int32_t SentryCount = 0; // negative: no sentries
  int32_t RandomSeed = 0;
  std::vector<Sentry> Sentries; // entries 1..SentryCount, in order
  std::array<EventStuff, EventCount> Events;
  uint8_t FogRed = 0, FogGreen = 0, FogBlue = 0;
};

// The bank name the editor writes into every level.
inline const char* const EditorBankName = "STANDARD.BNK";

// Bytes of a level of n cells and s sentries (a negative s stores none).
int64_t LevelFileSize(int64_t cells, int32_t sentries);

// The message shown for a level that cannot be read; a reason, when the reader gave one,
// follows it.
std::string LevelFileMessage(const std::string& name, const std::string& reason = "");

// Reads a level file. False, with out unspecified, for a file that cannot be opened,
// is shorter than its layout, has a size of 0 or below or a grid larger than a level may
// be (the reason then says the bound), or more than 255 sentries. Bytes past the layout
// are ignored.
bool ParseLevelFile(const std::string& path, LevelFile& out, std::string* reason = nullptr);
// Why the level cannot be played with the content folder in use: LevelFileMessage under
// shownName (the path when empty) for a file the reader refuses or whose bank cannot be
// found; "" for a level that can be played.
std::string LevelRefusal(const std::string& path, const std::string& shownName = {});
// The file's bytes for a level.
std::vector<uint8_t> SerializeLevelFile(const LevelFile& file);

// The file's fields of a world record, and back. Applying moves the grid into the record.
LevelFile LevelFileOf(const LevelStuff& level);
void ApplyLevelFile(LevelFile&& file, LevelStuff& level);

struct G3DStuff;

// Replaces the program's level by the file's: its fog colour, the behaviour scripts of the
// script file beside it (none when it is missing), the hero at the start, the bank it names
// in the given detail. A file that cannot be read is reported with LevelFileMessage, under
// `shownName` when given (the name the player's level list knows), and leaves the level as
// it was; returns false then.
bool ReadLevel(const std::string& path, const std::string& detail, G3DStuff& g,
               const std::string& shownName = {});

// Gives the engine the main-palette colour nearest to (r, g, b) as its fog colour, when it
// differs from the one given last (the first call always does).
void ApplyFogColour(uint8_t r, uint8_t green, uint8_t b, G3DStuff& g);
// Forgets the fog colour given last.
void ForgetFogColour();

// Writes the program's level, through a temporary file renamed over the target.
bool WriteLevel(const std::string& path, const LevelStuff& level);

// The behaviour script of a level: its name without the last three characters + "scp",
// in the level's own folder (a name shorter than three characters is replaced whole).
std::string ScriptFileName(const std::string& levelName);

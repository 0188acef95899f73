// Behaviour scripts: the text file beside a level, read into the level's behaviours.
#pragma once

#include <string>

#include "world/events.h"
#include "world/level.h"

// One command line: the word before the first blank, the arguments after it.
CommandStuff ParseCommand(const std::string& text);

// Empties every behaviour: names and commands.
void ClearScripts(LevelStuff& level);
class ProfileFile;
// Reads the script file into the behaviours, clearing them first. A missing file leaves
// them empty; false then.
bool ReadScripts(const std::string& path, LevelStuff& level);
// The same from a profile already read.
void ReadScripts(const ProfileFile& file, LevelStuff& level);

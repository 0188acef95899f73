// "game.dat", the end screen's credits: every line scrambled, lines ending in CR LF.
#pragma once

#include <string>

#include "tools/content/image.h"

// The credits file from its source: comment lines (starting with "#") dropped, every other
// line kept in order and scrambled, and one closing line added, since the game never shows
// a file's last line. Throws std::runtime_error for a line whose scrambled form would hold a
// line break or a byte the game cannot show, naming it, so it can be reworded.
Bytes BuildCredits(const std::string& source, const std::string& fileName);

// "vorlin-level info": a level file described as one JSON object.
#pragma once

#include <string>

#include "content/level_file.h"

std::string LevelInfoJson(const LevelFile& file);

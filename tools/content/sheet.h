// The contact sheet: every texture, picture and mesh of the content in one PNG.
#pragma once

#include <string>

#include "tools/content/build.h"

// Draws the sheet from built files. False, with a message, when the PNG cannot be written.
bool WriteContactSheet(const ContentFiles& files, const std::string& pngPath, std::string& error);

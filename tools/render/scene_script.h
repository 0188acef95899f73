// Scene files of vorlin-render: one engine call per line, run with the software back-end
// into a headless surface.
#pragma once

#include <string>

#include "tools/render/indexed_png.h"

// The format, as --help prints it.
extern const char* const SceneFormatHelp;

// Runs a scene text; content names resolve in the current content root. On success the
// last presented frame is in frame; otherwise error says what went wrong and where.
bool RunScene(const std::string& text, IndexedImage& frame, std::string& error);

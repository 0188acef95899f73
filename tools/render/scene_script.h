// Scene files of vorlin-render and vorlin-render-gl: one engine call per line, run with the
// program's back-end into an offscreen surface.
#pragma once

#include <cstdint>
#include <string>

#include "tools/render/indexed_png.h"

class Surface;

// Where a scene draws and what its "show" keeps.
class SceneTarget {
public:
  virtual ~SceneTarget() = default;
  // The surface for a width x height view, when the scene starts the engine; nullptr with
  // a message when none can be made.
  virtual Surface* Open(int32_t width, int32_t height, std::string& error) = 0;
  // Keeps the frame just shown.
  virtual void Keep() = 0;
};

// The format, as --help prints it.
extern const char* const SceneFormatHelp;

// Runs a scene text against a target; content names resolve in the current content root.
// False with what went wrong and where in error.
bool RunScene(const std::string& text, SceneTarget& target, std::string& error);
// The same into a headless 8-bit surface (the software back-end): on success the last
// presented frame is in frame.
bool RunScene(const std::string& text, IndexedImage& frame, std::string& error);

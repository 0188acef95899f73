// Frames drawn by the game's own code from a built content folder: levels through the world
// drawing and the software renderer, and the title and options screens with their pictures
// and bitmap text.
#pragma once

#include <string>
#include <vector>

#include "tools/content/image.h"

struct Shot {
  std::string Title;
  Image Pixels;
  Palette Colours;
};

// Draws the shots from the content folder at contentDir. Throws std::runtime_error with the
// engine's or the game's message when the content cannot be loaded.
std::vector<Shot> GameShots(const std::string& contentDir, int width, int height);

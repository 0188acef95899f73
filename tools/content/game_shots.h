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

// Each mesh (content names) drawn alone by the software renderer in a size x size view:
// cell objects from the front, above and to the left at the scale of a cell, skies from
// inside, transition meshes with half their faces drawn over grey.
std::vector<Shot> MeshShots(const std::string& contentDir, const std::vector<std::string>& meshes,
                            int size);

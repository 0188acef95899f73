// Every mesh of the content: the hero and its poses, skies, objects, clip actors, the end
// screen's podium and flag, the transition meshes and the editor markers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/content/mesh.h"

struct ModelDef {
  std::string File; // name inside the detail folder, or a full content name when Fixed
  std::function<void(MeshBuilder&)> Build;
  bool Fixed = false; // one file, outside the detail folders
};

const std::vector<ModelDef>& AllModels();

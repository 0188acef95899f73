// The golden scenes under tests/golden and their text, for the back-ends' golden tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Every NAME.scene of tests/golden, sorted by name.
inline std::vector<std::filesystem::path> GoldenScenes() {
  std::vector<std::filesystem::path> scenes;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(VORLIN_TESTS_DIR) / "golden"))
    if (entry.path().extension() == ".scene") scenes.push_back(entry.path());
  std::sort(scenes.begin(), scenes.end());
  return scenes;
}

inline std::string ReadSceneText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

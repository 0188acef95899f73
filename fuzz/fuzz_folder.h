// A folder of a fuzz target's own, for readers that take a file name: made at the first
// call, removed when the target ends.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "media/files.h"

inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlin-fuzz-XXXXXX").string();
    std::string made = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    static const std::string removed = made;
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed, ec);
    });
    return made;
  }();
  return folder;
}

// Writes the input as a file of the folder and returns its path.
inline std::string FuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = FuzzFolder() + "/" + name;
  WriteFileAtomic(path, data, static_cast<int64_t>(size));
  return path;
}

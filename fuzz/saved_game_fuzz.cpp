// Saved games of any content: loaded as a level of the list and 0..99 lives, and a game
// saved loads back as it was saved.
#include <cstdint>
#include <string>

#include "content/settings.h"
#include "fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t levels = size > 0 ? data[0] : 0;
  const std::string path = FuzzFile("vorlin.ini", data, size);
  int32_t level = -1, lives = -1;
  LoadGame(path, levels, level, lives);
  if (lives < 0 || lives > 99 || level < 0 || level > std::max(levels - 1, 0)) __builtin_trap();
  if (levels > 0 && SaveGame(path, level, lives)) {
    int32_t level2 = -1, lives2 = -1;
    LoadGame(path, levels, level2, lives2);
    if (level2 != level || lives2 != lives) __builtin_trap();
  }
  return 0;
}

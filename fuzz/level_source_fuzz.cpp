// Level text sources of any content: refused with a message or read, and what is read
// turns into a level file and back into the same text without loss.
#include <cstdint>
#include <string>

#include "content/level_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LevelFile level;
  std::string error;
  if (!ParseLevelSource(std::string(reinterpret_cast<const char*>(data), size), level, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  const std::string text = LevelSourceText(level);
  LevelFile again;
  if (!ParseLevelSource(text, again, error)) __builtin_trap();
  if (SerializeLevelFile(again) != SerializeLevelFile(level)) __builtin_trap();
  return 0;
}

// Settings files of any content: every key takes a value the game can use, and what is
// written back reads the same.
#include <cstdint>
#include <string>

#include "content/settings.h"
#include "fuzz/fuzz_folder.h"

namespace {
bool Same(const Settings& a, const Settings& b) {
  return a.Top == b.Top && a.Left == b.Left && a.Width == b.Width && a.Height == b.Height &&
         a.Resolution == b.Resolution && a.Fullscreen == b.Fullscreen &&
         a.MouseMode == b.MouseMode && a.Music == b.Music && a.Texture == b.Texture &&
         a.NickName == b.NickName;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Settings s = ReadSettingsFile(FuzzFile("vorlin.ini", data, size));
  if (s.Width < 1 || s.Width > MaxClientSide || s.Height < 1 || s.Height > MaxClientSide)
    __builtin_trap();
  const std::string copy = FuzzFolder() + "/copy.ini";
  if (!WriteSettingsFile(copy, s)) __builtin_trap();
  if (!Same(ReadSettingsFile(copy), s)) __builtin_trap();
  return 0;
}

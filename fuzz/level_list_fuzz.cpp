// Level folders holding files of any names (one name a line of the input): listed in
// character order, only the ".lev" files, or the game's message when there is none.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "content/settings.h"
#include "fuzz/fuzz_folder.h"
#include "host/headless/headless_host.h"
#include "media/content_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost host;
  const std::filesystem::path folder = std::filesystem::path(FuzzFolder()) / "LEVEL";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  std::istringstream names(std::string(reinterpret_cast<const char*>(data), size));
  std::string name;
  for (int files = 0; std::getline(names, name) && files < 64; ++files) {
    if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos)
      continue;
    FuzzFile("LEVEL/" + name, nullptr, 0);
  }
  SetContentRoot(FuzzFolder());
  try {
    ListLevels();
  } catch (const HostFatalError&) {
    if (!LevelList.Names.empty()) __builtin_trap();
    return 0;
  }
  if (!std::is_sorted(LevelList.Names.begin(), LevelList.Names.end())) __builtin_trap();
  for (const std::string& n : LevelList.Names)
    if (n.rfind("LEVEL\\", 0) != 0 || n.size() < 10) __builtin_trap();
  return 0;
}

// Behaviour scripts of any content: read without failing and within bounded time.
#include <cstdint>
#include <string>

#include "content/profile.h"
#include "content/scripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProfileFile file;
  file.Parse(std::string(reinterpret_cast<const char*>(data), size));
  ReadScripts(file, Level);
  return 0;
}

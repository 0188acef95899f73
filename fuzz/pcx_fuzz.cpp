// PCX files of any content: decoded within their bytes.
#include <cstdint>
#include <vector>

#include "engine/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const PcxImage image = DecodePcx(file);
  if (static_cast<int64_t>(image.Pixels.size()) != int64_t{image.Width} * image.Height)
    __builtin_trap();
  PcxXmax(file);
  return 0;
}

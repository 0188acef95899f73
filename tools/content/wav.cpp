// The WAV writer.
#include "tools/content/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void Put(Bytes& out, uint32_t v, int bytes) {
  // Writes the low byte first, which is little-endian.
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Tag(Bytes& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

} // namespace

Bytes EncodeWav(const std::vector<float>& samples, int rate, int bits, int channels) {
  Bytes data;
  for (float s : samples) {
    float v = std::clamp(s, -1.0f, 1.0f);
    // 8-bit samples are unsigned around 128, so -1 gives 1 and 1 gives 255. 16-bit samples round v
    // * 32767 and pass it through the casts as two's complement.
    if (bits == 8)
      data.push_back(uint8_t(std::lround(128 + v * 127)));
    else
      Put(data, uint32_t(uint16_t(int16_t(std::lround(v * 32767)))), 2);
  }
  // The data is padded to an even length, and the pad byte is also counted in the data size
  // written below.
  if (data.size() & 1) data.push_back(bits == 8 ? 128 : 0);
  Bytes out;
  out.reserve(44 + data.size());
  Tag(out, "RIFF");
  // The RIFF size counts "WAVE" (4), the fmt chunk's header and body (8 + 16), the data header (8)
  // and the data.
  Put(out, uint32_t(4 + 8 + 16 + 8 + data.size()), 4);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Put(out, 16, 4);
  Put(out, 1, 2); // PCM
  Put(out, uint32_t(channels), 2);
  Put(out, uint32_t(rate), 4);
  Put(out, uint32_t(rate * channels * bits / 8), 4);
  Put(out, uint32_t(channels * bits / 8), 2);
  Put(out, uint32_t(bits), 2);
  Tag(out, "data");
  Put(out, uint32_t(data.size()), 4);
  for (uint8_t b : data) out.push_back(b);
  return out;
}

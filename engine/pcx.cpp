// PCX decoding.
#include "engine/pcx.h"

#include "media/files.h"

namespace {

// Reads a little-endian 16-bit word at the given offset. It gives 0 when the file ends before the
// word does.
int32_t Word(const std::vector<uint8_t>& file, size_t at) {
  if (file.size() < at + 2) return 0;
  return file[at] | (file[at + 1] << 8);
}

} // namespace

int32_t PcxXmax(const std::vector<uint8_t>& file) {
  return Word(file, 8);
}

PcxImage DecodePcx(const std::vector<uint8_t>& file) {
  PcxImage image;
  // The words at 8 and 10 are taken as the last column and the last row. A file too short for the
  // header therefore decodes as 1 x 1.
  const int64_t width = Word(file, 8) + 1;
  const int64_t height = Word(file, 10) + 1;
  // An oversized image comes back with a width of 0 and no pixels.
  if (width * height > MaxPcxPixels) return image;
  image.Width = static_cast<int32_t>(width);
  image.Height = static_cast<int32_t>(height);
  const size_t count = static_cast<size_t>(width * height);
  image.Pixels.assign(count, 0);

  size_t out = 0;
  // Data starts at 128. A byte from 0xC0 up gives a run length in its low six bits, and the next
  // byte is the value repeated; for example, C3 07 writes three 7s.
  for (size_t in = 128; in < file.size() && out < count;) {
    const uint8_t byte = file[in++];
    if (byte < 0xC0) {
      image.Pixels[out++] = byte;
      continue;
    }
    // A run byte at the very end of the file is dropped.
    if (in >= file.size()) break;
    const uint8_t value = file[in++];
    for (int run = byte - 0xC0; run > 0 && out < count; --run) image.Pixels[out++] = value;
  }

  // The palette is the file's last 768 bytes, stored there as RGB triples and rearranged here into
  // three planes.
  if (file.size() >= 768) {
    const uint8_t* tail = file.data() + file.size() - 768;
    for (int colour = 0; colour < 256; ++colour)
      for (int channel = 0; channel < 3; ++channel)
        image.Palette[channel * 256 + colour] = tail[colour * 3 + channel];
  }
  return image;
}


// PCX images as the engine reads them: two header fields, run-length pixels, and the
// palette from the last 768 bytes of the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PcxImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Pixels;        // Width * Height indices, top row first
  std::array<uint8_t, 768> Palette{}; // in planes: 256 red, 256 green, 256 blue
};

// Largest image the decoder allocates; a header that promises more gives an empty image.
constexpr int64_t MaxPcxPixels = int64_t{1} << 26;

// Decodes a whole PCX file held in memory. Width = Xmax + 1 and height = Ymax + 1 from
// bytes 8 and 10; pixels from byte 128 in run-length code until width * height are made
// or the data ends (the rest stays 0); the palette is the file's last 768 bytes (all 0
// when the file is shorter). Never reads outside the data.
PcxImage DecodePcx(const std::vector<uint8_t>& file);

// The Xmax field of a PCX header (0 when the data is too short to hold it).
int32_t PcxXmax(const std::vector<uint8_t>& file);


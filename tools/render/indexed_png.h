// PNG files of frames: 8-bit indexed ones whose palette is the frame's, so every pixel's
// colour index can be read back, and RGB ones for the true-colour back-ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct IndexedImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Pixels;        // Width * Height indices, top row first
  std::array<uint8_t, 768> Palette{}; // in planes: 256 red, 256 green, 256 blue
};

// Writes a colour-type-3 PNG with a 256-entry palette; false on failure.
bool WriteIndexedPng(const std::string& path, const IndexedImage& image);
// Reads an 8-bit colour-type-3 PNG (as written above, any filter); false for anything else.
bool ReadIndexedPng(const std::string& path, IndexedImage& image);

struct RgbImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Pixels; // Width * Height * 3 bytes, top row first
};

// Writes an 8-bit RGB PNG; false on failure.
bool WriteRgbPng(const std::string& path, const RgbImage& image);
// Reads any PNG as RGB; false when it cannot be read.
bool ReadRgbPng(const std::string& path, RgbImage& image);

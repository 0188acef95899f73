// Paletted images and RGB colours shared by the content generators.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
};

using Palette = std::array<Rgb, 256>;

// Width x height palette indices, row-major, top row first.
struct Image {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;

  Image() = default;
  Image(int w, int h, uint8_t fill = 0) : Width(w), Height(h), Pixels(size_t(w) * h, fill) {}
  uint8_t& At(int x, int y) { return Pixels[size_t(y) * Width + x]; }
  uint8_t At(int x, int y) const { return Pixels[size_t(y) * Width + x]; }
  // Wraps coordinates, for tiling textures.
  uint8_t& Wrap(int x, int y) {
    return At(((x % Width) + Width) % Width, ((y % Height) + Height) % Height);
  }
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < Width && y < Height) At(x, y) = c;
  }
  void Fill(int x0, int y0, int w, int h, uint8_t c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) Set(x, y, c);
  }
};

using Bytes = std::vector<uint8_t>;

// The headless surface.
#include "host/headless/headless_surface.h"

#include <cstddef>
#include <cstring>

void HeadlessSurface::PresentIndexed(const IndexedFrame& frame) {
  // Negative sizes become 0. Pixels is refilled with zeros first, so a frame with null pixels
  // keeps its size but reads 0 everywhere.
  Width = frame.Width > 0 ? frame.Width : 0;
  Height = frame.Height > 0 ? frame.Height : 0;
  Pixels.assign(static_cast<size_t>(Width) * Height, 0);
  // Each row copies Width bytes from rows Pitch bytes apart, which drops any padding. With Width
  // 320 and Pitch 384, bytes 0 to 319 of each 384-byte row are kept.
  for (int32_t row = 0; row < Height && frame.Pixels; ++row)
    std::memcpy(&Pixels[static_cast<size_t>(row) * Width],
                frame.Pixels + static_cast<ptrdiff_t>(row) * frame.Pitch, Width);
  // Without a palette, the previous frame's palette stays.
  if (frame.Palette) std::memcpy(Palette.data(), frame.Palette, Palette.size());
  Stretch = frame.Stretch;
  X = frame.X, Y = frame.Y, W = frame.W, H = frame.H;
  ++Presents;
}

void HeadlessSurface::SetPalette(const uint8_t* palette) {
  std::memcpy(WindowPalette.data(), palette, WindowPalette.size());
  ++PaletteSets;
}

uint8_t HeadlessSurface::Index(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
  return Pixels[static_cast<size_t>(y) * Width + x];
}

void HeadlessSurface::PresentRgb(const RgbFrame& frame) {
  // A null picture gives a 0 by 0 image, but the rectangle and the present count are still
  // updated.
  RgbWidth = frame.Pixels && frame.Width > 0 ? frame.Width : 0;
  RgbHeight = frame.Pixels && frame.Height > 0 ? frame.Height : 0;
  Rgb.assign(static_cast<size_t>(RgbWidth) * RgbHeight * 3, 0);
  for (int32_t row = 0; row < RgbHeight; ++row)
    std::memcpy(&Rgb[static_cast<size_t>(row) * RgbWidth * 3],
                frame.Pixels + static_cast<ptrdiff_t>(row) * frame.Pitch,
                static_cast<size_t>(RgbWidth) * 3);
  RgbX = frame.X, RgbY = frame.Y, RgbW = frame.W, RgbH = frame.H;
  ++RgbPresents;
}

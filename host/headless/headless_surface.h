// The headless surface: keeps the last presented frame (top row first) for tests and tools.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "media/surface.h"

class HeadlessSurface : public Surface {
public:
  void PresentIndexed(const IndexedFrame& frame) override;
  void PresentRgb(const RgbFrame& frame) override;
  void SetPalette(const uint8_t* palette) override;
  void SetFullScreen(bool on, int32_t, int32_t) override { FullScreen = on; }

  // The colour index at (x, y) of the last frame, top-left origin; 0 outside it.
  uint8_t Index(int32_t x, int32_t y) const;

  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;        // Width * Height indices, top row first
  std::array<uint8_t, 768> Palette{}; // the frame's palette, in planes
  std::array<uint8_t, 768> WindowPalette{};
  bool Stretch = false;
  int32_t X = 0, Y = 0, W = 0, H = 0;
  int Presents = 0;
  // The last RGB picture (Width * Height * 3 bytes) and the rectangle it was to fill.
  std::vector<uint8_t> Rgb;
  int32_t RgbWidth = 0, RgbHeight = 0;
  int32_t RgbX = 0, RgbY = 0, RgbW = 0, RgbH = 0;
  int RgbPresents = 0;
  int PaletteSets = 0;
  bool FullScreen = false;
};

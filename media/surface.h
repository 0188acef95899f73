// The surface seam: where a renderer back-end presents its frames. The host supplies one
// per view (a window, a widget, or an offscreen buffer in tests); the engine never talks
// to a window itself.
#pragma once

#include <cstdint>

// An 8-bit frame with its palette, as the software back-end presents it.
struct IndexedFrame {
  const uint8_t* Pixels = nullptr; // the top screen row
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Pitch = 0;                  // bytes from one screen row to the next; negative: bottom-up
  const uint8_t* Palette = nullptr;   // 768 bytes in planes: 256 red, 256 green, 256 blue
  bool Stretch = false;               // scale to the target rectangle when its size differs
  int32_t X = 0, Y = 0, W = 0, H = 0; // target rectangle in the client area
};

class Surface {
public:
  virtual ~Surface() = default;

  // Shows an 8-bit frame. The pixels and palette are only valid during the call.
  virtual void PresentIndexed(const IndexedFrame& frame) = 0;
  // The palette the window shows indexed frames with (same layout as IndexedFrame).
  virtual void SetPalette(const uint8_t* palette) { (void)palette; }
  // Full screen at the given size, or back to the desktop mode.
  virtual void SetFullScreen(bool on, int32_t width, int32_t height) {
    (void)on, (void)width, (void)height;
  }
  // The OpenGL back-ends will add making their context current and swapping here.
};

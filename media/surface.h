// The surface seam: where a renderer back-end presents its frames. The host supplies one
// per view (a window, a widget, or an offscreen buffer in tests); the engine never talks
// to a window itself.
#pragma once

#include <cstdint>

#include "media/presentation.h"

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

// What a back-end draws through: 8-bit frames it presents, or an OpenGL context it draws in.
enum class SurfaceKind { Indexed, Gl };

// The OpenGL context a GL surface asks for. Version 1.1 without a profile is whatever
// compatibility context the platform gives; Core asks for the core profile of that version.
struct GlContextRequest {
  int32_t Major = 1;
  int32_t Minor = 1;
  bool Core = false;
};

struct SurfaceRequest {
  SurfaceKind Kind = SurfaceKind::Indexed;
  GlContextRequest Gl;
};

// An RGB picture, three bytes a pixel, as videos give them.
struct RgbFrame {
  const uint8_t* Pixels = nullptr; // the top row
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Pitch = 0;                  // bytes from one row to the next
  int32_t X = 0, Y = 0, W = 0, H = 0; // the rectangle of the client area it fills
};

class Surface {
public:
  virtual ~Surface() = default;

  // Shows an 8-bit frame. The pixels and palette are only valid during the call.
  virtual void PresentIndexed(const IndexedFrame& frame) { (void)frame; }
  // Shows an RGB picture scaled into its rectangle; the rest of the client area is black.
  // The pixels are only valid during the call.
  virtual void PresentRgb(const RgbFrame& frame) { (void)frame; }
  // The palette the window shows indexed frames with (same layout as IndexedFrame).
  virtual void SetPalette(const uint8_t* palette) { (void)palette; }
  // Full screen, or back to a window. The display mode changes to width x height only when
  // the presentation asks for it; otherwise the window covers the desktop as it is.
  virtual void SetFullScreen(bool on, int32_t width, int32_t height) {
    (void)on, (void)width, (void)height;
  }
  // Full screen as the window stretched over the whole desktop, the display mode left as it
  // is; or back to a window.
  virtual void SetDesktopFullScreen(bool on) { (void)on; }

  // How the window shows the client area the game draws into: the rectangles of the
  // Present calls are in that area, scaled into the window.
  virtual void SetPresentation(const Presentation& p) { Presenting = p; }
  const Presentation& CurrentPresentation() const { return Presenting; }
  // Whether presenting waits for the display's refresh.
  virtual bool VSyncOn() const { return false; }

  // --- GL surfaces ---

  // Makes the surface's context current on this thread; false when it has none or the
  // platform refuses.
  virtual bool MakeCurrent() { return false; }
  // Surfaces giving the same key (not null) draw in one context or in contexts that share
  // their objects, so one device can draw for all of them (the editor's two views).
  virtual const void* GlShareGroup() const { return nullptr; }
  // Leaves no context current (the back-end stops drawing here).
  virtual void ReleaseCurrent() {}
  // The size in pixels of what the context draws into: the client area or the buffer.
  virtual void DrawableSize(int32_t& width, int32_t& height) { width = height = 0; }
  // Ends a GL frame whose picture fills the rectangle (x, y, width, height) of the
  // drawable, top-left origin: swaps the buffers (or keeps the pixels offscreen).
  virtual void PresentGl(int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x, (void)y, (void)width, (void)height;
  }

protected:
  Presentation Presenting;
};

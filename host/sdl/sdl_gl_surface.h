// GL surfaces on SDL: a window's OpenGL context, and an offscreen one for tests and tools.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/surface.h"

struct GlCalls; // the calls a surface makes itself, looked up in its context

// A window ready for an OpenGL context of the request: RGBA, double-buffered, 32-bit colour
// and depth asked for first, then less until the platform has a matching format. flags
// are SDL window flags besides SDL_WINDOW_OPENGL. Throws std::runtime_error when the
// platform has no OpenGL window at all.
SDL_Window* CreateGlWindow(const std::string& title, int x, int y, int width, int height,
                           Uint32 flags, const GlContextRequest& request);

// Whether an OpenGL renderer (its GL_RENDERER text) is one of Mesa's rasterisers that run
// on the processor rather than on graphics hardware.
bool RendererRunsOnTheProcessor(const std::string& renderer);
// The same for the context current on this thread; false without one.
bool CurrentGlRunsOnTheProcessor();
// Whether the context a window of the request gets runs on the processor, tried in a hidden
// window. False when no context can be made here at all: opening the window says why.
bool GlRunsOnTheProcessor(const GlContextRequest& request);

// The OpenGL context of a window, made current at once. Throws std::runtime_error when
// the platform gives no context of the version asked for.
class SdlGlSurface : public Surface {
public:
  SdlGlSurface(SDL_Window* window, const GlContextRequest& request);
  ~SdlGlSurface() override;
  SdlGlSurface(const SdlGlSurface&) = delete;
  SdlGlSurface& operator=(const SdlGlSurface&) = delete;

  // Shows an 8-bit frame on its own (the loading card before the engine draws): the
  // window black round it, the frame through its palette. Nothing where the context has
  // no framebuffer objects.
  void PresentIndexed(const IndexedFrame& frame) override;
  // A video's picture, scaled smoothly into its rectangle.
  void PresentRgb(const RgbFrame& frame) override;
  void SetFullScreen(bool on, int32_t width, int32_t height) override;
  void SetDesktopFullScreen(bool on) override;
  // Scaled, the back-end draws into a framebuffer of the client area's size, which each
  // presented frame is fitted from into the window.
  void SetPresentation(const Presentation& p) override;
  bool VSyncOn() const override { return VSync; }
  bool MakeCurrent() override;
  void ReleaseCurrent() override;
  void DrawableSize(int32_t& width, int32_t& height) override;
  void PresentGl(int32_t x, int32_t y, int32_t width, int32_t height) override;

private:
  // Copies width x height RGBA pixels (top row first) into the rectangle (x, y, w, h) of
  // the client area, the rest black, and swaps; the back-end's GL state is left as found.
  void ShowRgba(const uint8_t* rgba, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w,
                int32_t h, bool smooth);
  bool MakeViewBuffers(int32_t width, int32_t height);

  SDL_Window* Win;
  SDL_GLContext Context = nullptr;
  GlCalls* Fn = nullptr;
  uint32_t FrameTexture = 0, FrameBuffer = 0;
  std::vector<uint8_t> Rgba;
  bool VSync = false;
  bool Scaled = false;
  uint32_t ViewFramebuffer = 0, ViewColour = 0, ViewDepth = 0;
  int32_t ViewWidth = 0, ViewHeight = 0;
};

// An OpenGL context drawing into a framebuffer of its own, without a visible window (a
// hidden one under X, or SDL's offscreen driver where there is no display). Each
// presented frame is read back as RGB. Throws std::runtime_error when no context or
// framebuffer can be made.
class SdlOffscreenSurface : public Surface {
public:
  SdlOffscreenSurface(int32_t width, int32_t height,
                      const GlContextRequest& request = GlContextRequest{});
  ~SdlOffscreenSurface() override;
  SdlOffscreenSurface(const SdlOffscreenSurface&) = delete;
  SdlOffscreenSurface& operator=(const SdlOffscreenSurface&) = delete;

  // Makes the framebuffer width x height (its contents are lost).
  void Resize(int32_t width, int32_t height);

  void SetFullScreen(bool on, int32_t, int32_t) override { FullScreen = on; }
  void SetDesktopFullScreen(bool on) override { FullScreen = on; }
  bool MakeCurrent() override;
  void ReleaseCurrent() override;
  void DrawableSize(int32_t& width, int32_t& height) override;
  void PresentGl(int32_t x, int32_t y, int32_t width, int32_t height) override;
  // A video's picture drawn smoothly into its rectangle of the buffer, and the whole
  // buffer kept as the last frame.
  void PresentRgb(const RgbFrame& frame) override;

  // Whether each presented frame is read back; otherwise presenting only waits until the
  // frame is drawn (for measuring).
  bool KeepFrames = true;
  // The last presented rectangle, top row first, 3 bytes a pixel.
  std::vector<uint8_t> Rgb;
  int32_t Width = 0, Height = 0;
  int Presents = 0;
  bool FullScreen = false;
  // The OpenGL version string of the context.
  std::string Version;

private:
  void MakeBuffers(int32_t width, int32_t height);
  // Frees the buffers, the context and the window, and SDL's video part (once).
  void Release();

  SDL_Window* Win = nullptr;
  SDL_GLContext Context = nullptr;
  GlCalls* Fn = nullptr;
  uint32_t Framebuffer = 0, ColourBuffer = 0, DepthBuffer = 0;
  int32_t BufferWidth = 0, BufferHeight = 0;
  uint32_t PictureTexture = 0, PictureFramebuffer = 0;
  std::vector<uint8_t> Rgba;
};

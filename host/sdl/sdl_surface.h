// A window's surface on SDL: 8-bit frames converted through their palette and shown.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "media/surface.h"

class SdlSurface : public Surface {
public:
  // Draws into the window; throws std::runtime_error when no renderer can be made.
  explicit SdlSurface(SDL_Window* window);
  ~SdlSurface() override;
  SdlSurface(const SdlSurface&) = delete;
  SdlSurface& operator=(const SdlSurface&) = delete;

  void PresentIndexed(const IndexedFrame& frame) override;
  void PresentRgb(const RgbFrame& frame) override;
  void SetPalette(const uint8_t* palette) override;
  void SetFullScreen(bool on, int32_t width, int32_t height) override;
  void SetPresentation(const Presentation& p) override;
  bool VSyncOn() const override { return VSync; }

  SDL_Renderer* Renderer() const { return Render; }

private:
  // Copies the texture into the rectangle of the client area, black around it.
  void Show(SDL_Texture* texture, SDL_Rect target);

  SDL_Window* Win;
  SDL_Renderer* Render = nullptr;
  SDL_Texture* Frame = nullptr;
  int32_t FrameWidth = 0, FrameHeight = 0;
  SDL_Texture* Picture = nullptr; // video pictures
  int32_t PictureWidth = 0, PictureHeight = 0;
  std::vector<uint32_t> Pixels;
  bool VSync = false;
};

// Full screen for a window at width x height (the nearest display mode), or back to the
// desktop; records the outcome in DisplayFullScreen.
void SetWindowFullScreen(SDL_Window* window, bool on, int32_t width, int32_t height);
// The window over the whole desktop without a mode change, or back; records the outcome in
// DisplayFullScreen.
void SetWindowDesktopFullScreen(SDL_Window* window, bool on);

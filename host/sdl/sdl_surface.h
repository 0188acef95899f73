// A window's surface on SDL: 8-bit frames converted through their palette and shown.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "media/surface.h"

// How frames reach the window: through SDL's renderer (a texture the display scales), or
// scaled here into the window's own pixels, which beats a renderer that runs on the CPU.
enum class SdlPresenter { Auto, Renderer, WindowPixels };

class SdlSurface : public Surface {
public:
  // Draws into the window; Auto takes the renderer when the display scales in hardware.
  // Throws std::runtime_error when the window can be drawn into neither way.
  explicit SdlSurface(SDL_Window* window, SdlPresenter presenter = SdlPresenter::Auto);
  ~SdlSurface() override;
  SdlSurface(const SdlSurface&) = delete;
  SdlSurface& operator=(const SdlSurface&) = delete;

  void PresentIndexed(const IndexedFrame& frame) override;
  void PresentRgb(const RgbFrame& frame) override;
  void SetPalette(const uint8_t* palette) override;
  void SetFullScreen(bool on, int32_t width, int32_t height) override;
  void SetPresentation(const Presentation& p) override;
  bool VSyncOn() const override { return VSync; }

  SdlPresenter Presenter() const {
    return Render ? SdlPresenter::Renderer : SdlPresenter::WindowPixels;
  }
  // What the window shows, as 0xAARRGGBB rows of `width`; false when it cannot be read.
  bool ReadPixels(uint32_t* out, int width, int height) const;

private:
  // Copies the texture into the rectangle of the client area, black around it.
  void Show(SDL_Texture* texture, SDL_Rect target);
  // The window's pixels when they can be drawn here (four bytes a pixel), else null.
  SDL_Surface* WindowPixels();
  // Where a rectangle of the client area lands in the window's pixels.
  SDL_Rect Target(SDL_Surface* pixels, SDL_Rect inClientArea) const;
  // Black round the target rectangle; pixels locked.
  static void FillBars(SDL_Surface* pixels, const SDL_Rect& target);
  static int OnWindowEvent(void* self, SDL_Event* e);
  // The window's-pixels way of PresentIndexed.
  void ShowIndexedInWindow(const IndexedFrame& f);
  bool AlreadyShown(const IndexedFrame& f, const SDL_Rect& target, int width, int height);
  void ScaleSmoothly(const RgbFrame& f, SDL_Surface* pixels, const SDL_Rect& target);

  SDL_Window* Win;
  SDL_Renderer* Render = nullptr;
  SDL_Texture* Frame = nullptr;
  int32_t FrameWidth = 0, FrameHeight = 0;
  SDL_Texture* Picture = nullptr; // video pictures
  int32_t PictureWidth = 0, PictureHeight = 0;
  std::vector<uint32_t> Pixels;
  std::vector<int32_t> Columns; // the frame column of each window column
  bool VSync = false;
  // The last indexed frame shown in the window's pixels, so that a picture that did not
  // change is not sent again: a waiting screen then costs next to nothing.
  std::vector<uint8_t> Shown;
  SDL_Rect ShownTarget{};
  int ShownW = 0, ShownH = 0;
  bool Stale = true; // the window was uncovered or resized: everything is sent again
};

// Full screen for a window at width x height (the nearest display mode), or back to the
// desktop; records the outcome in DisplayFullScreen.
void SetWindowFullScreen(SDL_Window* window, bool on, int32_t width, int32_t height);
// The window over the whole desktop without a mode change, or back; records the outcome in
// DisplayFullScreen.
void SetWindowDesktopFullScreen(SDL_Window* window, bool on);

// Presentation of 8-bit frames: indices through the palette into a streaming texture.
#include "host/sdl/sdl_surface.h"

#include <stdexcept>
#include <string>

#include "media/input.h"

SdlSurface::SdlSurface(SDL_Window* window) : Win(window) {
  Render = SDL_CreateRenderer(Win, -1, SDL_RENDERER_ACCELERATED);
  if (!Render) Render = SDL_CreateRenderer(Win, -1, SDL_RENDERER_SOFTWARE);
  if (!Render) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  // The low resolutions are meant to look blocky, never blurred.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SetPresentation(Presenting);
}

SdlSurface::~SdlSurface() {
  if (Picture) SDL_DestroyTexture(Picture);
  if (Frame) SDL_DestroyTexture(Frame);
  if (Render) SDL_DestroyRenderer(Render);
}

void SdlSurface::PresentIndexed(const IndexedFrame& f) {
  if (!f.Pixels || !f.Palette || f.Width <= 0 || f.Height <= 0) return;
  if (!Frame || FrameWidth != f.Width || FrameHeight != f.Height) {
    if (Frame) SDL_DestroyTexture(Frame);
    Frame = SDL_CreateTexture(Render, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              f.Width, f.Height);
    if (!Frame) return;
    FrameWidth = f.Width;
    FrameHeight = f.Height;
    // The software build's pixels stay pixels at any scale.
    SDL_SetTextureScaleMode(Frame, SDL_ScaleModeNearest);
  }
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = 0xFF000000u | (uint32_t{f.Palette[i]} << 16) |
                 (uint32_t{f.Palette[256 + i]} << 8) | f.Palette[512 + i];
  Pixels.resize(static_cast<size_t>(f.Width) * f.Height);
  for (int32_t y = 0; y < f.Height; ++y) {
    const uint8_t* row = f.Pixels + static_cast<std::ptrdiff_t>(y) * f.Pitch;
    uint32_t* out = &Pixels[static_cast<size_t>(y) * f.Width];
    for (int32_t x = 0; x < f.Width; ++x) out[x] = colours[row[x]];
  }
  SDL_UpdateTexture(Frame, nullptr, Pixels.data(), f.Width * 4);

  SDL_Rect target{f.X, f.Y, f.Width, f.Height};
  if (f.Stretch && f.W > 0 && f.H > 0) target = SDL_Rect{f.X, f.Y, f.W, f.H};
  Show(Frame, target);
}

void SdlSurface::PresentRgb(const RgbFrame& f) {
  if (!f.Pixels || f.Width <= 0 || f.Height <= 0 || f.W <= 0 || f.H <= 0) return;
  if (!Picture || PictureWidth != f.Width || PictureHeight != f.Height) {
    if (Picture) SDL_DestroyTexture(Picture);
    Picture = SDL_CreateTexture(Render, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, f.Width,
                                f.Height);
    if (!Picture) return;
    PictureWidth = f.Width;
    PictureHeight = f.Height;
    // Video pictures are photographs, not pixel art: scaled smoothly.
    SDL_SetTextureScaleMode(Picture, SDL_ScaleModeLinear);
  }
  SDL_UpdateTexture(Picture, nullptr, f.Pixels, f.Pitch);
  Show(Picture, SDL_Rect{f.X, f.Y, f.W, f.H});
}

void SdlSurface::Show(SDL_Texture* texture, SDL_Rect target) {
  SDL_SetRenderDrawColor(Render, 0, 0, 0, 255);
  SDL_RenderClear(Render);
  // The rectangle is in the game's client area, which the window shows scaled to fit.
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(Render, &outW, &outH) == 0) {
    const ViewRect r =
        MapToDrawable({target.x, target.y, target.w, target.h}, Presenting, outW, outH);
    target = SDL_Rect{r.X, r.Y, r.W, r.H};
  }
  SDL_RenderCopy(Render, texture, nullptr, &target);
  SDL_RenderPresent(Render);
}

void SdlSurface::SetPresentation(const Presentation& p) {
  Presenting = p;
  VSync = SDL_RenderSetVSync(Render, p.VSync ? 1 : 0) == 0 && p.VSync;
}

void SdlSurface::SetPalette(const uint8_t*) {
  // Frames carry their palette; a true-colour window has none of its own.
}

void SdlSurface::SetFullScreen(bool on, int32_t width, int32_t height) {
  if (Presenting.ChangeDisplayMode || !on)
    SetWindowFullScreen(Win, on, width, height);
  else
    SetWindowDesktopFullScreen(Win, true);
}

void SetWindowFullScreen(SDL_Window* window, bool on, int32_t width, int32_t height) {
  if (on) {
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, width, height, 0, nullptr}, mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &mode))
      SDL_SetWindowDisplayMode(window, &mode);
    // The window keeps its own size for when full screen ends; the frame is scaled into the
    // display's mode.
    DisplayFullScreen = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
  } else {
    SDL_SetWindowFullscreen(window, 0);
    DisplayFullScreen = false;
  }
}

void SetWindowDesktopFullScreen(SDL_Window* window, bool on) {
  const Uint32 flags = on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  DisplayFullScreen = SDL_SetWindowFullscreen(window, flags) == 0 && on;
}

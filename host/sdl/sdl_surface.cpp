// Presentation of 8-bit frames: indices through the palette into a streaming texture.
#include "host/sdl/sdl_surface.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/sdl/sdl_gl_surface.h"
#include "media/input.h"

namespace {

// Where OpenGL runs on the processor (no graphics driver, a virtual display), scaling a
// frame through it costs several times what the copy below does.
bool RendersOnTheCpu(SDL_Renderer* render) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(render, &info) != 0) return true;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  return std::strncmp(info.name, "opengl", 6) == 0 && CurrentGlRunsOnTheProcessor();
}

} // namespace

SdlSurface::SdlSurface(SDL_Window* window, SdlPresenter presenter) : Win(window) {
  if (presenter != SdlPresenter::WindowPixels) {
    Render = SDL_CreateRenderer(Win, -1, SDL_RENDERER_ACCELERATED);
    if (!Render && presenter == SdlPresenter::Renderer)
      Render = SDL_CreateRenderer(Win, -1, SDL_RENDERER_SOFTWARE);
    if (Render && presenter == SdlPresenter::Auto && RendersOnTheCpu(Render)) {
      SDL_DestroyRenderer(Render);
      Render = nullptr;
    }
  }
  if (!Render) {
    // The window's own pixels, shown by the window system (shared memory under X), not
    // through a texture of a renderer again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!WindowPixels()) {
      if (presenter == SdlPresenter::WindowPixels)
        throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
      Render = SDL_CreateRenderer(Win, -1, SDL_RENDERER_SOFTWARE);
      if (!Render) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
    }
  }
  // The low resolutions are meant to look blocky, never blurred.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_AddEventWatch(OnWindowEvent, this);
  SetPresentation(Presenting);
}

SdlSurface::~SdlSurface() {
  SDL_DelEventWatch(OnWindowEvent, this);
  if (Picture) SDL_DestroyTexture(Picture);
  if (Frame) SDL_DestroyTexture(Frame);
  if (Render) SDL_DestroyRenderer(Render);
}

int SdlSurface::OnWindowEvent(void* self, SDL_Event* e) {
  auto* s = static_cast<SdlSurface*>(self);
  if (e->type == SDL_WINDOWEVENT && e->window.windowID == SDL_GetWindowID(s->Win)) s->Stale = true;
  return 0;
}

SDL_Surface* SdlSurface::WindowPixels() {
  SDL_Surface* pixels = SDL_GetWindowSurface(Win);
  return pixels && pixels->format->BytesPerPixel == 4 ? pixels : nullptr;
}

SDL_Rect SdlSurface::Target(SDL_Surface* pixels, SDL_Rect r) const {
  const ViewRect t = MapToDrawable({r.x, r.y, r.w, r.h}, Presenting, pixels->w, pixels->h);
  return SDL_Rect{t.X, t.Y, t.W, t.H};
}

void SdlSurface::FillBars(SDL_Surface* pixels, const SDL_Rect& t) {
  const int w = pixels->w, h = pixels->h;
  const int top = std::clamp(t.y, 0, h), bottom = std::clamp(t.y + t.h, 0, h);
  const int left = std::clamp(t.x, 0, w), right = std::clamp(t.x + t.w, 0, w);
  const SDL_Rect bars[] = {{0, 0, w, top},
                           {0, bottom, w, h - bottom},
                           {0, top, left, bottom - top},
                           {right, top, w - right, bottom - top}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(pixels, &bar, SDL_MapRGB(pixels->format, 0, 0, 0));
}

// Whether this frame, shown at t in a window of w x h, is what the window shows already;
// otherwise it is kept as what the window is about to show.
bool SdlSurface::AlreadyShown(const IndexedFrame& f, const SDL_Rect& t, int w, int h) {
  const size_t rowBytes = static_cast<size_t>(f.Width), palette = rowBytes * f.Height;
  const auto row = [&](int32_t y) { return f.Pixels + static_cast<std::ptrdiff_t>(y) * f.Pitch; };
  bool same = !Stale && Shown.size() == palette + 768 && ShownW == w && ShownH == h &&
              ShownTarget.x == t.x && ShownTarget.y == t.y && ShownTarget.w == t.w &&
              ShownTarget.h == t.h && std::memcmp(&Shown[palette], f.Palette, 768) == 0;
  for (int32_t y = 0; same && y < f.Height; ++y)
    same = std::memcmp(&Shown[rowBytes * y], row(y), rowBytes) == 0;
  if (same) return true;
  Shown.resize(palette + 768);
  for (int32_t y = 0; y < f.Height; ++y) std::memcpy(&Shown[rowBytes * y], row(y), rowBytes);
  std::memcpy(&Shown[palette], f.Palette, 768);
  ShownTarget = t;
  ShownW = w, ShownH = h;
  Stale = false;
  return false;
}

void SdlSurface::ShowIndexedInWindow(const IndexedFrame& f) {
  SDL_Surface* pixels = WindowPixels();
  if (!pixels) return;
  SDL_Rect t{f.X, f.Y, f.Width, f.Height};
  if (f.Stretch && f.W > 0 && f.H > 0) t = SDL_Rect{f.X, f.Y, f.W, f.H};
  t = Target(pixels, t);
  if (t.w <= 0 || t.h <= 0 || AlreadyShown(f, t, pixels->w, pixels->h)) return;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = SDL_MapRGB(pixels->format, f.Palette[i], f.Palette[256 + i], f.Palette[512 + i]);
  if (SDL_MUSTLOCK(pixels) && SDL_LockSurface(pixels) != 0) {
    Stale = true; // nothing was drawn
    return;
  }
  FillBars(pixels, t);
  // Nearest pixels: each window column and row takes the frame's pixel it falls in.
  const int x0 = std::max(t.x, 0), x1 = std::min(t.x + t.w, pixels->w);
  const int y0 = std::max(t.y, 0), y1 = std::min(t.y + t.h, pixels->h);
  Columns.resize(static_cast<size_t>(std::max(x1 - x0, 0)));
  for (int x = x0; x < x1; ++x)
    Columns[x - x0] = static_cast<int32_t>(int64_t{x - t.x} * f.Width / t.w);
  auto* base = static_cast<uint8_t*>(pixels->pixels);
  int32_t lastRow = -1;
  for (int y = y0; y < y1; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y) * pixels->pitch) + x0;
    const auto row = static_cast<int32_t>(int64_t{y - t.y} * f.Height / t.h);
    if (row == lastRow) {
      std::memcpy(out, reinterpret_cast<uint8_t*>(out) - pixels->pitch,
                  static_cast<size_t>(x1 - x0) * 4);
      continue;
    }
    lastRow = row;
    const uint8_t* in = f.Pixels + static_cast<std::ptrdiff_t>(row) * f.Pitch;
    for (int x = 0; x < x1 - x0; ++x) out[x] = colours[in[Columns[x]]];
  }
  if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
  SDL_UpdateWindowSurface(Win);
}

void SdlSurface::PresentIndexed(const IndexedFrame& f) {
  if (!f.Pixels || !f.Palette || f.Width <= 0 || f.Height <= 0) return;
  if (!Render) {
    ShowIndexedInWindow(f);
    return;
  }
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
  if (!Render) {
    SDL_Surface* pixels = WindowPixels();
    if (!pixels) return;
    const SDL_Rect t = Target(pixels, SDL_Rect{f.X, f.Y, f.W, f.H});
    if (t.w <= 0 || t.h <= 0) return;
    Stale = true; // an indexed frame after the picture is always drawn
    if (SDL_MUSTLOCK(pixels) && SDL_LockSurface(pixels) != 0) return;
    FillBars(pixels, t);
    ScaleSmoothly(f, pixels, t);
    if (SDL_MUSTLOCK(pixels)) SDL_UnlockSurface(pixels);
    SDL_UpdateWindowSurface(Win);
    return;
  }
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

// Video pictures are photographs: each window pixel mixes the four picture pixels round
// its centre (16-bit fractions).
void SdlSurface::ScaleSmoothly(const RgbFrame& f, SDL_Surface* pixels, const SDL_Rect& t) {
  const int x0 = std::max(t.x, 0), x1 = std::min(t.x + t.w, pixels->w);
  const int y0 = std::max(t.y, 0), y1 = std::min(t.y + t.h, pixels->h);
  if (x1 <= x0 || y1 <= y0) return;
  // The picture position of a window pixel's centre, in 1/65536 of a pixel, kept inside.
  auto source = [](int i, int to, int from) {
    const int64_t p = ((2 * int64_t{i} + 1) * from * 65536) / (2 * int64_t{to}) - 32768;
    return std::clamp<int64_t>(p, 0, (int64_t{from} - 1) * 65536);
  };
  Columns.resize(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x)
    Columns[x - x0] = static_cast<int32_t>(source(x - t.x, t.w, f.Width));
  const SDL_PixelFormat* fmt = pixels->format;
  auto* base = static_cast<uint8_t*>(pixels->pixels);
  for (int y = y0; y < y1; ++y) {
    const int64_t sy = source(y - t.y, t.h, f.Height);
    const int32_t r0 = static_cast<int32_t>(sy >> 16), r1 = std::min(r0 + 1, f.Height - 1);
    const auto fy = static_cast<uint32_t>(sy & 0xFFFF);
    const uint8_t* a = f.Pixels + static_cast<std::ptrdiff_t>(r0) * f.Pitch;
    const uint8_t* b = f.Pixels + static_cast<std::ptrdiff_t>(r1) * f.Pitch;
    auto* out = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y) * pixels->pitch) + x0;
    for (int x = 0; x < x1 - x0; ++x) {
      const int32_t c0 = Columns[x] >> 16, c1 = std::min(c0 + 1, f.Width - 1);
      const auto fx = static_cast<uint32_t>(Columns[x] & 0xFFFF);
      uint8_t rgb[3];
      for (int k = 0; k < 3; ++k) {
        const uint32_t top = a[c0 * 3 + k] * (65536 - fx) + a[c1 * 3 + k] * fx;
        const uint32_t low = b[c0 * 3 + k] * (65536 - fx) + b[c1 * 3 + k] * fx;
        const uint64_t v = uint64_t{top} * (65536 - fy) + uint64_t{low} * fy;
        rgb[k] = static_cast<uint8_t>((v + (uint64_t{1} << 31)) >> 32);
      }
      out[x] = SDL_MapRGB(fmt, rgb[0], rgb[1], rgb[2]);
    }
  }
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
  Stale = true;
  // The window's pixels are shown when they are sent; the game paces itself.
  VSync = Render && SDL_RenderSetVSync(Render, p.VSync ? 1 : 0) == 0 && p.VSync;
}

bool SdlSurface::ReadPixels(uint32_t* out, int width, int height) const {
  if (Render)
    return SDL_RenderReadPixels(Render, nullptr, SDL_PIXELFORMAT_ARGB8888, out, width * 4) == 0;
  SDL_Surface* pixels = SDL_GetWindowSurface(Win);
  if (!pixels || pixels->w < width || pixels->h < height) return false;
  return SDL_ConvertPixels(width, height, pixels->format->format, pixels->pixels, pixels->pitch,
                           SDL_PIXELFORMAT_ARGB8888, out, width * 4) == 0;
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

namespace {

// The window's size before it went full screen, kept on the window.
constexpr const char* NormalSizeKey = "vorlin.normal-size";

void KeepNormalSize(SDL_Window* window) {
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return;
  auto* size = static_cast<SDL_Point*>(SDL_GetWindowData(window, NormalSizeKey));
  if (!size) {
    static SDL_Point kept; // one game window
    size = &kept;
    SDL_SetWindowData(window, NormalSizeKey, size);
  }
  SDL_GetWindowSize(window, &size->x, &size->y);
}

// Without a window manager the window never took the desktop's size, so no event tells SDL
// that it is back to its own: SDL would go on drawing for the desktop's size, offset and
// cropped. The size it had is given back; with a window manager this is the size it has.
void GiveNormalSizeBack(SDL_Window* window) {
  const auto* size = static_cast<SDL_Point*>(SDL_GetWindowData(window, NormalSizeKey));
  if (!size || size->x <= 0 || size->y <= 0) return;
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w != size->x || h != size->y) SDL_SetWindowSize(window, size->x, size->y);
}

} // namespace

void SetWindowFullScreen(SDL_Window* window, bool on, int32_t width, int32_t height) {
  if (on) {
    KeepNormalSize(window);
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, width, height, 0, nullptr}, mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &mode))
      SDL_SetWindowDisplayMode(window, &mode);
    // The window keeps its own size for when full screen ends; the frame is scaled into the
    // display's mode.
    DisplayFullScreen = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
  } else {
    SDL_SetWindowFullscreen(window, 0);
    GiveNormalSizeBack(window);
    DisplayFullScreen = false;
  }
}

void SetWindowDesktopFullScreen(SDL_Window* window, bool on) {
  if (on) KeepNormalSize(window);
  const Uint32 flags = on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  DisplayFullScreen = SDL_SetWindowFullscreen(window, flags) == 0 && on;
  if (!on) GiveNormalSizeBack(window);
}

// Fitting the game's frame into a window.
#include "media/presentation.h"

#include <algorithm>

ViewRect FitFrame(int32_t frameW, int32_t frameH, int32_t areaW, int32_t areaH, bool sharp) {
  if (frameW <= 0 || frameH <= 0 || areaW <= 0 || areaH <= 0) return {};
  int64_t w = 0, h = 0;
  const int32_t whole = std::min(areaW / frameW, areaH / frameH);
  if (sharp && whole >= 1) {
    w = int64_t{frameW} * whole;
    h = int64_t{frameH} * whole;
  } else if (int64_t{areaW} * frameH <= int64_t{areaH} * frameW) {
    // The width decides; the height follows, rounded to the nearest pixel.
    w = areaW;
    h = (int64_t{areaW} * frameH * 2 + frameW) / (2 * int64_t{frameW});
  } else {
    h = areaH;
    w = (int64_t{areaH} * frameW * 2 + frameH) / (2 * int64_t{frameH});
  }
  w = std::clamp<int64_t>(w, 1, areaW);
  h = std::clamp<int64_t>(h, 1, areaH);
  return {static_cast<int32_t>((areaW - w) / 2), static_cast<int32_t>((areaH - h) / 2),
          static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

ViewRect MapToDrawable(const ViewRect& r, const Presentation& p, int32_t outW, int32_t outH) {
  if (p.Width <= 0 || p.Height <= 0) {
    // The rectangle keeps its margins to a client area of its own size, centred.
    return {r.X + (outW - (2 * r.X + r.W)) / 2, r.Y + (outH - (2 * r.Y + r.H)) / 2, r.W, r.H};
  }
  const ViewRect fit = FitFrame(p.Width, p.Height, outW, outH, p.Sharp);
  auto scale = [](int32_t v, int32_t to, int32_t from) {
    return static_cast<int32_t>(int64_t{v} * to / from);
  };
  const int32_t left = scale(r.X, fit.W, p.Width), top = scale(r.Y, fit.H, p.Height);
  const int32_t right = scale(r.X + r.W, fit.W, p.Width);
  const int32_t bottom = scale(r.Y + r.H, fit.H, p.Height);
  return {fit.X + left, fit.Y + top, right - left, bottom - top};
}

void FirstWindowSize(int32_t frameW, int32_t frameH, int32_t desktopW, int32_t desktopH,
                     int32_t& width, int32_t& height) {
  frameW = std::max(frameW, 1), frameH = std::max(frameH, 1);
  const int32_t roomW = desktopW * 3 / 4, roomH = desktopH * 3 / 4;
  const int32_t n = std::min(roomW / frameW, roomH / frameH);
  if (n >= 1 || roomW <= 0 || roomH <= 0) {
    width = frameW * std::max(n, 1);
    height = frameH * std::max(n, 1);
    return;
  }
  // A frame larger than the room is shown smaller, its aspect kept.
  const ViewRect fit = FitFrame(frameW, frameH, roomW, roomH, false);
  width = fit.W;
  height = fit.H;
}

// Software back-end: pictures drawn over the frame with nearest-neighbour steps.
#include <algorithm>

#include "engine/soft/soft.h"
#include "media/numbers.h"

namespace {

void DrawPictureInto(G3DStuff& g, const PictureStuff& picture, bool keyed, int32_t level, int32_t x,
                     int32_t y, int32_t w, int32_t h, uint8_t* bitmap) {
  // Columns left..right-1 and rows top..bottom-1 are drawn, clipped to the bitmap, with right and
  // bottom stopping at Width - 1 and Height - 1.
  const int32_t left = std::max(x, 0),
                right = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + w, g.Width - 1));
  const int32_t top = std::max(y, 0),
                bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + h, g.Height - 1));
  if (left >= right || top >= bottom) return;
  const int64_t pw = picture.Width, ph = picture.Height;
  // Steps through the picture in 8.8 fixed point: a 64-wide picture drawn 128 wide steps by 128,
  // half a source pixel per column.
  const int64_t stepX = (pw << 8) / w, stepY = (ph << 8) / h;
  // When the left edge is clipped, the start moves on by the part cut off; the top is handled
  // likewise.
  const int64_t startX = ((left - int64_t{x}) * pw / w) << 8;
  int64_t v = ((top - int64_t{y}) * ph / h) << 8;
  // Row 255 of the shade table is used, and the blend slice for the level is indexed by shaded
  // colour * 256 + the pixel underneath.
  const uint8_t* shade = &g.ShadeTable[255 * 256];
  const uint8_t* blend = &g.Back->BlendTable[level * 65536];
  for (int32_t row = top; row < bottom; ++row, v += stepY) {
    const uint8_t* source = &picture.Pixels[static_cast<size_t>((v >> 8) * pw)];
    // Screen row 0 is near the bitmap's last line, so rows are written upwards.
    uint8_t* out = bitmap + static_cast<size_t>(g.ViewHeight - row) * g.Width;
    int64_t u = startX;
    for (int32_t col = left; col < right; ++col, u += stepX) {
      const uint8_t c = source[u >> 8];
      // Keyed pictures leave index 0 undrawn.
      if (keyed && c == 0) continue;
      out[col] = blend[shade[c] * 256 + out[col]];
    }
  }
}

} // namespace

// Transparency beyond 0..100 is held to it, so the level stays within the table.
void G3DDrawPicture(int32_t slot, bool keyed, int32_t transparency, float x, float y, float w,
                    float h, G3DStuff& g) {
  if (slot < 0 || slot >= PictureCount || Pictures[slot].Pixels.empty()) return;
  G3DBackStuff& soft = Soft(g);
  if (soft.View.empty()) return;
  const PictureStuff& picture = Pictures[slot];
  if (picture.Pixels.size() < static_cast<size_t>(picture.Width) * picture.Height) return;
  // Level runs 0..16: 50 percent gives 8.
  const int32_t level = std::clamp(transparency, 0, 100) * 16 / 100;
  // Position and size are fractions of the frame: 0.5 of a 320-wide frame is pixel 160.
  const int32_t px = Rounded(static_cast<double>(g.Width) * x),
                py = Rounded(static_cast<double>(g.Height) * y);
  const int32_t pw = Rounded(static_cast<double>(g.Width) * w),
                ph = Rounded(static_cast<double>(g.Height) * h);
  if (pw <= 0 || ph <= 0) return;
  DrawPictureInto(g, picture, keyed, level, px, py, pw, ph, soft.View.data());
  // In stereo the picture goes into both eyes' bitmaps.
  if (g.StereoOn) DrawPictureInto(g, picture, keyed, level, px, py, pw, ph, soft.Eye.data());
}

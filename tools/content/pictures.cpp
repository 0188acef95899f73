// Interface pictures, drawn in code on the main palette.
#include "tools/content/pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/content/noise.h"
#include "tools/content/palette.h"

namespace {

std::vector<uint8_t> Gradient(Ramp ramp, int top, int bottom, int rows) {
  std::vector<uint8_t> ink;
  for (int i = 0; i < rows; ++i)
    ink.push_back(RampIndex(ramp, top + (bottom - top) * i / std::max(1, rows - 1)));
  return ink;
}

// Centred text in the big font; returns the left edge.
int CentreText(Image& im, const GlyphArt& art, const std::string& s, int cy, int scale,
               const std::vector<uint8_t>& ink, uint8_t shadow) {
  int w = ArtTextWidth(art, s, scale);
  int x = (im.Width - w) / 2;
  DrawArtText(im, art, s, x, cy - art.Height * scale / 2, scale, ink, shadow);
  return x;
}

// A bevelled panel: light upper-left rim, dark lower-right rim.
void Panel(Image& im, int x0, int y0, int w, int h, Ramp ramp, int level) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      int edge = std::min({x - x0, y - y0, x0 + w - 1 - x, y0 + h - 1 - y});
      int l = level + (edge < 3 ? ((x - x0 < 3 || y - y0 < 3) ? 5 : -3) : 0);
      if (edge >= 3 && ((x + y) & 1) && (y - y0) > h / 2) l -= 1;
      im.Set(x, y, RampIndex(ramp, l));
    }
}

// An isometric cube: top, left and right faces in three shades of a ramp.
void IsoCube(Image& im, int cx, int cy, int s, Ramp ramp, int top) {
  for (int y = -s; y <= s * 2; ++y)
    for (int x = -s; x <= s; ++x) {
      float fx = float(x), fy = float(y);
      bool inTop = std::fabs(fx) / s + std::fabs(fy) / (s / 2.0f) <= 1.0f;
      bool inSide = std::fabs(fx) <= s && fy >= -std::fabs(fx) / 2 + s / 2.0f - s / 2.0f &&
                    fy <= s + s / 2.0f - std::fabs(fx) / 2 && !inTop &&
                    fy > std::fabs(fx) / 2 - s / 2.0f;
      if (inTop)
        im.Set(cx + x, cy + y, RampIndex(ramp, top + ((x + y) % 7 == 0 ? 1 : 0)));
      else if (inSide)
        im.Set(cx + x, cy + y, RampIndex(ramp, x < 0 ? top - 3 : top - 6));
    }
}

} // namespace

Image LogoPicture(const GlyphArt& big) {
  Image im(352, 332, 0);
  // A night sky of deep blue, fading to black at the edges.
  for (int y = 0; y < im.Height; ++y)
    for (int x = 0; x < im.Width; ++x) {
      float r = std::hypot((x - 176) / 176.0f, (y - 150) / 166.0f);
      float level = 5 - r * 5 + (HashUnit(x, y, 7) - 0.5f);
      im.At(x, y) = level < 0.5f ? 0 : RampIndex(RampWater, int(level));
      if (HashUnit(x, y, 8) > 0.996f) im.At(x, y) = RampIndex(RampSky, 13 + (x & 1));
    }
  // A small world of blocks under the name.
  const int grid[4][5] = {{0, 0, 3, 0, 0}, {0, 2, 3, 2, 0}, {1, 2, 3, 2, 1}, {1, 1, 1, 1, 1}};
  const Ramp ramps[4] = {RampGrass, RampEarth, RampStone, RampGold};
  for (int row = 3; row >= 0; --row)
    for (int col = 0; col < 5; ++col) {
      int h = grid[row][col];
      for (int level = 0; level < h; ++level)
        IsoCube(im, 96 + col * 40 - row * 0, 250 - level * 26 + row * 10 - (col % 2) * 4, 20,
                level == h - 1 ? (h == 3 ? RampGold : RampGrass) : ramps[(level + col) % 3], 13);
    }
  std::vector<uint8_t> ink = Gradient(RampGold, 15, 8, big.Height);
  CentreText(im, big, "VORLIN", 96, 6, ink, RampIndex(RampRed, 2));
  CentreText(im, big, "THE BLOCK WORLD", 168, 2, Gradient(RampSky, 15, 10, big.Height),
             RampIndex(RampWater, 1));
  return im;
}

Image IntroOverlayPicture(const GlyphArt& big, const GlyphArt& small) {
  Image im(320, 240, 0);
  // A frame of dark bars top and bottom, with rounded corner pieces.
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 240; ++y) {
      bool bar = y < 24 || y >= 216;
      if (bar) im.At(x, y) = RampIndex(RampWater, (y == 23 || y == 216) ? 12 : 2);
    }
  CentreText(im, big, "VORLIN", 12, 1, Gradient(RampGold, 15, 9, big.Height),
             RampIndex(RampEarth, 1));
  std::string line = "WALK - JUMP - DIG - PUSH - CLIMB";
  int w = ArtTextWidth(small, line, 1);
  DrawArtText(im, small, line, (320 - w) / 2, 224, 1, {RampIndex(RampSky, 14)},
              RampIndex(RampWater, 0));
  return im;
}

Image OptionsPicture(const GlyphArt& big) {
  Image im(640, 480, 0);
  int top = int(0.366 * 480) - 60, bottom = int((0.366 + 0.072 * 6 + 0.0708) * 480) + 16;
  Panel(im, 96, top, 448, bottom - top, RampWater, 3);
  Panel(im, 96, top - 8, 448, 52, RampWater, 6);
  CentreText(im, big, "OPTIONS", top + 18, 3, Gradient(RampGold, 15, 9, big.Height),
             RampIndex(RampEarth, 1));
  for (int row = 0; row < 7; ++row) {
    int y = int((0.366 + 0.072 * row) * 480);
    int h = int(0.0708 * 480);
    // A sunken slot per row, so the marker has a place to land.
    for (int x = 0; x < 340; ++x)
      for (int yy = 0; yy < h; ++yy)
        im.Set(176 + x, y + yy, RampIndex(RampWater, (yy == 0 || x == 0) ? 1 : 4));
    DrawArtText(im, big, OptionRows[row], 196, y + (h - big.Height * 2) / 2, 2,
                Gradient(RampSky, 15, 10, big.Height), RampIndex(RampWater, 0));
  }
  return im;
}

Image SelectPicture() {
  Image im(48, 34, 0);
  // A gold arrow pointing right at the row.
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 48; ++x) {
      float dy = std::fabs(y - 16.5f);
      bool head = x >= 22 && x < 46 && dy < (46 - x) * 0.7f;
      bool shaft = x >= 4 && x < 24 && dy < 6;
      if (!head && !shaft) continue;
      bool rim = (head && dy > (46 - x) * 0.7f - 2.2f) || (shaft && !head && dy > 4);
      im.At(x, y) = RampIndex(RampGold, rim ? 6 : 14 - int(dy / 3));
    }
  return im;
}

Image PublisherPicture(const GlyphArt& big, const GlyphArt& small) {
  Image im(640, 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      float r = std::hypot((x - 320) / 320.0f, (y - 200) / 240.0f);
      im.At(x, y) = RampIndex(RampViolet, std::clamp(int(5 - r * 5), 0, 15));
    }
  // A lantern: a glowing body under a roof, hanging from a ring.
  for (int y = 60; y < 260; ++y)
    for (int x = 240; x < 400; ++x) {
      float dx = std::fabs(x - 320.0f);
      float glow = std::hypot(x - 320.0f, y - 180.0f);
      if (y >= 120 && y < 240 && dx < 44) {
        bool frame = dx > 38 || y < 126 || y >= 234 || std::fabs(dx - 14) < 2;
        im.At(x, y) = frame ? RampIndex(RampStone, 4) : RampIndex(RampGold, int(15 - glow / 14));
      } else if (y >= 96 && y < 120 && dx < 60 - (y - 96) * 0.6f + 14) {
        im.At(x, y) = RampIndex(RampRed, 6 + (120 - y) / 6);
      } else if (y >= 66 && y < 96 && std::fabs(std::hypot(x - 320.0f, y - 80.0f) - 12) < 3) {
        im.At(x, y) = RampIndex(RampStone, 8);
      } else if (glow < 110 && glow > 50 && HashUnit(x / 2, y / 2, 3) > 0.9f) {
        im.At(x, y) = RampIndex(RampGold, 6);
      }
    }
  CentreText(im, big, "LANTERN", 320, 5, Gradient(RampGold, 15, 8, big.Height),
             RampIndex(RampEarth, 0));
  CentreText(im, big, "SOFTWORKS", 400, 3, Gradient(RampSky, 14, 9, big.Height),
             RampIndex(RampViolet, 0));
  std::string line = "PRESENTS";
  int w = ArtTextWidth(small, line, 2);
  DrawArtText(im, small, line, (640 - w) / 2, 444, 2, {RampIndex(RampSky, 13)},
              RampIndex(RampViolet, 0));
  return im;
}

Image LoadingPicture(const GlyphArt& small) {
  Image im(98, 78, 0);
  // Three blocks of the world stacked on a dark plinth, the word under them.
  for (int y = 50; y < 54; ++y)
    for (int x = 17; x < 81; ++x) im.At(x, y) = RampIndex(RampStone, y == 50 ? 6 : 3);
  IsoCube(im, 36, 32, 11, RampEarth, 11);
  IsoCube(im, 62, 32, 11, RampStone, 12);
  IsoCube(im, 49, 14, 11, RampGold, 14);
  const std::string word = "LOADING";
  const int w = ArtTextWidth(small, word, 1);
  DrawArtText(im, small, word, (98 - w) / 2, 62, 1, Gradient(RampSky, 15, 11, small.Height),
              RampIndex(RampWater, 0));
  return im;
}

std::vector<Image> VaultFilmPictures(const GlyphArt& big, int count) {
  // The pyramid of ingots, bottom row first: centre x, height above the floor, row.
  struct Block {
    int X, Y;
  };
  const Block blocks[] = {{100, 0},  {140, 0},  {180, 0},  {220, 0},  {120, 26},
                          {160, 26}, {200, 26}, {140, 52}, {180, 52}, {160, 78}};
  const int n = int(std::size(blocks));
  std::vector<Image> pictures;
  for (int f = 0; f < count; ++f) {
    const float t = count > 1 ? float(f) / float(count - 1) : 1.0f;
    Image im(320, 240, 0);
    // A vault in the night: blue walls darker toward the edges, a few stars of gold dust.
    for (int y = 0; y < im.Height; ++y)
      for (int x = 0; x < im.Width; ++x) {
        float r = std::hypot((x - 160) / 160.0f, (y - 130) / 130.0f);
        float level = 4.5f - r * 4 + (HashUnit(x, y, 11) - 0.5f);
        im.At(x, y) = level < 0.5f ? 0 : RampIndex(RampViolet, int(level));
        if (HashUnit(x, y, 12 + f / 3) > 0.997f) im.At(x, y) = RampIndex(RampGold, 14);
      }
    for (int x = 0; x < im.Width; ++x)
      for (int y = 186; y < im.Height; ++y) im.At(x, y) = RampIndex(RampStone, 4 - (y - 186) / 16);
    // Each ingot falls into its place in turn during the first two thirds.
    for (int b = 0; b < n; ++b) {
      const float start = 0.6f * float(b) / float(n), land = start + 0.08f;
      if (t < start) break;
      const float fall = t >= land ? 0.0f : (land - t) / 0.08f;
      const int y = 170 - blocks[b].Y - int(fall * fall * 160);
      IsoCube(im, blocks[b].X, y, 20, RampGold, 13);
    }
    if (t > 0.65f) {
      const int steps = std::min(15, int((t - 0.65f) * 60) + 4);
      CentreText(im, big, "THE GOLD VAULT", 30, 2, Gradient(RampGold, steps, 8, big.Height),
                 RampIndex(RampViolet, 1));
    }
    pictures.push_back(std::move(im));
  }
  return pictures;
}

Image IconPicture() {
  Image im(IconSize, IconSize, 0);
  // The loading card's blocks, larger: a stone and an earth block with a gold one on top,
  // drawn back to front.
  const int s = 28;
  IsoCube(im, 64, 50, s, RampStone, 12);
  IsoCube(im, 64 - s, 50 + s / 2, s, RampEarth, 11);
  IsoCube(im, 64 + s, 50 + s / 2, s, RampGrass, 12);
  IsoCube(im, 64, 50 + s, s, RampStone, 13);
  IsoCube(im, 64, 50 - s, s, RampGold, 14);
  return im;
}

// The two bitmap fonts, drawn by hand as text in assets/fonts/.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/content/image.h"

constexpr int FirstGlyph = 32, GlyphCount = 100;

// Glyph art: Width x Height cells of ink (true) and paper.
struct GlyphArt {
  int Width = 0, Height = 0;
  std::array<std::vector<bool>, GlyphCount> Ink; // by code - 32
  bool At(int code, int x, int y) const {
    int i = code - FirstGlyph;
    if (i < 0 || i >= GlyphCount || x < 0 || y < 0 || x >= Width || y >= Height) return false;
    return Ink[i][size_t(y) * Width + x];
  }
};

// Reads a font source ("size W H", then "@ c" and H rows per glyph); every code
// 32..131 must be drawn once. Throws std::runtime_error naming the line at fault.
GlyphArt ReadGlyphArt(const std::string& path);

// The font sheets: cells on a grid of 4 x 8 (small) or 9 x 16 (big) pixels, laid out the
// way the game cuts them.
Image SmallFontSheet(const GlyphArt& art);
Image BigFontSheet(const GlyphArt& art);

// Draws text with glyph art scaled by `scale`, ink in `ink` (by art row) and a shadow.
// Returns the width drawn. Characters outside 32..131 draw nothing.
int DrawArtText(Image& im, const GlyphArt& art, const std::string& text, int x, int y, int scale,
                const std::vector<uint8_t>& ink, uint8_t shadow, int spacing = 1);
int ArtTextWidth(const GlyphArt& art, const std::string& text, int scale, int spacing = 1);

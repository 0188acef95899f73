// Font sources and the font sheets.
#include "tools/content/fonts.h"

#include <algorithm>
#include <functional>

#include "tools/content/palette.h"
#include "tools/content/text_source.h"

GlyphArt ReadGlyphArt(const std::string& path) {
  std::vector<std::string> lines = SourceLines(ReadSource(path));
  GlyphArt art;
  std::array<bool, GlyphCount> seen{};
  for (size_t i = 0; i < lines.size(); ++i) {
    int n = int(i) + 1;
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> w = SplitWords(line);
    // A size line sets the dimensions used by the glyphs that follow it; glyphs read earlier keep
    // the ink vectors they already have.
    if (w.size() == 3 && w[0] == "size") {
      art.Width = std::stoi(w[1]);
      art.Height = std::stoi(w[2]);
      continue;
    }
    if (w.size() != 2 || w[0] != "@") SourceError(path, n, "expected '@ character'");
    if (art.Width <= 0 || art.Height <= 0) SourceError(path, n, "glyph before 'size'");
    // A one-character word is taken as the character itself, and a longer word as a decimal code:
    // "@ A" and "@ 65" both give 65, but "@ 7" gives 55.
    int code = w[1].size() == 1 ? static_cast<unsigned char>(w[1][0]) : std::stoi(w[1]);
    if (code < FirstGlyph || code >= FirstGlyph + GlyphCount) SourceError(path, n, "bad code");
    if (seen[code - FirstGlyph]) SourceError(path, n, "glyph drawn twice");
    seen[code - FirstGlyph] = true;
    std::vector<bool>& ink = art.Ink[code - FirstGlyph];
    ink.assign(size_t(art.Width) * art.Height, false);
    for (int row = 0; row < art.Height; ++row) {
      // The glyph's rows are read by advancing i itself, so the outer loop resumes on the line
      // after the glyph.
      if (++i >= lines.size()) SourceError(path, n, "glyph cut short");
      const std::string& r = lines[i];
      if (int(r.size()) != art.Width || r.find_first_not_of(".#") != std::string::npos)
        SourceError(path, int(i) + 1, "a row is " + std::to_string(art.Width) + " of '.' or '#'");
      for (int x = 0; x < art.Width; ++x) ink[size_t(row) * art.Width + x] = r[x] == '#';
    }
  }
  for (int c = 0; c < GlyphCount; ++c)
    if (!seen[c]) SourceError(path, 0, "no glyph for code " + std::to_string(FirstGlyph + c));
  return art;
}

namespace {

// The cell origins the game's cutter visits for a sheet of the given width.
Image Sheet(int width, int gridW, int gridH, int cellW,
            const std::function<void(Image&, int code, int x, int y)>& draw) {
  std::vector<std::pair<int, int>> at;
  int x = 0, y = 0;
  for (int i = 0; i < GlyphCount; ++i) {
    at.push_back({x, y});
    x += gridW;
    // Rows wrap once x reaches width - cellW. For the small font (80, 4, 3), x runs 0..76, giving
    // 20 glyphs a row and 5 rows. For the big font (90, 9, 8), x runs 0..81, giving 10 glyphs a
    // row and 10 rows.
    if (x >= width - cellW) x = 0, y += gridH;
  }
  // Height is the last cell's row plus one grid row: 32 + 8 = 40 for the small font and 144 + 16 =
  // 160 for the big one.
  Image im(width, at.back().second + gridH, 0);
  for (int i = 0; i < GlyphCount; ++i) draw(im, FirstGlyph + i, at[i].first, at[i].second);
  return im;
}

} // namespace

Image SmallFontSheet(const GlyphArt& art) {
  return Sheet(80, 4, 8, 3, [&](Image& im, int code, int x0, int y0) {
    for (int y = 0; y < art.Height; ++y)
      for (int x = 0; x < art.Width; ++x)
        if (art.At(code, x, y)) im.Set(x0 + x, y0 + y, RampIndex(RampSky, 15 - y / 3));
  });
}

Image BigFontSheet(const GlyphArt& art) {
  std::vector<uint8_t> ink;
  // Big ink uses one colour per art row: 15 - y/2 floored at 9, so row 0 is 15 and rows 12 and
  // below are 9.
  for (int y = 0; y < art.Height; ++y) ink.push_back(RampIndex(RampGold, std::max(9, 15 - y / 2)));
  return Sheet(90, 9, 16, 8, [&](Image& im, int code, int x0, int y0) {
    std::string s(1, char(code));
    DrawArtText(im, art, s, x0, y0 + 1, 1, ink, RampIndex(RampEarth, 1), 0);
  });
}

int DrawArtText(Image& im, const GlyphArt& art, const std::string& text, int x, int y, int scale,
                const std::vector<uint8_t>& ink, uint8_t shadow, int spacing) {
  int start = x;
  // The shadow pass draws every glyph first, offset by max(1, scale/2), which is 1 at scale 1 and
  // 2 at scale 4. The ink pass then draws over it, so ink wins wherever the two overlap.
  for (int pass = 0; pass < 2; ++pass) {
    int cx = start;
    for (char ch : text) {
      int code = static_cast<unsigned char>(ch);
      for (int gy = 0; gy < art.Height; ++gy)
        for (int gx = 0; gx < art.Width; ++gx) {
          if (!art.At(code, gx, gy)) continue;
          // The ink entry is chosen by art row and clamped to the last entry when the art has more
          // rows than the ink vector.
          uint8_t c = pass == 0 ? shadow : ink[std::min<size_t>(gy, ink.size() - 1)];
          int off = pass == 0 ? std::max(1, scale / 2) : 0;
          im.Fill(cx + gx * scale + off, y + gy * scale + off, scale, scale, c);
        }
      // The pen advances by (Width + spacing) * scale for every character, including those with no
      // art.
      cx += (art.Width + spacing) * scale;
    }
    x = cx;
  }
  // The width includes a trailing gap and matches ArtTextWidth: 3 characters, Width 8, spacing 1
  // and scale 2 give 54.
  return x - start;
}

int ArtTextWidth(const GlyphArt& art, const std::string& text, int scale, int spacing) {
  return int(text.size()) * (art.Width + spacing) * scale;
}

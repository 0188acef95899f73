// The contact sheet: textures and pictures decoded from the built files as the game decodes
// them, and shots of the game and of every mesh drawn by the game's own code.
#include "tools/content/sheet.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdlib.h>

#include "tools/content/game_shots.h"
#include "tools/content/palette.h"
#include "tools/content/pcx.h"
#include "tools/content/textures.h"

namespace {

// An RGB canvas with three bytes per pixel, stored row by row and starting black; Data goes
// straight to the PNG writer with a stride of W * 3.
struct Canvas {
  int W, H;
  std::vector<uint8_t> Data;
  Canvas(int w, int h) : W(w), H(h), Data(size_t(w) * h * 3, 0) {}
  // Pixels outside the canvas are dropped, so callers may draw past its edges.
  void Put(int x, int y, Rgb c, float opacity = 1) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    uint8_t* p = &Data[(size_t(y) * W + x) * 3];
    // Blends the pixel toward c: opacity 1 replaces it, and 0.5 lands half way, so 100 drawn
    // toward 200 gives 150.
    p[0] = uint8_t(p[0] + (c.R - p[0]) * opacity);
    p[1] = uint8_t(p[1] + (c.G - p[1]) * opacity);
    p[2] = uint8_t(p[2] + (c.B - p[2]) * opacity);
  }
};

struct Decoded {
  Image Pixels;
  Palette Colours;
};

struct Sheet {
  const ContentFiles& Files;
  Canvas Out;
  Decoded Font;

  // A name missing from the files leaves d default-constructed, and DecodePcx's result is not
  // checked, so a rejected file does the same.
  Decoded Picture(const std::string& name) {
    Decoded d;
    auto it = Files.find(name);
    if (it != Files.end()) DecodePcx(it->second, d.Pixels, d.Colours);
    return d;
  }

  // Small-font text, cut from the font sheet the way the game cuts it.
  void Text(const std::string& s, int x, int y, int scale, Rgb colour) {
    for (char ch : s) {
      // The font sheet holds 20 cells per row, each 4 by 8 pixels, starting from the space: 'A' is
      // 65 - 32 = 33, so its cell starts at (52, 8). Only the top-left 3 by 7 pixels of a cell are
      // read.
      int i = static_cast<unsigned char>(ch) - 32;
      // Characters outside the 100 cells, and any text drawn before the font is loaded, draw
      // nothing but still take up their width.
      if (i >= 0 && i < 100 && Font.Pixels.Width > 0) {
        int cx = (i % 20) * 4, cy = (i / 20) * 8;
        for (int gy = 0; gy < 7; ++gy)
          for (int gx = 0; gx < 3; ++gx)
            if (Font.Pixels.At(cx + gx, cy + gy))
              for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx)
                  Out.Put(x + gx * scale + sx, y + gy * scale + sy, colour);
      }
      x += 4 * scale;
    }
  }

  void Blit(const Decoded& d, int x0, int y0, bool keyed, int scale = 1) {
    for (int y = 0; y < d.Pixels.Height * scale; ++y)
      for (int x = 0; x < d.Pixels.Width * scale; ++x) {
        // Nearest-neighbour scaling: with scale 2, each source pixel covers a 2 by 2 block.
        uint8_t v = d.Pixels.At(x / scale, y / scale);
        // Keyed drawing treats index 0 as transparent, so the checker shows through.
        if (keyed && v == 0) continue;
        Out.Put(x0 + x, y0 + y, d.Colours[v]);
      }
  }

  // A grey checkerboard of 8-pixel squares, so transparent areas can be told apart from black
  // ones.
  void Checker(int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        Out.Put(x0 + x, y0 + y, ((x / 8 + y / 8) & 1) ? Rgb{70, 70, 80} : Rgb{50, 50, 58});
  }
};

} // namespace

bool WriteContactSheet(const ContentFiles& files, const std::string& pngPath, std::string& error) {
  const int W = 1600;
  // The game's own drawing of the content, from a copy of the folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlin-sheet-XXXXXX").string();
  // mkdtemp replaces the X's in pattern in place, so from here on pattern names the created
  // folder.
  if (!mkdtemp(pattern.data())) {
    error = "cannot make a temporary folder";
    return false;
  }
  std::vector<std::string> meshes;
  for (const auto& [name, bytes] : files)
    if (name.rfind("3DO/HIGH/", 0) == 0 || name.rfind("3do/", 0) == 0) meshes.push_back(name);
  std::vector<std::string> lowMeshes;
  for (const auto& [name, bytes] : files)
    if (name.rfind("3DO/LOW/", 0) == 0) lowMeshes.push_back(name);
  std::vector<Shot> shots, meshShots, lowShots;
  // The game-side shots read from the written folder; a failure in writing or in the game leaves
  // its message in error.
  bool written = WriteContent(files, pattern, error);
  if (written) {
    try {
      shots = GameShots(pattern, 480, 360);
      meshShots = MeshShots(pattern, meshes, 150);
      lowShots = MeshShots(pattern, lowMeshes, 100);
    } catch (const std::exception& e) {
      error = std::string("the game cannot use the content: ") + e.what();
      written = false;
    }
  }
  std::error_code ec;
  // The folder is removed before the early return, on success and failure alike, and errors from
  // the removal are ignored.
  std::filesystem::remove_all(pattern, ec);
  if (!written) return false;
  // Row counts round up: 7 shots at three per row give (7 + 2) / 3 = 3 rows.
  int shotRows = (int(shots.size()) + 2) / 3;
  const TextureSet& set = WorldTextures();
  int texRows = (int(set.Images.size()) + 11) / 12;
  int meshRows = (int(meshes.size()) + 9) / 10;
  // Sections stack downward: a 40-pixel title, 140 pixels per texture row, a 30-pixel gap, then a
  // fixed 1020-pixel band for pictures and fonts.
  int picturesTop = 40 + texRows * 140 + 30;
  int shotsTop = picturesTop + 1020;
  int meshesTop = shotsTop + shotRows * 390 + 10;
  int lowTop = meshesTop + meshRows * 162 + 40;
  int lowRows = (int(lowMeshes.size()) + 14) / 15;
  // The canvas height is the bottom of the low-detail section plus a 20-pixel margin.
  Sheet s{files, Canvas(W, lowTop + lowRows * 112 + 20), {}};
  for (int y = 0; y < s.Out.H; ++y)
    for (int x = 0; x < W; ++x) s.Out.Put(x, y, {28, 30, 40});
  // The font must be decoded before the first Text call.
  s.Font = s.Picture("INTERF/SMALFONT.PCX");

  s.Text("TEXTURES - " + std::to_string(set.Images.size()) + " IMAGES", 8, 10, 3, {255, 220, 120});
  for (size_t i = 0; i < set.Images.size(); ++i) {
    int x = 8 + int(i % 12) * 132, y = 40 + int(i / 12) * 140;
    Decoded d = s.Picture(set.Images[i].File);
    s.Checker(x, y, 128, 128);
    s.Blit(d, x, y, true);
    // Drops the first eight characters of the path here, and the four-character extension on the
    // next line.
    std::string label = set.Images[i].File.substr(8);
    s.Text(label.substr(0, label.size() - 4), x, y + 130, 1, {200, 200, 210});
  }

  int y = picturesTop;
  s.Text("PICTURES AND FONTS", 8, y - 22, 3, {255, 220, 120});
  auto picture = [&](const char* name, int x, int py, bool keyed, int scale = 1) {
    Decoded d = s.Picture(name);
    s.Checker(x, py, d.Pixels.Width * scale, d.Pixels.Height * scale);
    s.Blit(d, x, py, keyed, scale);
    s.Text(name, x, py + d.Pixels.Height * scale + 3, 1, {200, 200, 210});
  };
  picture("INTERF/LOGO.PCX", 8, y, false);
  picture("INTERF/OPTION.PCX", 370, y, true);
  // Puts the marker over the options picture where it lands on row 2: x is 370 + 128, and y is
  // offset by int(0.51 * 480) = 244.
  picture("INTERF/SELECT.PCX", 370 + 640 * 2 / 10, y + int((0.366 + 0.072 * 2) * 480), true);
  picture("INTERF/PUBLISHER.PCX", 1020, y, false, 1);
  picture("INTERF/INTROTXT.PCX", 8, y + 350, true, 1);
  picture("INTERF/SELECT.PCX", 340, y + 350, true, 2);
  picture("INTERF/SMALFONT.PCX", 8, y + 620, true, 4);
  picture("INTERF/BIGFONT.PCX", 340, y + 500, true, 3);
  s.Text("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789", 680, y + 520, 3,
         {230, 230, 240});
  s.Text("the quick brown fox jumps over the lazy dog", 680, y + 550, 3, {230, 230, 240});

  s.Text("IN THE GAME (SOFTWARE RENDERER)", 8, shotsTop - 22, 3, {255, 220, 120});
  for (size_t i = 0; i < shots.size(); ++i) {
    int x = 8 + int(i % 3) * 496, y = shotsTop + int(i / 3) * 390;
    s.Blit({shots[i].Pixels, shots[i].Colours}, x, y, false);
    s.Text(shots[i].Title, x, y + 364, 2, {200, 200, 210});
  }

  s.Text("MESHES (HIGH DETAIL) AND FIXED MESHES, DRAWN BY THE SOFTWARE RENDERER", 8, meshesTop - 22,
         3, {255, 220, 120});
  for (size_t i = 0; i < meshes.size(); ++i) {
    int x = 8 + int(i % 10) * 158, my = meshesTop + int(i / 10) * 162;
    s.Blit({meshShots[i].Pixels, meshShots[i].Colours}, x, my, false);
    std::string label = meshes[i].substr(meshes[i].rfind('/') + 1);
    s.Text(label, x, my + 152, 1, {200, 200, 210});
  }

  s.Text("LOW DETAIL", 8, lowTop - 22, 3, {255, 220, 120});
  for (size_t i = 0; i < lowShots.size(); ++i) {
    int x = 8 + int(i % 15) * 105, y = lowTop + int(i / 15) * 112;
    s.Blit({lowShots[i].Pixels, lowShots[i].Colours}, x, y, false);
    s.Text(lowShots[i].Title, x, y + 102, 1, {200, 200, 210});
  }
  // Three channels with a stride of W * 3 bytes; failing to write the PNG is the last way this can
  // fail.
  if (!stbi_write_png(pngPath.c_str(), s.Out.W, s.Out.H, 3, s.Out.Data.data(), s.Out.W * 3)) {
    error = "cannot write " + pngPath;
    return false;
  }
  return true;
}

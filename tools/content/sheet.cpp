// The contact sheet, drawn from the built files exactly as the game would read them: PCX
// files decoded, the texture list followed, meshes projected with back faces dropped.
#include "tools/content/sheet.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdlib.h>

#include "tools/content/game_shots.h"
#include "tools/content/mesh.h"
#include "tools/content/palette.h"
#include "tools/content/pcx.h"
#include "tools/content/textures.h"

namespace {

struct Canvas {
  int W, H;
  std::vector<uint8_t> Data;
  Canvas(int w, int h) : W(w), H(h), Data(size_t(w) * h * 3, 0) {}
  void Put(int x, int y, Rgb c, float opacity = 1) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    uint8_t* p = &Data[(size_t(y) * W + x) * 3];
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
  std::vector<Decoded> TextureImages; // by texture number: the entry's first image
  std::vector<int> TextureFirst;

  Decoded Picture(const std::string& name) {
    Decoded d;
    auto it = Files.find(name);
    if (it != Files.end()) DecodePcx(it->second, d.Pixels, d.Colours);
    return d;
  }

  // Small-font text, cut from the font sheet the way the game cuts it.
  void Text(const std::string& s, int x, int y, int scale, Rgb colour) {
    for (char ch : s) {
      int i = static_cast<unsigned char>(ch) - 32;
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
        uint8_t v = d.Pixels.At(x / scale, y / scale);
        if (keyed && v == 0) continue;
        Out.Put(x0 + x, y0 + y, d.Colours[v]);
      }
  }

  void Checker(int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        Out.Put(x0 + x, y0 + y, ((x / 8 + y / 8) & 1) ? Rgb{70, 70, 80} : Rgb{50, 50, 58});
  }

  void LoadTextureList() {
    auto it = Files.find(TextureListName);
    if (it == Files.end()) return;
    std::istringstream in(std::string(it->second.begin(), it->second.end()));
    std::vector<std::string> imageFiles;
    bool textures = false;
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove_if(line.begin(), line.end(), ::isspace), line.end());
      if (line == "#TEXTURES") textures = true;
      size_t eq = line.find('=');
      if (line.empty() || line[0] == ';' || line[0] == '#' || eq == std::string::npos) continue;
      int n = std::stoi(line.substr(0, eq));
      std::string value = line.substr(eq + 1);
      if (!textures) {
        if (int(imageFiles.size()) <= n) imageFiles.resize(n + 1);
        imageFiles[n] = value;
      } else {
        int first = std::stoi(value.substr(0, value.find('-')));
        if (int(TextureImages.size()) <= n) TextureImages.resize(n + 1);
        if (first < int(imageFiles.size())) TextureImages[n] = Picture(imageFiles[first]);
      }
    }
  }
};

struct V3 {
  float X, Y, Z;
};

V3 Sub(V3 a, V3 b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
V3 Cross(V3 a, V3 b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
float Dot(V3 a, V3 b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// Draws a mesh into a tile: turned to show its front (-z) and one side, lit from the upper
// left, back faces dropped as the game drops them.
void DrawMesh(Sheet& s, const Mesh3do& m, int x0, int y0, int size, bool sky) {
  std::vector<float> depth(size_t(size) * size, 1e30f);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (size_t i = 0; i < m.X.size(); ++i) {
    float v[3] = {float(m.X[i]), float(m.Y[i]), float(m.Z[i])};
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
  }
  V3 centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  float radius = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1.0f}) * 0.6f;
  // Whatever fits in a cell is drawn at the scale of a cell, centred on it, so that the
  // frames of an animation show their motion.
  bool inCell = std::max({-lo[0], -lo[1], -lo[2], hi[0], hi[1], hi[2]}) <= 320;
  if (inCell) radius = 300, centre = {0, 0, 0};
  float yaw = sky ? 0.3f : 0.55f, pitch = sky ? -0.35f : 0.45f;
  float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  auto toCamera = [&](V3 p) {
    if (!sky) p = Sub(p, centre);
    V3 a = {p.X * cy - p.Z * sy, p.Y, p.X * sy + p.Z * cy};
    V3 b = {a.X, a.Y * cp - a.Z * sp, a.Y * sp + a.Z * cp};
    if (!sky) b.Z += radius * 3;
    return b;
  };
  float focal = sky ? size * 0.5f : size * 1.25f;
  V3 light = {-0.4f, 0.7f, -0.6f};
  for (const Face3do& f : m.Faces) {
    if (f.V1 >= m.X.size() || f.V2 >= m.X.size() || f.V3 >= m.X.size()) continue;
    V3 p[3];
    uint16_t vi[3] = {f.V1, f.V2, f.V3};
    for (int k = 0; k < 3; ++k)
      p[k] = toCamera({float(m.X[vi[k]]), float(m.Y[vi[k]]), float(m.Z[vi[k]])});
    V3 n = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
    V3 sum = {p[0].X + p[1].X + p[2].X, p[0].Y + p[1].Y + p[2].Y, p[0].Z + p[1].Z + p[2].Z};
    if (!f.DoubleSided && Dot(sum, n) > 0) continue;
    if (p[0].Z < 1 || p[1].Z < 1 || p[2].Z < 1) continue;
    float len = std::sqrt(Dot(n, n));
    float shade =
        0.5f + 0.5f * std::fabs(len > 0 ? Dot(n, light) / len / std::sqrt(Dot(light, light)) : 0);
    if (sky) shade = 1;
    float sx[3], syy[3];
    for (int k = 0; k < 3; ++k)
      sx[k] = size / 2 + focal * p[k].X / p[k].Z, syy[k] = size / 2 - focal * p[k].Y / p[k].Z;
    float u[3] = {0, 1, 1}, v[3] = {0, 0, 1};
    if (f.Orientation == 1) u[0] = 1, v[0] = 1, u[1] = 0, v[1] = 1, u[2] = 0, v[2] = 0;
    const Decoded* tex = nullptr;
    if (f.Kind < 3 && f.Material < s.TextureImages.size() &&
        s.TextureImages[f.Material].Pixels.Width == 128)
      tex = &s.TextureImages[f.Material];
    float area = (sx[1] - sx[0]) * (syy[2] - syy[0]) - (sx[2] - sx[0]) * (syy[1] - syy[0]);
    if (std::fabs(area) < 1e-6f) continue;
    int bx0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]})))),
        bx1 = std::min(size - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]})))),
        by0 = std::max(0, int(std::floor(std::min({syy[0], syy[1], syy[2]})))),
        by1 = std::min(size - 1, int(std::ceil(std::max({syy[0], syy[1], syy[2]}))));
    float opacity = std::max(0.0f, 1 - f.Transparency / 100.0f);
    for (int y = by0; y <= by1; ++y)
      for (int x = bx0; x <= bx1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float w0 = ((sx[1] - px) * (syy[2] - py) - (sx[2] - px) * (syy[1] - py)) / area;
        float w1 = ((sx[2] - px) * (syy[0] - py) - (sx[0] - px) * (syy[2] - py)) / area;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        float z = w0 * p[0].Z + w1 * p[1].Z + w2 * p[2].Z;
        float& d = depth[size_t(y) * size + x];
        if (z > d && opacity >= 1) continue;
        Rgb c;
        if (tex) {
          float tu = w0 * u[0] + w1 * u[1] + w2 * u[2], tv = w0 * v[0] + w1 * v[1] + w2 * v[2];
          uint8_t idx =
              tex->Pixels.At(std::clamp(int(tu * 128), 0, 127), std::clamp(int(tv * 128), 0, 127));
          if (f.Kind == 1 && idx == 0) continue;
          c = tex->Colours[idx];
        } else {
          c = FlatPalette()[f.Material & 255];
        }
        c = {uint8_t(c.R * shade), uint8_t(c.G * shade), uint8_t(c.B * shade)};
        if (opacity >= 1) d = z;
        s.Out.Put(x0 + x, y0 + y, c, opacity);
      }
  }
}

} // namespace

bool WriteContactSheet(const ContentFiles& files, const std::string& pngPath, std::string& error) {
  const int W = 1600;
  // The game's own drawing of the content, from a copy of the folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlin-sheet-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error = "cannot make a temporary folder";
    return false;
  }
  std::vector<Shot> shots;
  bool written = WriteContent(files, pattern, error);
  if (written) {
    try {
      shots = GameShots(pattern, 480, 360);
    } catch (const std::exception& e) {
      error = std::string("the game cannot use the content: ") + e.what();
      written = false;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  if (!written) return false;
  int shotRows = (int(shots.size()) + 2) / 3;
  std::vector<std::string> meshes;
  for (const auto& [name, bytes] : files)
    if (name.rfind("3DO/HIGH/", 0) == 0 || name.rfind("3do/", 0) == 0) meshes.push_back(name);
  const TextureSet& set = WorldTextures();
  int texRows = (int(set.Images.size()) + 11) / 12;
  int meshRows = (int(meshes.size()) + 9) / 10;
  int picturesTop = 40 + texRows * 140 + 30;
  int shotsTop = picturesTop + 1020;
  int meshesTop = shotsTop + shotRows * 390 + 10;
  Sheet s{files, Canvas(W, meshesTop + meshRows * 162 + 20), {}, {}, {}};
  for (int y = 0; y < s.Out.H; ++y)
    for (int x = 0; x < W; ++x) s.Out.Put(x, y, {28, 30, 40});
  s.Font = s.Picture("INTERF/SMALFONT.PCX");
  s.LoadTextureList();

  s.Text("TEXTURES - " + std::to_string(set.Images.size()) + " IMAGES", 8, 10, 3, {255, 220, 120});
  for (size_t i = 0; i < set.Images.size(); ++i) {
    int x = 8 + int(i % 12) * 132, y = 40 + int(i / 12) * 140;
    Decoded d = s.Picture(set.Images[i].File);
    s.Checker(x, y, 128, 128);
    s.Blit(d, x, y, true);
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

  s.Text("MESHES (HIGH DETAIL) AND FIXED MESHES", 8, meshesTop - 22, 3, {255, 220, 120});
  for (size_t i = 0; i < meshes.size(); ++i) {
    int x = 8 + int(i % 10) * 158, my = meshesTop + int(i / 10) * 162;
    for (int yy = 0; yy < 150; ++yy)
      for (int xx = 0; xx < 150; ++xx) s.Out.Put(x + xx, my + yy, {44, 48, 62});
    Mesh3do m;
    if (Decode3do(files.at(meshes[i]), m))
      DrawMesh(s, m, x, my, 150, meshes[i].find("SKY") != std::string::npos);
    std::string label = meshes[i].substr(meshes[i].rfind('/') + 1);
    s.Text(label, x, my + 152, 1, {200, 200, 210});
  }
  if (!stbi_write_png(pngPath.c_str(), s.Out.W, s.Out.H, 3, s.Out.Data.data(), s.Out.W * 3)) {
    error = "cannot write " + pngPath;
    return false;
  }
  return true;
}

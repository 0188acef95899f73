// Small content made in code for the engine's tests and golden scenes.
#include "tests/engine/test_content.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Creates the parent folders before writing, so paths such as INTERF/SMALFONT.PCX work in a fresh
// folder. The stream is a temporary, so the file is flushed and closed at the end of the
// statement.
void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Writes the low two bytes of v little-endian at a fixed offset, which must already exist in out.
// Higher bits are dropped.
void Put16(std::vector<uint8_t>& out, size_t at, int32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Appends v little-endian. The cast to uint32_t makes the shifts of negative coordinates well
// defined, so -1 becomes FF FF FF FF.
void Append32(std::vector<uint8_t>& out, int32_t v) {
  for (int k = 0; k < 4; ++k)
    out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
}

// Mesh under construction.
struct Builder {
  // Parallel coordinate arrays: vertex i is (X[i], Y[i], Z[i]), and faces refer to vertices by
  // that index.
  std::vector<int32_t> X, Y, Z;
  std::vector<FaceStuff> Faces;

  // The returned index is the vertex's position in the arrays, so vertices are never shared
  // between quads.
  uint16_t Vertex(int32_t x, int32_t y, int32_t z) {
    X.push_back(x), Y.push_back(y), Z.push_back(z);
    return static_cast<uint16_t>(X.size() - 1);
  }
  // A quad from corner o along u (texture right) and v (texture down): two triangles whose
  // front faces the side 'toward' points to (u x v is flipped to point that way).
  void Quad(std::array<int32_t, 3> o, std::array<int32_t, 3> u, std::array<int32_t, 3> v,
            std::array<int64_t, 3> toward, uint16_t material, uint16_t kind,
            uint16_t transparency = 0) {
    // Computes u x v in 64 bits so that products of large edge lengths cannot overflow. For
    // example, 2048 * 2048 = 4194304 fits, but larger rooms could exceed 32 bits.
    const int64_t n[3] = {int64_t{u[1]} * v[2] - int64_t{u[2]} * v[1],
                          int64_t{u[2]} * v[0] - int64_t{u[0]} * v[2],
                          int64_t{u[0]} * v[1] - int64_t{u[1]} * v[0]};
    // If the normal points away from 'toward', the quad is mirrored along u: the start moves to
    // o+u and u is negated. The corners then run the other way round, which flips the winding.
    // Floor example: u=(2048,0,0), v=(0,0,2048) gives n=(0,-4194304,0), and its dot product with
    // up is negative, so o becomes (1024,0,-1024) and u becomes (-2048,0,0).
    if (n[0] * toward[0] + n[1] * toward[1] + n[2] * toward[2] < 0)
      for (int k = 0; k < 3; ++k) o[k] += u[k], u[k] = -u[k];
    const uint16_t a = Vertex(o[0], o[1], o[2]);
    const uint16_t b = Vertex(o[0] + u[0], o[1] + u[1], o[2] + u[2]);
    const uint16_t c = Vertex(o[0] + u[0] + v[0], o[1] + u[1] + v[1], o[2] + u[2] + v[2]);
    const uint16_t d = Vertex(o[0] + v[0], o[1] + v[1], o[2] + v[2]);
    // The two triangles a-b-c and c-d-a cover the quad with the same winding. They differ only in
    // the fifth field, 0 then 1.
    Faces.push_back({a, b, c, material, 0, 0, kind, transparency});
    Faces.push_back({c, d, a, material, 1, 0, kind, transparency});
  }
  std::vector<uint8_t> Encode() const { return EncodeMesh(X, Y, Z, Faces); }
  // Builds the in-memory mesh directly instead of going through the file encoding. Both paths pass
  // the last index (count - 1) for vertices and faces.
  MeshStuff* Make() const {
    MeshStuff* mesh = nullptr;
    G3DNewMesh(mesh, static_cast<int32_t>(X.size()) - 1, static_cast<int32_t>(Faces.size()) - 1);
    for (size_t i = 0; i < X.size(); ++i) mesh->X[i] = X[i], mesh->Y[i] = Y[i], mesh->Z[i] = Z[i];
    // Copies the faces byte for byte, so the builder's FaceStuff layout is exactly what the mesh
    // holds.
    std::memcpy(mesh->Faces, Faces.data(), Faces.size() * sizeof(FaceStuff));
    return mesh;
  }
};

// Room walls: each of the six sides of a box cut into cells x cells quads facing inward.
Builder Room(int32_t cells, int32_t size) {
  Builder b;
  // Integer division: Room(8, 4096) gives half 2048 and step 512, so the cells tile each wall from
  // -2048 to 2048.
  const int32_t half = size / 2, step = size / cells;
  for (int side = 0; side < 6; ++side) {
    // Even sides lie on the negative end of an axis and odd sides on the positive end. ua and va
    // are the other two axes taken cyclically; for example, axis 1 uses axes 2 and 0.
    const int axis = side / 2, sign = side % 2 ? 1 : -1;
    const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
    for (int32_t i = 0; i < cells; ++i)
      for (int32_t j = 0; j < cells; ++j) {
        std::array<int32_t, 3> o{}, u{}, v{};
        o[axis] = sign * half;
        o[ua] = -half + i * step;
        o[va] = -half + j * step;
        u[ua] = step;
        v[va] = step;
        std::array<int64_t, 3> inward{};
        inward[axis] = -sign;
        // A per-cell number mixed from i, j and side, used only to vary material, kind and
        // transparency across the walls.
        const int32_t cell = i * 7 + j * 3 + side;
        // The default is textured, with material 1 when cell is even and 4 when it is odd (cell %
        // 2 * 3 is 0 or 3).
        uint16_t kind = KindTextured, material = static_cast<uint16_t>(1 + cell % 2 * 3);
        // Every cell divisible by 5 is flat instead. For example, cell 0 gets material 1 and cell
        // 35 gets material 36.
        if (cell % 5 == 0) kind = KindFlat, material = static_cast<uint16_t>(1 + cell % 60);
        // Cells divisible by 11 also get transparency 50. So cell 0 is flat and see-through, while
        // cell 11 (i=1, j=1, side=1) is textured, material 4, and see-through.
        b.Quad(o, u, v, inward, material, kind, cell % 11 == 0 ? 50 : 0);
      }
  }
  return b;
}

// Glyphs of 3 x 5 pixels, rows top first, for the font sheets.
const char* Glyph(int c) {
  // Each glyph has 15 characters: five rows of three, read at index row * 3 + column.
  static const char* const digits[] = {"111101101101111", "010110010010111", "111001111100111",
                                       "111001111001111", "101101111001001", "111100111001111",
                                       "111100111101111", "111001010010010", "111101111101111",
                                       "111101111001111"};
  static const char* const letters[] = {
      "010101111101101", "110101110101110", "011100100100011", "110101101101110", "111100110100111",
      "111100110100100", "011100101101011", "101101111101101", "111010010010111", "001001001101010",
      "101101110101101", "100100100100111", "101111111101101", "110101101101101", "010101101101010",
      "110101110100100", "010101101110011", "110101110101101", "011100010001110", "111010010010010",
      "101101101101111", "101101101101010", "101101111111101", "101101010101101", "101101010010010",
      "111001010100111"};
  if (c >= '0' && c <= '9') return digits[c - '0'];
  if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
  // Lower-case letters reuse the upper-case shapes.
  if (c >= 'a' && c <= 'z') return letters[c - 'a'];
  switch (c) {
  case '.':
    return "000000000000010";
  case '!':
    return "010010010000010";
  case '-':
    return "000000111000000";
  case ':':
    return "000010000010000";
  case ' ':
    return "000000000000000";
  default:
    // Any other character, including codes past 'z' reached by the font sheets, draws the same
    // shape as '0'.
    return "111101101101111";
  }
}

// A font sheet of 100 cells laid out the way the engine cuts it.
std::vector<uint8_t> FontSheet(int32_t width, int32_t height, int32_t cellW, int32_t gridW,
                               int32_t gridH, int32_t scale, int32_t dx, int32_t dy) {
  // Starts all zero, so everything outside the glyph pixels is index 0.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
  int32_t x = 0, y = 0;
  // The 100 cells hold character codes 32 to 131, in order.
  for (int i = 0; i < 100; ++i) {
    const char* glyph = Glyph(32 + i);
    // Each glyph pixel becomes a scale x scale block placed at offset (dx, dy) inside the cell. It
    // is drawn in index 216, which is white in the main palette (Cube(5,5,5)).
    for (int r = 0; r < 5 * scale; ++r)
      for (int c = 0; c < 3 * scale; ++c)
        if (glyph[(r / scale) * 3 + c / scale] == '1')
          pixels[static_cast<size_t>(y + dy + r) * width + x + dx + c] = 216;
    x += gridW;
    // The cell wraps once the next one would not fit. For the small sheet (width 64, cellW 3,
    // gridW 4), x runs 0..60, giving 16 cells per row; 100 cells take 7 rows of 8 pixels, and the
    // last glyph ends at y 54, inside height 56.
    if (x >= width - cellW) x = 0, y += gridH;
  }
  return pixels;
}

std::vector<uint8_t> Image(const std::function<uint8_t(int, int)>& at, int32_t w = 128,
                           int32_t h = 128) {
  // Row-major, w * h bytes, one palette index per pixel.
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = at(x, y);
  return pixels;
}

// Maps r, g and b in 0..5 to indices 1..216. For example, Cube(5,5,0) = 1 + 180 + 30 = 211.
uint8_t Cube(int r, int g, int b) {
  return static_cast<uint8_t>(1 + r * 36 + g * 6 + b);
}

} // namespace

std::vector<uint8_t> EncodePcx(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                               const Palette& palette) {
  std::vector<uint8_t> out(128, 0);
  // These are the PCX header fields: manufacturer 10, version 5, run-length encoding 1, and 8 bits
  // per pixel.
  out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
  // The header stores the last pixel coordinate, so a 128-pixel width is written as 127.
  Put16(out, 8, width - 1);
  Put16(out, 10, height - 1);
  // Sets one colour plane, with width bytes per line at offset 66.
  out[65] = 1;
  Put16(out, 66, width);
  // The whole image is compressed as one stream, so runs may cross row ends. A run is capped at 63
  // because a count byte is 0xC0 plus the count.
  for (size_t i = 0; i < pixels.size();) {
    size_t run = 1;
    while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < 63) ++run;
    // A single pixel of 0xC0 or more must still be written as a run of 1. Otherwise the reader
    // would take it for a count byte.
    if (run > 1 || pixels[i] >= 0xC0) {
      out.push_back(static_cast<uint8_t>(0xC0 + run));
      out.push_back(pixels[i]);
    } else {
      out.push_back(pixels[i]);
    }
    i += run;
  }
  // 0x0C marks the 768-byte palette at the end of the file.
  out.push_back(0x0C);
  // Palette is stored in planes (all reds, then all greens, then all blues). PCX wants interleaved
  // RGB, so the bytes are transposed here.
  for (int c = 0; c < 256; ++c)
    for (int channel = 0; channel < 3; ++channel) out.push_back(palette[channel * 256 + c]);
  return out;
}

std::vector<uint8_t> EncodeMesh(const std::vector<int32_t>& x, const std::vector<int32_t>& y,
                                const std::vector<int32_t>& z,
                                const std::vector<FaceStuff>& faces) {
  std::vector<uint8_t> out(4);
  Put16(out, 0, static_cast<int32_t>(x.size()) - 1);
  Put16(out, 2, static_cast<int32_t>(faces.size()) - 1);
  for (const auto* axis : {&x, &y, &z})
    for (int32_t v : *axis) Append32(out, v);
  for (const FaceStuff& f : faces) {
    const size_t at = out.size();
    out.resize(at + 16);
    std::memcpy(&out[at], &f, 16);
  }
  return out;
}

Palette TestMainPalette() {
  // Index 0 is never written and stays black.
  Palette p{};
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) {
        const int i = Cube(r, g, b);
        p[i] = static_cast<uint8_t>(r * 51), p[256 + i] = static_cast<uint8_t>(g * 51);
        p[512 + i] = static_cast<uint8_t>(b * 51);
      }
  // Greys for 217..254 run from (i - 216) * 255 / 39: 6 at 217 up to 248 at 254.
  for (int i = 217; i < 255; ++i)
    p[i] = p[256 + i] = p[512 + i] = static_cast<uint8_t>((i - 216) * 255 / 39);
  p[255] = 255, p[256 + 255] = 0, p[512 + 255] = 255;
  return p;
}

Palette TestColourPalette() {
  Palette p{};
  // Index 0 is left black; the other indices get colours spread by multiplying modulo 256.
  for (int i = 1; i < 256; ++i) {
    p[i] = static_cast<uint8_t>((i * 67) % 256);
    p[256 + i] = static_cast<uint8_t>((i * 151) % 256);
    p[512 + i] = static_cast<uint8_t>((i * 23 + 90) % 256);
  }
  return p;
}

void WriteTestContent(const std::string& folder) {
  const std::string root = folder + "/";
  const Palette main = TestMainPalette();
  // CHECK's own palette holds main-palette colours at other indices: the remap is exact.
  Palette shuffled{};
  // Index i of CHECK's palette is main colour (i*7) % 216 + 1. For example, 22 maps to 155 and 33
  // maps to 16. Every entry is a cube colour, so the nearest-colour remap is exact. Index 0 stays
  // black.
  for (int i = 1; i < 256; ++i)
    for (int c = 0; c < 3; ++c) shuffled[c * 256 + i] = main[c * 256 + (i * 7) % 216 + 1];

  // x / 22 and y / 22 reach at most 5 for x up to 127, and (x + y) / 43 reaches at most 5 for 254.
  // All values stay inside the cube.
  Save(root + "BASE.PCX",
       EncodePcx(128, 128, Image([](int x, int y) { return Cube(x / 22, y / 22, (x + y) / 43); }),
                 main));
  Save(root + "FLAT.PCX",
       EncodePcx(128, 128, Image([](int, int) { return uint8_t{1}; }), TestColourPalette()));
  // Checker of two colours (indices 11 and 22 of its own palette) with a frame of index 33.
  Save(root + "CHECK.PCX", EncodePcx(128, 128, Image([](int x, int y) {
                                       // The frame is 4 pixels wide; inside it, the checker
                                       // alternates between 11 and 22 in 16-pixel squares.
                                       if (x < 4 || y < 4 || x > 123 || y > 123) return uint8_t{33};
                                       return uint8_t(((x / 16 + y / 16) % 2) ? 11 : 22);
                                     }),
                                     shuffled));
  Save(root + "KEYED.PCX", EncodePcx(128, 128, Image([](int x, int y) {
                                       const int dx = x - 64, dy = y - 64;
                                       // Outside radius 60 the image is index 0. Inside radius 30
                                       // it is yellow, and between the two it is a blue ring.
                                       if (dx * dx + dy * dy > 60 * 60) return uint8_t{0};
                                       return (dx * dx + dy * dy < 30 * 30) ? Cube(5, 5, 0)
                                                                            : Cube(0, 2, 5);
                                     }),
                                     main));
  Save(root + "BRICK.PCX", EncodePcx(128, 128, Image([](int x, int y) {
                                       const int row = y / 16, shift = row % 2 ? 16 : 0;
                                       // Mortar in grey 230 on every 16th row and every 32nd
                                       // column. Odd brick rows shift by 16 so the joints are
                                       // staggered.
                                       if (y % 16 == 0 || (x + shift) % 32 == 0)
                                         return uint8_t{230};
                                       return Cube(4, 1 + (row % 2), 1);
                                     }),
                                     main));
  // Sprite views: a disc in the view's own colour with a bar on the side it shows.
  for (int view = 0; view < 8; ++view)
    Save(root + "VIEW" + std::to_string(view) + ".PCX",
         EncodePcx(128, 128, Image([view](int x, int y) {
                     const int dx = x - 64, dy = y - 64;
                     if (dx * dx + dy * dy > 56 * 56) return uint8_t{0};
                     // The white bar moves 12 pixels right per view, so each of the 8 views has it
                     // in a different place.
                     if (y > 56 && y < 72 && x > 16 + view * 12 && x < 32 + view * 12)
                       return uint8_t{216};
                     // Bits 0, 1 and 2 of the view choose 5 or 1 for red, green and blue, giving 8
                     // distinct disc colours.
                     return Cube(view % 2 ? 5 : 1, (view / 2) % 2 ? 5 : 1, view / 4 ? 5 : 1);
                   }),
                   main));

  // The lines end in CRLF and mix a comment line, a heading, the case of "flat.pcx" and spaces
  // around '='. Textures are ranges of image numbers; 3=10-17 spans all eight views.
  std::ofstream(root + "TEST.LST")
      << "Test texture list\r\n; comment line\r\n#images\r\n"
         "0=BASE.PCX\r\n1 = flat.pcx\r\n2=CHECK.PCX\r\n3=KEYED.PCX\r\n"
         "4=BRICK.PCX\r\n10=VIEW0.PCX\r\n11=VIEW1.PCX\r\n12=VIEW2.PCX\r\n"
         "13=VIEW3.PCX\r\n14=VIEW4.PCX\r\n15=VIEW5.PCX\r\n16=VIEW6.PCX\r\n"
         "17=VIEW7.PCX\r\n\r\n# TEXTURES\r\n0=0-0\r\n1=2-2\r\n2=3-3\r\n"
         "3=10-17\r\n4=4-4\r\n5=2-4\r\n";

  // Picture: a frame of colour 0 round a pattern, 32 x 16.
  Save(root + "PIC.PCX", EncodePcx(32, 16,
                                   Image(
                                       [](int x, int y) {
                                         // A 2-pixel border of index 0. The diagonals x == y and x
                                         // == y + 14 are white, and x / 6 and y / 3 stay at 4 or
                                         // below.
                                         if (x < 2 || y < 2 || x > 29 || y > 13) return uint8_t{0};
                                         if (x == y || x == y + 14) return uint8_t{216};
                                         return Cube(x / 6, y / 3, 2);
                                       },
                                       32, 16),
                                   main));
  // Small font: 3 x 5 glyphs at scale 1, 16 cells per row. Big font: 144 wide, cells every 9,
  // scale 2 and offset (1, 2), which is also 16 per row; its 7 rows end at y 108 of 112.
  Save(root + "INTERF/SMALFONT.PCX", EncodePcx(64, 56, FontSheet(64, 56, 3, 4, 8, 1, 0, 1), main));
  Save(root + "INTERF/BIGFONT.PCX",
       EncodePcx(144, 112, FontSheet(144, 112, 8, 9, 16, 2, 1, 2), main));

  const std::array<int64_t, 3> towardMinusZ{0, 0, -1};
  Builder quad, flat, keyed, cube;
  // u=(512,0,0) and v=(0,-512,0) give n=(0,0,-262144). Its dot product with (0,0,-1) is positive,
  // so the square keeps its corners and faces -z.
  quad.Quad({-256, 256, 0}, {512, 0, 0}, {0, -512, 0}, towardMinusZ, 1, KindTextured);
  flat.Quad({-256, 256, 0}, {512, 0, 0}, {0, -512, 0}, towardMinusZ, 9, KindFlat);
  keyed.Quad({-256, 256, 0}, {512, 0, 0}, {0, -512, 0}, towardMinusZ, 2, KindKeyed);
  // A floor facing up, 2048 units on a side, and a patch facing up a few units above it.
  Builder floor, patch;
  const std::array<int64_t, 3> up{0, 1, 0};
  floor.Quad({-1024, 0, -1024}, {2048, 0, 0}, {0, 0, 2048}, up, 40, KindFlat);
  patch.Quad({-384, 5, -384}, {768, 0, 0}, {0, 0, 768}, up, 3, KindFlat);
  Save(root + "FLOOR.3DO", floor.Encode());
  Save(root + "PATCH.3DO", patch.Encode());
  Save(root + "QUAD.3DO", quad.Encode());
  Save(root + "FLAT.3DO", flat.Encode());
  Save(root + "KEYQUAD.3DO", keyed.Encode());
  Save(root + "TRI.3DO", EncodeMesh({-200, 0, 200}, {-150, 200, -150}, {0, 0, 0},
                                    {{0, 1, 2, 20, 0, 0, KindFlat, 0}}));
  // A sprite face uses only vertex 0. The header describes the second and third slots as the
  // sprite's size, 256 x 256, of texture 3.
  Save(root + "SPRITE.3DO", EncodeMesh({0}, {0}, {0}, {{0, 256, 256, 3, 0, 0, KindSprite, 0}}));
  Save(root + "WIDESPRITE.3DO", EncodeMesh({0}, {0}, {0}, {{0, 768, 192, 3, 0, 0, KindSprite, 0}}));
  // Same side layout as Room, but with a half-size of 128 and normals pointing outward (sign
  // instead of -sign).
  for (int side = 0; side < 6; ++side) {
    const int axis = side / 2, sign = side % 2 ? 1 : -1;
    const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
    std::array<int32_t, 3> o{}, u{}, v{};
    o[axis] = sign * 128, o[ua] = -128, o[va] = -128;
    u[ua] = 256, v[va] = 256;
    std::array<int64_t, 3> out{};
    out[axis] = sign;
    // Sides 0 and 3 are flat, in colours 30 and 33. The other sides are textured with material 4
    // on odd sides and 1 on even sides.
    if (side % 3 == 0)
      cube.Quad(o, u, v, out, static_cast<uint16_t>(30 + side), KindFlat);
    else
      cube.Quad(o, u, v, out, side % 2 ? 4 : 1, KindTextured);
  }
  Save(root + "CUBE.3DO", cube.Encode());
  Save(root + "ROOM.3DO", Room(8, 4096).Encode());
}

MeshStuff* MakeRoomMesh(int32_t cells, int32_t size) {
  return Room(cells, size).Make();
}

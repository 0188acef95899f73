// The default content: complete, consistent, readable by the game's rules, and the same
// bytes on every build.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "content/settings.h"
#include "content/title_lines.h"
#include "media/music.h"
#include "media/wav.h"
#include "support/temp_dir.h"
#include "tools/content/bank.h"
#include "tools/content/build.h"
#include "tools/content/credits.h"
#include "tools/content/game_shots.h"
#include "tools/content/mesh.h"
#include "tools/content/music.h"
#include "tools/content/palette.h"
#include "tools/content/pcx.h"
#include "tools/content/textures.h"

namespace {

// The content is built once, on the first call, and every test in the program reads the same map
// of file name to bytes.
const ContentFiles& Built() {
  static const ContentFiles files = BuildContent(VORLIN_ASSETS_DIR);
  return files;
}

std::string Upper(std::string s) {
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Has(const std::string& name) {
  // Names are matched exactly, so case matters; callers try both value and Upper(value) where the
  // bank's spelling may differ from the stored name.
  return Built().count(name) > 0;
}

// The bank as sections of key/value pairs (keys upper-cased, as the profile reader matches).
std::map<std::string, std::map<std::string, std::string>> Bank() {
  const Bytes& b = Built().at("Standard.bnk");
  std::istringstream in(std::string(b.begin(), b.end()));
  std::map<std::string, std::map<std::string, std::string>> out;
  std::string section, line;
  while (std::getline(in, line)) {
    // Strips the carriage return of a CRLF line end, so keys and values compare without it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Takes the text between '[' and the first ']' and upper-cases it; for example "[Clip 3]"
      // gives section "CLIP 3".
      section = Upper(line.substr(1, line.find(']') - 1));
      continue;
    }
    size_t eq = line.find('=');
    // Only the key is upper-cased and the value keeps its case. Spaces around '=' stay in the key
    // and the value. A later duplicate key in the same section overwrites the earlier one.
    if (eq != std::string::npos) out[section][Upper(line.substr(0, eq))] = line.substr(eq + 1);
  }
  return out;
}

// rfind(x, 0) == 0 is a prefix test. In GENERAL, the hero poses, SHADOW and SKY_n_OBJECT are
// meshes. In CLIP sections, keys starting OBJECT_ are meshes. Elsewhere, keys starting MESH are
// meshes. So SKY_1_OBJECT counts and SKY_1_DESCRIPTION does not.
bool IsMeshKey(const std::string& section, const std::string& key) {
  if (section == "GENERAL")
    return key.rfind("HERO", 0) == 0 || key == "SHADOW" ||
           (key.rfind("SKY_", 0) == 0 && key.find("_OBJECT") != std::string::npos);
  if (section.rfind("CLIP ", 0) == 0) return key.rfind("OBJECT_", 0) == 0;
  return key.rfind("MESH", 0) == 0;
}

bool IsSoundKey(const std::string& key) {
  // A key counts if it contains SOUND or _SAMPLE anywhere, as in STEPSOUND, LOOPSOUND or
  // FRAME_0_SAMPLE. ACTIONVOLUME does not match.
  return key.find("SOUND") != std::string::npos || key.find("_SAMPLE") != std::string::npos;
}

// Images is indexed by image number, and unlisted numbers stay as empty strings. Textures maps a
// texture number to the pair of image numbers written as "a-b".
struct TextureList {
  std::vector<std::string> Images;
  std::map<int, std::pair<int, int>> Textures;
};

TextureList ReadTextureList() {
  const Bytes& b = Built().at(TextureListName);
  std::istringstream in(std::string(b.begin(), b.end()));
  TextureList list;
  bool textures = false, images = false;
  // Each line is upper-cased with spaces, tabs and CR removed before any match, so " 3 = 5-9" is
  // read as "3=5-9".
  for (std::string line; std::getline(in, line);) {
    std::string n;
    for (char c : line)
      if (c != ' ' && c != '\t' && c != '\r')
        n += char(std::toupper(static_cast<unsigned char>(c)));
    if (n == "#IMAGES") images = true;
    if (n == "#TEXTURES") textures = true;
    size_t eq = n.find('=');
    // Everything before the #IMAGES marker is ignored. After it, marker lines and lines without
    // '=' are skipped. Entries fill Images until #TEXTURES is seen, and fill Textures after that.
    if (!images || n.empty() || n[0] == '#' || eq == std::string::npos) continue;
    // std::stoi throws on a key that is not a number, which fails the calling test.
    int number = std::stoi(n.substr(0, eq));
    if (!textures) {
      // Grows the vector so a number read out of order still gets its slot; for example, entry 5
      // read first makes the size 6, with slots 0 to 4 empty.
      if (int(list.Images.size()) <= number) list.Images.resize(number + 1);
      list.Images[number] = n.substr(eq + 1);
    } else {
      std::string v = n.substr(eq + 1);
      // Splits the value at '-', so "12-15" gives {12, 15}. A value without '-' gives the same
      // number twice, because find returns npos and npos + 1 wraps to 0.
      list.Textures[number] = {std::stoi(v.substr(0, v.find('-'))),
                               std::stoi(v.substr(v.find('-') + 1))};
    }
  }
  return list;
}

int RunTool(const std::string& command) {
  // The shell's output is discarded. The status is turned into the exit code, or -1 when it does
  // not show a normal exit.
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t Be32(const Bytes& b, size_t at) {
  // Reads a big-endian 32-bit value, the byte order PNG uses; at + 3 must lie inside b.
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Reads n little-endian bytes (n at most 4); for example, bytes 0x44 0xAC 0x00 0x00 give 44100.
uint32_t Le(const Bytes& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint32_t(b[at + i]) << (8 * i);
  return v;
}

} // namespace

// The standalone tool runs twice into separate folders. Every file of the first run must match the
// second run byte for byte and also match the in-process build.
TEST(ContentBuilder, TwoCleanBuildsGiveTheSameBytes) {
  TempDir dir;
  std::string tool = std::string(VORLIN_BIN_DIR) + "/vorlin-content ";
  ASSERT_EQ(RunTool(tool + (dir / "a")), 0);
  ASSERT_EQ(RunTool(tool + (dir / "b")), 0);
  namespace fs = std::filesystem;
  size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir.Path / "a")) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), dir.Path / "a");
    EXPECT_EQ(ReadBytes(e.path().string()), ReadBytes((dir.Path / "b" / rel).string())) << rel;
    // generic_string gives '/' separators, matching the keys of Built().
    EXPECT_EQ(ReadBytes(e.path().string()), Built().at(rel.generic_string())) << rel;
    ++count;
  }
  // Every file found must be a key of Built(), and the counts must be equal, so the tool writes
  // exactly the in-process set of files.
  EXPECT_EQ(count, Built().size());
}

TEST(ContentBuilder, EveryFileTheBankNamesExists) {
  auto bank = Bank();
  // The TEXTURE value must name a built file, spelled exactly as stored.
  ASSERT_TRUE(Has(bank["GENERAL"]["TEXTURE"]));
  for (const char* key : {"HERO", "HERO_WALK1", "HERO_WALK2", "HERO_WALK3", "HERO_WALK4",
                          "HERO_FALL", "HERO_CROUCH", "HERO_DEAD", "HERO_LADDER1", "HERO_LADDER2",
                          "HERO_SHOOT", "SHADOW", "HURTSOUND", "DEATHSOUND"})
    EXPECT_FALSE(bank["GENERAL"][key].empty()) << "required key " << key;
  int meshes = 0, sounds = 0;
  for (const auto& [section, keys] : bank)
    for (const auto& [key, value] : keys) {
      // Empty values are skipped, so no file is checked for them.
      if (value.empty()) continue;
      if (IsMeshKey(section, key)) {
        // A mesh name is looked up under both detail folders: "box.3do" needs 3DO/HIGH/box.3do and
        // 3DO/LOW/box.3do.
        EXPECT_TRUE(Has("3DO/HIGH/" + value) && Has("3DO/LOW/" + value)) << section << " " << key;
        ++meshes;
      } else if (key == "MUSIC" && value.rfind("CDAUDIO_", 0) == 0) {
        // substr(8) drops "CDAUDIO_", so CDAUDIO_02 must exist as CD/TRACK02.OGG.
        EXPECT_TRUE(Has("CD/TRACK" + value.substr(8) + ".OGG")) << section << " " << value;
      } else if (IsSoundKey(key) || key == "MUSIC" || key == "VIDEO") {
        // Sound, music and film files may be stored under the bank's spelling or under its
        // upper-cased form.
        EXPECT_TRUE(Has(Upper(value)) || Has(value)) << section << " " << key << "=" << value;
        ++sounds;
      }
    }
  // The lower bounds keep the loop from passing vacuously if the key predicates stop recognizing
  // the bank's entries.
  EXPECT_GT(meshes, 100);
  EXPECT_GT(sounds, 40);
  // A fixed list of names, checked in their exact case whatever the bank contains.
  for (const char* fixed :
       {"3do/editor/exit.3do", "3do/Game/Transi1.3do", "3do/Game/Transi2.3do",
        "3do/Game/Transi3.3do", "3DO/HIGH/podium.3do", "3DO/LOW/podium.3do", "3DO/HIGH/flag.3do",
        "3DO/LOW/flag.3do", "3do/editor/select.3do", "3do/editor/start.3do", "3do/editor/clip.3do",
        "3do/editor/event.3do", "3do/editor/eventA.3do", "3do/editor/eventP.3do", "WAV/STEP.WAV",
        "INTERF/CHOIX.WAV", "INTERF/CLIC.WAV", "INTERF/TIMER.WAV", "game.dat"})
    EXPECT_TRUE(Has(fixed)) << fixed;
}

TEST(ContentBuilder, TheBankPlaysEveryKindOfMusicAndAFilm) {
  std::set<MusicKind> kinds;
  bool film = false;
  for (const auto& [section, keys] : Bank()) {
    // Only CLIP sections are looked at. Their MUSIC values must fall into five distinct kinds
    // under MusicKindOf, and at least one clip must have a VIDEO.
    if (section.rfind("CLIP ", 0) != 0) continue;
    int32_t track = 0;
    if (keys.count("MUSIC") && !keys.at("MUSIC").empty())
      kinds.insert(MusicKindOf(keys.at("MUSIC"), track));
    film = film || (keys.count("VIDEO") && !keys.at("VIDEO").empty());
  }
  EXPECT_EQ(kinds.size(), 5u);
  EXPECT_TRUE(film);
}

TEST(ContentBuilder, TheBankUsesEveryKeyAndObjectKind) {
  auto bank = Bank();
  std::set<std::string> keys;
  for (const auto& [section, k] : bank)
    for (const auto& [key, value] : k) keys.insert(key);
  // Every listed key must appear in at least one section of the default bank.
  for (const char* key : {"CUBE",
                          "NAME",
                          "TRANSPARENCY",
                          "LEVER",
                          "LEVERANIM",
                          "LEVEROPEN",
                          "LEVERDOOR",
                          "LIGHT",
                          "SPRING",
                          "1UP",
                          "TIMER",
                          "TIMERDURATION",
                          "LINGOT",
                          "LINGOTDOOR",
                          "DIG",
                          "RECOVER",
                          "DIGANIM",
                          "RECOVERANIM",
                          "LADDER",
                          "BLOCKKEY",
                          "BLOCKKEYSENSOR",
                          "BLOCKSENSOR",
                          "BLOCKSENSORDOOR",
                          "DOOR",
                          "ANIMDOOR",
                          "DOOROPEN",
                          "DEATH",
                          "COLLISION",
                          "CANPUSH",
                          "MORPH",
                          "ANIMATECOLLISION",
                          "STEPSOUND",
                          "LOOPSOUND",
                          "ACTIONSOUND",
                          "ACTIONVOLUME",
                          "LOOPDURATION",
                          "LOOPVOLUME",
                          "FACEACOLOR",
                          "FACEFCOLOR",
                          "FACEATEXTURE",
                          "FACEFTEXTURE",
                          "MESH1",
                          "MESH8",
                          "XMIN",
                          "XMAX",
                          "YMIN",
                          "YMAX",
                          "YMAX1",
                          "YMAX2",
                          "YMAX3",
                          "YMAX4",
                          "ZMIN",
                          "ZMAX",
                          "SPEED",
                          "MUSIC",
                          "VIDEO",
                          "NEXTCLIP",
                          "MUSICLOOP",
                          "CINEMASCOPE",
                          "PLAYEDSINGLE",
                          "OBJECT_0",
                          "OBJECT_1",
                          "FRAME_0_A",
                          "FRAME_0_B",
                          "FRAME_0_DURATION",
                          "FRAME_0_TEXT",
                          "FRAME_0_A_AMBIENTLIGHTPERCENT",
                          "FRAME_0_B_AMBIENTLIGHTPERCENT",
                          "FRAME_0_SAMPLE",
                          "FRAME_0_MESH_0_INDEX_A",
                          "FRAME_0_MESH_0_A",
                          "FRAME_0_MESH_0_INDEX_B",
                          "FRAME_0_MESH_0_B",
                          "FRAME_1_A",
                          "SKY_1_OBJECT",
                          "SKY_1_DESCRIPTION"})
    EXPECT_TRUE(keys.count(key)) << key;
  // Each of clips 0 to 7 must have music.
  for (int clip = 0; clip <= 7; ++clip)
    EXPECT_FALSE(bank["CLIP " + std::to_string(clip)]["MUSIC"].empty()) << "clip " << clip;
  int skies = 0;
  // Sky numbers 0 to 255 are tried, and at least three GENERAL entries SKY_n_OBJECT must be
  // non-empty.
  for (int n = 0; n < 256; ++n)
    if (!bank["GENERAL"]["SKY_" + std::to_string(n) + "_OBJECT"].empty()) ++skies;
  EXPECT_GE(skies, 3);
  // References between objects point at defined objects of the right kind.
  auto defined = [&](const std::string& n) { return !bank["OBJECT " + n]["CUBE"].empty(); };
  // defined() and bank[...] may add sections while this loop walks the map. std::map insertion
  // keeps the loop's iterator valid. An added section holds only empty values, and no check below
  // fires on it.
  for (const auto& [section, k] : bank) {
    if (section.rfind("OBJECT ", 0) != 0) continue;
    for (const char* ref : {"LEVERANIM", "LEVEROPEN", "DIGANIM", "RECOVERANIM", "ANIMDOOR"})
      if (k.count(ref) && k.at(ref) != "0") {
        EXPECT_TRUE(defined(k.at(ref))) << section << " " << ref;
      }
    for (const char* ref : {"LEVERDOOR", "LINGOTDOOR", "BLOCKSENSORDOOR"})
      if (k.count(ref)) {
        // Doors worked by a lever, an ingot or a block sensor must be objects with DOOR exactly
        // "TRUE". Values keep their case, so "true" fails.
        EXPECT_EQ(bank["OBJECT " + k.at(ref)]["DOOR"], "TRUE") << section << " " << ref;
      }
    if (k.count("BLOCKKEYSENSOR")) {
      // A block key's sensor must be an object with BLOCKSENSOR exactly "TRUE".
      EXPECT_EQ(bank["OBJECT " + k.at("BLOCKKEYSENSOR")]["BLOCKSENSOR"], "TRUE") << section;
    }
  }
}

TEST(ContentBuilder, TextureListImagesAreTiles) {
  TextureList list = ReadTextureList();
  // Each image listed must be a built 128 by 128 PCX carrying the main palette byte for byte.
  ASSERT_GE(list.Images.size(), 48u);
  ASSERT_GE(list.Textures.size(), 48u);
  for (size_t i = 0; i < list.Images.size(); ++i) {
    ASSERT_TRUE(Has(list.Images[i])) << list.Images[i];
    Image im;
    Palette p;
    ASSERT_TRUE(DecodePcx(Built().at(list.Images[i]), im, p));
    EXPECT_EQ(im.Width, 128) << list.Images[i];
    EXPECT_EQ(im.Height, 128) << list.Images[i];
    EXPECT_EQ(std::memcmp(p.data(), MainPalette().data(), sizeof p), 0) << list.Images[i];
  }
  // Textures is a map, so rbegin holds the highest texture number.
  int last = list.Textures.rbegin()->first;
  for (const auto& [n, range] : list.Textures) {
    // Both numbers of each range must be existing image indices.
    EXPECT_LT(range.first, int(list.Images.size()));
    EXPECT_LT(range.second, int(list.Images.size()));
  }
  // Cube faces name textures of the list, and flat colours the palette.
  for (const auto& [section, k] : Bank())
    for (const auto& [key, value] : k)
      if (key.rfind("FACE", 0) == 0 && key.find("TEXTURE") != std::string::npos) {
        // A face texture value must parse as a number (stoi throws otherwise) no greater than the
        // highest texture number.
        EXPECT_LE(std::stoi(value), last) << section << " " << key;
      }
}

TEST(ContentBuilder, TexturesTileWithoutSeams) {
  // The wrap from the last column to the first is no harder an edge than the hardest edge
  // between two columns inside the tile; the same for rows.
  int tiles = 0;
  for (const TextureImage& t : WorldTextures().Images) {
    // Framed images are skipped; only the others are held to tiling.
    if (t.Framed) continue;
    ++tiles;
    const Image& im = t.Pixels;
    // edge sums the RGB distance between two columns (rows false) or two rows (rows true) across
    // all 128 pixels, comparing palette colours rather than indices.
    auto edge = [&](bool rows, int a, int b) {
      int sum = 0;
      for (int i = 0; i < 128; ++i) {
        Rgb p = MainPalette()[rows ? im.At(i, a) : im.At(a, i)];
        Rgb q = MainPalette()[rows ? im.At(i, b) : im.At(b, i)];
        sum += std::abs(p.R - q.R) + std::abs(p.G - q.G) + std::abs(p.B - q.B);
      }
      return sum;
    };
    for (bool rows : {false, true}) {
      int hardest = 0;
      // The hardest of the 127 inner neighbour edges is the yardstick.
      for (int i = 0; i < 127; ++i) hardest = std::max(hardest, edge(rows, i, i + 1));
      // The wrap edge may exceed it by 5% plus 64; for example, a hardest inner edge of 2000
      // allows a wrap edge up to 2164.
      EXPECT_LE(edge(rows, 127, 0), hardest * 1.05 + 64) << t.File << (rows ? " rows" : " columns");
    }
  }
  EXPECT_GE(tiles, 48);
}

TEST(ContentBuilder, PicturesDecodeWithOddXmax) {
  int pictures = 0;
  for (const auto& [name, bytes] : Built()) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".PCX") continue;
    // A PCX file has a 128-byte header and ends with a 769-byte block: marker byte 12, then 768
    // palette bytes.
    ASSERT_GE(bytes.size(), 128u + 769u) << name;
    EXPECT_EQ(bytes[0], 10) << name;
    // Byte 0 is the PCX manufacturer value 10, and byte 3 is 8 bits per pixel.
    EXPECT_EQ(bytes[3], 8) << name;
    EXPECT_EQ(bytes[bytes.size() - 769], 12) << name;
    if (name.rfind("INTERF/", 0) != 0) continue;
    // Xmax is the little-endian word at bytes 8 and 9 and holds the last column's index. An odd
    // Xmax therefore means an even width, as 639 for 640 pixels.
    int xmax = bytes[8] | bytes[9] << 8;
    EXPECT_EQ(xmax % 2, 1) << name;
    ++pictures;
  }
  EXPECT_EQ(pictures, 8);
}

TEST(ContentBuilder, FontSheetsHoldTheHundredCellsWhereTheGameCutsThem) {
  struct Font {
    const char* Name;
    int CellW, CellH, GridW, GridH;
  } fonts[] = {{"INTERF/SMALFONT.PCX", 3, 7, 4, 8}, {"INTERF/BIGFONT.PCX", 8, 15, 9, 16}};
  for (const Font& f : fonts) {
    Image im;
    Palette p;
    ASSERT_TRUE(DecodePcx(Built().at(f.Name), im, p));
    int x = 0, y = 0, inked = 0;
    std::set<std::string> shapes;
    // Character 32 + i sits in cell i. Cells are GridW apart across the sheet and GridH apart down
    // it.
    for (int i = 0; i < 100; ++i) {
      ASSERT_LE(x + f.CellW, im.Width) << f.Name << " cell " << i;
      ASSERT_LE(y + f.CellH, im.Height) << f.Name << " cell " << i;
      bool ink = false;
      for (int yy = 0; yy < f.CellH; ++yy)
        for (int xx = 0; xx < f.CellW; ++xx) ink |= im.At(x + xx, y + yy) != 0;
      inked += ink;
      // Only cell 0, the space, must be blank; every other cell must have ink.
      EXPECT_EQ(ink, i != 0) << f.Name << " character " << 32 + i;
      std::string shape;
      for (int yy = 0; yy < f.CellH; ++yy)
        for (int xx = 0; xx < f.CellW; ++xx) shape += im.At(x + xx, y + yy) ? '#' : '.';
      // The cell's pattern of '#' and '.' must not repeat, so no two characters share a shape.
      EXPECT_TRUE(shapes.insert(shape).second)
          << f.Name << ": character " << 32 + i << " looks like another";
      x += f.GridW;
      // Wraps once x reaches Width - CellW. Because of the >=, a cell that would end exactly at
      // the right edge is never used; on a 40-wide sheet the small font takes x = 0, 4, ..., 36,
      // then wraps at 40.
      if (x >= im.Width - f.CellW) x = 0, y += f.GridH;
    }
    EXPECT_EQ(inked, 99);
  }
}

TEST(ContentBuilder, MeshesLoadAndLowDetailHasFewerFaces) {
  // Textured faces' Material must not exceed the highest texture number.
  int last = ReadTextureList().Textures.rbegin()->first;
  size_t highFaces = 0, lowFaces = 0;
  for (const auto& [name, bytes] : Built()) {
    // The extension test ignores case, so both .3do and .3DO are checked.
    if (name.size() < 4 || Upper(name.substr(name.size() - 4)) != ".3DO") continue;
    Mesh3do m;
    ASSERT_TRUE(Decode3do(bytes, m)) << name;
    // A .3do file is a 4-byte count header, 12 bytes per vertex and 16 per face, with nothing
    // more. For example, 8 vertices and 2 faces make 4 + 96 + 32 = 132 bytes.
    EXPECT_EQ(bytes.size(), 4 + 12 * m.X.size() + 16 * m.Faces.size()) << name;
    // Well inside the Direct3D renderer's far limit of 16384 units.
    for (size_t i = 0; i < m.X.size(); ++i)
      EXPECT_LE(std::max({std::abs(m.X[i]), std::abs(m.Y[i]), std::abs(m.Z[i])}), 8192) << name;
    for (const Face3do& f : m.Faces) {
      // All three vertex indices must point into the vertex arrays.
      ASSERT_LT(std::max({f.V1, f.V2, f.V3}), m.X.size()) << name;
      // Kinds below 3 take Material as a texture number; other kinds only need it to fit in a
      // byte.
      if (f.Kind < 3)
        EXPECT_LE(f.Material, last) << name;
      else
        EXPECT_LE(f.Material, 255) << name;
      EXPECT_NE(f.Kind, 2) << name << ": sprites only draw in one renderer";
      EXPECT_LE(f.Transparency, 100) << name;
    }
    if (name.rfind("3DO/HIGH/", 0) == 0) {
      highFaces += m.Faces.size();
      Mesh3do low;
      // The low-detail twin has the same name after the 9 characters of "3DO/HIGH/" and must not
      // have more faces.
      ASSERT_TRUE(Decode3do(Built().at("3DO/LOW/" + name.substr(9)), low)) << name;
      EXPECT_LE(low.Faces.size(), m.Faces.size()) << name;
      lowFaces += low.Faces.size();
    }
  }
  // Summed over all meshes, low detail must have under half the faces; 1000 high faces allow at
  // most 499 low ones.
  EXPECT_LT(lowFaces * 2, highFaces);
}

TEST(ContentBuilder, TransitionMeshesCoverTheViewInSixteenFaces) {
  std::set<std::vector<uint16_t>> patterns;
  for (int n = 1; n <= 3; ++n) {
    Mesh3do m;
    ASSERT_TRUE(Decode3do(Built().at("3do/Game/Transi" + std::to_string(n) + ".3do"), m));
    ASSERT_EQ(m.Faces.size(), 16u);
    // Placed 170 units ahead as they are: every direction inside the widest field of the
    // three renderers (half-width 1.25, half-height 1.0 at depth 1) meets a face.
    for (int sy = -10; sy <= 10; ++sy)
      for (int sx = -10; sx <= 10; ++sx) {
        // A 21 by 21 grid of points on the plane at depth 170. x spans ±1.25 and y spans ±1.0,
        // each times 170; sx = 10 gives px = 212.5.
        float px = sx * 0.125f * 170, py = sy * 0.1f * 170;
        bool hit = false;
        for (const Face3do& f : m.Faces) {
          float ax = m.X[f.V1], ay = m.Y[f.V1], bx = m.X[f.V2], by = m.Y[f.V2];
          float cx = m.X[f.V3], cy = m.Y[f.V3];
          // d1 to d3 are edge cross products. The point is inside or on the triangle when all
          // three share a sign, whichever way the face winds.
          float d1 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
          float d2 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
          float d3 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
          hit |= (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
        }
        EXPECT_TRUE(hit) << "Transi" << n << " leaves " << sx << "," << sy << " open";
      }
    // Every Z is 0, so the mesh lies flat and the 2D test above applies to it.
    for (size_t i = 0; i < m.X.size(); ++i) EXPECT_EQ(m.Z[i], 0);
    // The first faces differ from mesh to mesh: three different wipes.
    std::vector<uint16_t> first;
    // The first vertex of each of the first four faces is packed as X * 7 + Y into 16 bits. This
    // fingerprint must differ between the three meshes.
    for (int i = 0; i < 4; ++i)
      first.push_back(uint16_t(m.X[m.Faces[i].V1] * 7 + m.Y[m.Faces[i].V1]));
    patterns.insert(first);
  }
  EXPECT_EQ(patterns.size(), 3u);
}

TEST(ContentBuilder, SoundsAreValidWaveFiles) {
  std::set<int> rates, bits, channels;
  int count = 0;
  for (const auto& [name, b] : Built()) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".WAV") continue;
    ++count;
    // The 44 bytes are a RIFF header, a 16-byte fmt chunk and the data chunk's head. The checks
    // below demand exactly this layout.
    ASSERT_GE(b.size(), 44u) << name;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << name;
    // The RIFF size counts everything after its first 8 bytes.
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8) << name;
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ") << name;
    EXPECT_EQ(Le(b, 16, 4), 16u) << name;
    // Format tag 1 is uncompressed PCM.
    EXPECT_EQ(Le(b, 20, 2), 1u) << name;
    int ch = int(Le(b, 22, 2)), rate = int(Le(b, 24, 4)), bps = int(Le(b, 34, 2));
    // Byte rate and block align must follow from the format; 22050 Hz stereo 16-bit gives 88200
    // bytes per second and blocks of 4.
    EXPECT_EQ(Le(b, 28, 4), uint32_t(rate * ch * bps / 8)) << name;
    EXPECT_EQ(Le(b, 32, 2), uint32_t(ch * bps / 8)) << name;
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data") << name;
    // The data chunk fills the rest of the file and holds more than 100 bytes.
    EXPECT_EQ(Le(b, 40, 4), b.size() - 44) << name;
    EXPECT_GT(Le(b, 40, 4), 100u) << name;
    rates.insert(rate), bits.insert(bps), channels.insert(ch);
  }
  EXPECT_GE(count, 25);
  EXPECT_GE(rates.size(), 3u);
  // 8 and 16 bits and mono and stereo must each occur, and no other values.
  EXPECT_EQ(bits, (std::set<int>{8, 16}));
  EXPECT_EQ(channels, (std::set<int>{1, 2}));
}

TEST(ContentBuilder, CreditsUnscrambleLineByLine) {
  const Bytes& b = Built().at("game.dat");
  std::string text(b.begin(), b.end());
  ASSERT_GE(text.size(), 2u);
  // Because the text ends with CRLF, every find below succeeds and the last one brings at exactly
  // to the end.
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    // Scramble turns each stored line back into text.
    lines.push_back(Scramble(text.substr(at, end - at)));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "&CONGRATULATIONS!");
  for (const std::string& l : lines) EXPECT_EQ(l.find('\n'), std::string::npos);
  // The game never shows the last line, so it is the builder's own closing line.
  EXPECT_EQ(lines.back(), "-");
}

TEST(ContentBuilder, ACreditLineThatWouldBreakIsRefused) {
  // '.' at position 35 scrambles to a carriage return.
  std::string line = " THE BLOCK WORLD IS AT PEACE AGAIN.";
  // The premise is checked first: index 34, the 35th character, comes out as '\r'.
  ASSERT_EQ(Scramble(line)[34], '\r');
  // BuildCredits must throw on that line, while an ordinary line builds.
  EXPECT_THROW(BuildCredits(line + "\n", "credits.txt"), std::runtime_error);
  EXPECT_NO_THROW(BuildCredits(" FINE\n", "credits.txt"));
}

TEST(ContentBuilder, AnimationSpeedsOutsideTheSaneRangeAreRefused) {
  const struct {
    const char* Value;
    bool Refused;
  } cases[] = {{"0", false},  {"5", false},    {"125", false}, {"600", false}, {"4", true},
               {"601", true}, {"12000", true}, {"-40", true},  {"fast", true}, {"", true}};
  // 0 and 5 to 600 pass. 1 to 4, anything above 600, negatives, words and empty values throw.
  for (const auto& c : cases) {
    // The key is lower case with spaces around '=', so the range check must apply however the
    // source spells it.
    const std::string source = "[Object 42]\nCube=FALSE\nspeed = " + std::string(c.Value) + "\n";
    if (c.Refused)
      EXPECT_THROW(ExpandBankSource(source, "Standard.bnk"), std::runtime_error) << c.Value;
    else
      EXPECT_NO_THROW(ExpandBankSource(source, "Standard.bnk")) << c.Value;
  }
  // Comments may say anything.
  EXPECT_NO_THROW(ExpandBankSource("; Speed=12000\n", "Standard.bnk"));
}

// How long the bank's animations take when played: a cell animation runs from its second
// mesh to its last, a looping one round all its meshes.
TEST(ContentBuilder, AnimationsTakeAVisibleFractionOfASecond) {
  auto bank = Bank();
  auto frames = [&](const std::string& object) {
    int n = 0;
    while (bank[object].count("MESH" + std::to_string(n + 1))) ++n;
    return n;
  };
  // SPEED must be present and numeric; a missing key gives an empty string, which makes stoi throw
  // and fails the test.
  auto speed = [&](const std::string& object) { return std::stoi(bank[object]["SPEED"]); };
  std::set<std::string> played; // objects played as cell animations
  for (auto& [section, keys] : bank)
    for (const char* key : {"LEVERANIM", "ANIMDOOR", "DIGANIM", "RECOVERANIM"})
      if (keys.count(key) && keys[key] != section.substr(7)) played.insert("OBJECT " + keys[key]);
  ASSERT_GE(played.size(), 5u);
  for (const std::string& object : played) {
    // A cell animation takes (frames - 1) steps of 10000 / speed; 6 meshes at speed 50 take 5 *
    // 200 = 1000 ms.
    const double ms = (frames(object) - 1) * 10000.0 / speed(object);
    EXPECT_GE(ms, 300) << object << " is over before the eye can follow it";
    EXPECT_LE(ms, 1500) << object << " keeps the player waiting";
  }
  // Pick-ups turn round once in two to five seconds; a lift goes up and down in two to ten,
  // so what stands on it rides rather than jitters.
  for (const char* flag : {"LINGOT", "1UP", "TIMER", "ANIMATECOLLISION"})
    for (auto& [section, keys] : bank)
      if (keys[flag] == "TRUE") {
        // Looping objects go round all their meshes; 8 meshes at speed 25 take 8 * 400 = 3200 ms.
        const double ms = frames(section) * 10000.0 / speed(section);
        EXPECT_GE(ms, 2000) << section;
        EXPECT_LE(ms, std::string(flag) == "ANIMATECOLLISION" ? 10000 : 5000) << section;
      }
}

TEST(ContentBuilder, TitleLinesUnscrambleToText) {
  for (const char* stored : StoredTitleLines) {
    std::string plain = Scramble(stored);
    EXPECT_GE(plain.size(), 10u);
    // Codes 32 to 90 cover the space, digits, punctuation and upper-case letters.
    for (char c : plain) EXPECT_TRUE(c >= 32 && c <= 90) << plain;
    // Each character counts as 0.0125 of the screen width, so a line may have at most 80
    // characters.
    EXPECT_LE(plain.size() * 0.0125, 1.0) << "fits the screen in the small font";
  }
}

TEST(ContentBuilder, LevelsUseTheBanksObjects) {
  auto bank = Bank();
  int levels = 0;
  for (const auto& [name, bytes] : Built()) {
    if (name.rfind("LEVEL/", 0) != 0 || name.substr(name.size() - 4) != ".lev") continue;
    ++levels;
    TempDir dir;
    // ParseLevelFile reads from a path, so the bytes go into a scratch file first.
    WriteBytes(dir / "l.lev", bytes);
    LevelFile f;
    ASSERT_TRUE(ParseLevelFile(dir / "l.lev", f)) << name;
    EXPECT_EQ(f.Bank, "STANDARD.BNK");
    std::set<uint16_t> used(f.Cells.begin(), f.Cells.end());
    // Object 0 is an empty cell. Every other number used must be an object section with a
    // non-empty CUBE.
    for (uint16_t o : used)
      if (o) {
        EXPECT_FALSE(bank["OBJECT " + std::to_string(o)]["CUBE"].empty())
            << name << " object " << o;
      }
    EXPECT_TRUE(f.StartX >= 0 && f.StartX < f.SizeX && f.StartY >= 0 && f.StartY < f.SizeY) << name;
    EXPECT_TRUE(f.ExitX >= 0 && f.ExitX < f.SizeX && f.ExitZ >= 0 && f.ExitZ < f.SizeZ) << name;
    // Cells run x fastest, then y, then z; in a 10 by 8 grid, (2, 3, 1) is 2 + 10 * (3 + 8) = 112.
    EXPECT_EQ(f.Cells[size_t(f.StartX) + size_t(f.SizeX) * (f.StartY + size_t(f.SizeY) * f.StartZ)],
              0)
        << name << ": the hero starts in an empty cell";
    // A level whose events run behaviours brings its script; the others need none.
    bool events = false;
    // An event slot is in use when its X is not FreeSlot.
    for (const EventStuff& e : f.Events) events = events || e.X != FreeSlot;
    if (events) {
      EXPECT_TRUE(Has(ScriptFileName(name))) << name;
    }
    for (const ClipSpotStuff& c : f.ClipSpots)
      if (c.X != FreeSlot) {
        // bank[...] creates an empty section for an unknown clip, so a clip spot naming one fails
        // here.
        EXPECT_FALSE(bank["CLIP " + std::to_string(c.Clip)].empty()) << name;
      }
  }
  EXPECT_GE(levels, 3);
}

TEST(ContentBuilder, MusicFilesHaveTheirFormatsLayout) {
  auto be = [](const Bytes& b, size_t at, int n) {
    uint32_t v = 0;
    // Big-endian read, the byte order of MIDI and MOD numbers.
    for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
    return v;
  };
  std::set<std::string> kinds;
  for (const auto& [name, b] : Built()) {
    if (name.rfind("MUSIC/", 0) != 0 && name.rfind("CD/", 0) != 0) continue;
    std::string ext = name.substr(name.rfind('.') + 1);
    kinds.insert(ext);
    if (ext == "MID") {
      ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "MThd") << name;
      // The MIDI header is 14 bytes, with the track count at offset 10.
      size_t tracks = be(b, 10, 2), at = 14;
      for (size_t t = 0; t < tracks; ++t) {
        ASSERT_EQ(std::string(b.begin() + at, b.begin() + at + 4), "MTrk")
            << name << " track " << t;
        // Each MTrk chunk has an 8-byte head, its tag and a big-endian length, before its events.
        size_t length = be(b, at + 4, 4);
        ASSERT_LE(at + 8 + length, b.size()) << name;
        // End-of-track is FF 2F 00, so a track's last three bytes start with FF 2F.
        EXPECT_EQ(b[at + 8 + length - 3], 0xFF) << name << ": a track ends with end-of-track";
        EXPECT_EQ(b[at + 8 + length - 2], 0x2F) << name;
        at += 8 + length;
      }
      // The chunks must end exactly at the file's end.
      EXPECT_EQ(at, b.size()) << name;
    } else if (ext == "MOD") {
      // In a 31-sample module, "M.K." sits at 1080: a 20-byte title, 31 sample headers of 30
      // bytes, the length and restart bytes at 950 and 951, then the 128-entry order table at 952.
      ASSERT_EQ(std::string(b.begin() + 1080, b.begin() + 1084), "M.K.") << name;
      size_t patterns = 0, samples = 0;
      // There is one pattern more than the highest order entry, and each pattern takes 1024 bytes.
      for (int i = 0; i < 128; ++i) patterns = std::max<size_t>(patterns, b[952 + i] + 1u);
      // Each sample length is stored in 16-bit words at offset 22 of its header, so it counts
      // twice in bytes.
      for (int s = 0; s < 31; ++s) samples += 2 * be(b, 20 + 30 * s + 22, 2);
      // For example, a highest order of 3 and samples of 1000 words in all give 1084 + 4 * 1024 +
      // 2000 = 7180 bytes.
      EXPECT_EQ(b.size(), 1084 + patterns * 1024 + samples) << name;
    } else if (ext == "XM") {
      ASSERT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ") << name;
      EXPECT_EQ(b[37], 0x1A) << name;
      EXPECT_EQ(Le(b, 58, 2), 0x0104u) << name;
      // The header size at 60 counts from offset 60 itself; the pattern and instrument counts sit
      // at 70 and 72.
      size_t at = 60 + Le(b, 60, 4), patterns = Le(b, 70, 2), instruments = Le(b, 72, 2);
      // Each pattern spans its header length plus its packed data size, the word at offset 7 of
      // its header.
      for (size_t p = 0; p < patterns; ++p) at += Le(b, at, 4) + Le(b, at + 7, 2);
      for (size_t i = 0; i < instruments; ++i) {
        // Each instrument must hold exactly one sample; its header length comes first and the
        // sample count at offset 27.
        size_t header = Le(b, at, 4), count = Le(b, at + 27, 2), data = 0;
        ASSERT_EQ(count, 1u) << name;
        // The one sample's length is the first field of the 40-byte sample header after the
        // instrument header, and its data follows that header.
        data = Le(b, at + header, 4);
        at += header + 40 + data;
      }
      EXPECT_EQ(at, b.size()) << name;
    } else if (ext == "MP3") {
      ASSERT_GT(b.size(), 10000u) << name;
      EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "ID3") << name;
    } else if (ext == "OGG") {
      EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "OggS") << name;
      EXPECT_NE(std::string(b.begin(), b.begin() + 64).find("vorbis"), std::string::npos) << name;
    }
  }
  // WAV is recorded too, so some music or CD file must be a wave file; exactly these six
  // extensions must occur.
  EXPECT_EQ(kinds, (std::set<std::string>{"MID", "MOD", "XM", "WAV", "MP3", "OGG"}));
}

TEST(ContentBuilder, SongVoicesMustKeepTime) {
  const std::string song = "tempo 100\nsteps 4\nvoice a program 1 sample flute\nvoice b drums\n"
                           "part A\na C4 4 D4 4\nb K 4\norder A\n";
  // Voice a's notes add up to 8 steps and voice b's to 4, and ReadSong must refuse the song.
  EXPECT_THROW(ReadSong(song, "s.txt"), std::runtime_error);
  Song ok = ReadSong(
      "tempo 100\nsteps 4\nvoice a program 1 sample flute\npart A\na C4 4 . 2 Bb3 2\norder A A\n",
      "s.txt");
  // Three notes per pass, the rest '.' included, over two passes of A make 6. Bb3 is key 58 with
  // C4 as 60. The part is 4 + 2 + 2 steps, so the fourth note starts the second pass at step 8,
  // and two passes make 16.
  ASSERT_EQ(ok.Voices[0].Notes.size(), 6u);
  EXPECT_EQ(ok.Voices[0].Notes[2].Key, 58);
  EXPECT_EQ(ok.Voices[0].Notes[3].Start, 8);
  EXPECT_EQ(ok.Length, 16);
}

TEST(ContentBuilder, TheGameLoadsAndDrawsTheContent) {
  // The program's own bank loader, level reader and world drawing, on a written folder:
  // nothing is missing and every shot shows a picture rather than an empty screen.
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteContent(Built(), dir.Path.string(), error)) << error;
  // Renders views of the written folder at 160 by 120.
  std::vector<Shot> shots = GameShots(dir.Path.string(), 160, 120);
  ASSERT_GE(shots.size(), 8u);
  for (const Shot& s : shots) {
    std::set<uint8_t> colours(s.Pixels.Pixels.begin(), s.Pixels.Pixels.end());
    // A shot needs more than 12 distinct palette indices to count as a picture.
    EXPECT_GT(colours.size(), 12u) << s.Title;
  }
}

TEST(ContentBuilder, TheGamesWaveReaderReadsEverySound) {
  TempDir dir;
  int read = 0;
  for (const auto& [name, bytes] : Built()) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".WAV") continue;
    WriteBytes(dir / "s.wav", bytes);
    // The game's reader takes a path, so each sound overwrites the same scratch file in turn.
    TIWave wave(dir / "s.wav");
    EXPECT_EQ(wave.DataSize, Le(bytes, 40, 4)) << name;
    EXPECT_EQ(wave.Channels(), int(Le(bytes, 22, 2))) << name;
    ++read;
  }
  EXPECT_GE(read, 25);
}

TEST(ContentBuilder, ThePaletteFadesCleanlyTowardDarkAndFog) {
  // The software renderer shades by blending toward the fog colour and picking the nearest
  // palette colour: every ramp colour, at every step of the way to black or to a fog
  // colour, finds a palette colour close to it.
  const Palette& p = MainPalette();
  const Rgb fogs[] = {
      {0, 0, 0},       p[AccentIndex("fog")], p[AccentIndex("mist")], p[AccentIndex("night")],
      {150, 190, 230}, {90, 50, 70}};
  int worst = 0;
  for (const Rgb& fog : fogs)
    for (int i = 16; i < 256; ++i)
      for (int level = 0; level <= 16; ++level) {
        int r = p[i].R + (fog.R - p[i].R) * level / 16, g = p[i].G + (fog.G - p[i].G) * level / 16,
            b = p[i].B + (fog.B - p[i].B) * level / 16;
        const Rgb& n = p[Nearest(p, r, g, b, 0, 254)];
        worst = std::max(worst, std::abs(n.R - r) + std::abs(n.G - g) + std::abs(n.B - b));
      }
  // The worst match over every fog, colour and level must stay under 84 summed RGB units.
  EXPECT_LT(worst, 84);
  // Each ramp darkens step by step.
  for (int ramp = 0; ramp < RampCount; ++ramp)
    for (int step = 1; step < 16; ++step) {
      // Within each ramp, step s - 1 must have a smaller RGB sum than step s.
      const Rgb &a = p[RampIndex(Ramp(ramp), step - 1)], &b = p[RampIndex(Ramp(ramp), step)];
      EXPECT_LT(a.R + a.G + a.B, b.R + b.G + b.B) << ramp << " " << step;
    }
}

TEST(ContentBuilder, OptionsRowsSitWhereTheMarkerLands) {
  Image im;
  Palette p;
  ASSERT_TRUE(DecodePcx(Built().at("INTERF/OPTION.PCX"), im, p));
  // ink counts light pixels, R + G + B above 400, in a box given as fractions of the picture's
  // size.
  auto ink = [&](float x0, float x1, float y0, float y1) {
    int count = 0;
    for (int y = int(y0 * im.Height); y < int(y1 * im.Height); ++y)
      for (int x = int(x0 * im.Width); x < int(x1 * im.Width); ++x) {
        const Rgb& c = p[im.At(x, y)];
        count += c.R + c.G + c.B > 400; // the light letters, not the panel
      }
    return count;
  };
  for (int row = 0; row < 7; ++row) {
    // Row boxes start at 36.6% of the height and repeat every 7.2%. Each is 7.08% tall, so row 2
    // spans 51% to 58.08%.
    float top = 0.366f + 0.072f * row, bottom = top + 0.0708f;
    EXPECT_GT(ink(0.3f, 0.8f, top, bottom), 100) << "row " << row << " has its words";
    // The strip from 20% to 27.5% of the width must hold no light pixel in any row.
    EXPECT_EQ(ink(0.2f, 0.275f, top, bottom), 0)
        << "row " << row << " leaves the marker's place free";
    if (row < 6) {
      // The band between one row's box and the next must be empty.
      EXPECT_EQ(ink(0.3f, 0.8f, bottom + 0.0005f, top + 0.072f), 0) << "between rows " << row;
    }
  }
  Image overlay;
  ASSERT_TRUE(DecodePcx(Built().at("INTERF/INTROTXT.PCX"), overlay, p));
  // Index 0 counts as see-through and must cover more than 60% of the overlay; 1000 pixels need
  // more than 600.
  size_t keyed = std::count(overlay.Pixels.begin(), overlay.Pixels.end(), 0);
  EXPECT_GT(keyed * 10, overlay.Pixels.size() * 6) << "the demonstration shows through the overlay";
}

TEST(ContentBuilder, TheContactSheetIsAPng) {
  TempDir dir;
  ASSERT_EQ(RunTool(std::string(VORLIN_BIN_DIR) + "/vorlin-content --sheet " + (dir / "s.png")), 0);
  Bytes png = ReadBytes(dir / "s.png");
  ASSERT_GT(png.size(), 100000u);
  // Bytes 1 to 3 of the PNG signature read "PNG"; width and height are big-endian at offsets 16
  // and 20, inside IHDR.
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(Be32(png, 16), 1600u) << "width";
  EXPECT_GT(Be32(png, 20), 4000u) << "height: textures, pictures, shots and meshes";
  // The tool must fail when the asset folder it is given does not exist.
  EXPECT_NE(RunTool(std::string(VORLIN_BIN_DIR) + "/vorlin-content --assets " + (dir / "none") +
                    " " + (dir / "out")),
            0);
}

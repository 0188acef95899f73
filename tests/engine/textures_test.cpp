// Texture lists: sections, line normalisation, palettes, image remapping, animation, the
// ".POT" cache and the failures.
#include <fstream>

#include "engine/palette.h"
#include "tests/engine/engine_fixture.h"

namespace {

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

} // namespace

using TextureList = EngineTest;

TEST_F(TextureList, LoadsPalettesImagesAndTextures) {
  Start();
  const Palette main = TestMainPalette(), colours = TestColourPalette();
  EXPECT_EQ(G.MainPalette, main);
  EXPECT_EQ(G.ColourPalette, colours);
  G3DBackStuff& soft = *G.Back;
  ASSERT_TRUE(soft.Images[0] && soft.Images[4] && soft.Images[17]);
  EXPECT_FALSE(soft.Images[5]);
  // CHECK holds main-palette colours under other numbers: index i is colour (i*7)%216+1.
  EXPECT_EQ(soft.Images[2][10 * 128 + 10], (22 * 7) % 216 + 1);
  EXPECT_EQ(soft.Images[2][0], (33 * 7) % 216 + 1);
  EXPECT_EQ(soft.Images[3][0], 0); // colour 0 stays 0
  for (int i = 1; i < 256; ++i)
    ASSERT_EQ(soft.ColourRemap[i],
              NearestColour(main.data(), colours[i], colours[256 + i], colours[512 + i], 1, 254));
  EXPECT_EQ(soft.ColourRemap[0], 0);
  EXPECT_EQ(G.LastTexture, 5);
  EXPECT_EQ(G.Textures[3].First, 10);
  EXPECT_EQ(G.Textures[3].Last, 17);
  EXPECT_EQ(G.Textures[3].Current, 10);
}

TEST_F(TextureList, LinesAreNormalisedAndBadOnesSkipped) {
  G3DStart(64, 64, G, &Screen);
  const Palette before = G.ColourPalette;
  WriteText(Content / "ODD.LST",
            "#IMAGES is not the marker\n # i m a g e s \n"
            "  7 =\tcheck.pcx  \n"
            "nonsense\n=BASE.PCX\n8=\n40000=BASE.PCX\n-1=BASE.PCX\nx=BASE.PCX\n"
            "#textures\n"
            "2=5-9\n3=1\n4=a-b\n40000=1-1\n6=7-7X\n"
            "9=3-1\n");
  G3DLoadTextureList("ODD.LST", G);
  // A single image: its palette is the main one, the flat-colour palette keeps its contents.
  EXPECT_TRUE(G.Back->Images[7]);
  EXPECT_FALSE(G.Back->Images[8]);
  EXPECT_EQ(G.ColourPalette, before);
  EXPECT_EQ(G.Textures[2].First, 5);
  EXPECT_EQ(G.Textures[3].Last, 0); // "1" has no "-"
  EXPECT_EQ(G.Textures[9].First, 3);
  EXPECT_EQ(G.LastTexture, 9);
}

TEST_F(TextureList, MissingFilesAreFatalInThisBuildsWords) {
  G3DStart(64, 64, G, &Screen);
  try {
    G3DLoadTextureList("NONE.LST", G);
    FAIL();
  } catch (const HostFatalError& e) {
    EXPECT_STREQ(e.what(), "G3D: The PCX file NONE.LST is missing");
  }
  WriteText(Content / "GONE.LST", "#IMAGES\n0 = gone.pcx\n");
  try {
    G3DLoadTextureList("GONE.LST", G);
    FAIL();
  } catch (const HostFatalError& e) {
    EXPECT_STREQ(e.what(), "G3D: The PCX file GONE.PCX is missing");
  }
}

TEST_F(TextureList, AnimationStepsEveryEntryUpToTheLast) {
  Start();
  struct Case {
    int32_t first, last;
    std::vector<int32_t> frames; // Current after each step
  };
  const Case cases[] = {{7, 7, {7, 7, 7}}, {3, 1, {2, 1, 3, 2, 1, 3}}, {1, 3, {2, 3, 1, 2}}};
  for (const Case& c : cases) {
    G.Textures[1] = {c.first, c.last, c.first};
    G.Textures[6] = {1, 3, 1}; // above LastTexture (5): never animated
    for (int32_t frame : c.frames) {
      G3DAnimateTextures(G);
      EXPECT_EQ(G.Textures[1].Current, frame) << c.first << "-" << c.last;
    }
    EXPECT_EQ(G.Textures[6].Current, 1);
  }
}

TEST_F(TextureList, BlendCacheIsRecomputedWhenSmallAndReadBackOtherwise) {
  G3DStart(64, 64, G, &Screen);
  const std::string cache = Content / "TEST.POT";
  for (size_t size : {0u, 1u, 254u}) {
    WriteText(cache, std::string(size, 'x'));
    G3DLoadTextureList("TEST.LST", G);
    std::vector<uint8_t> computed(BlendTableSize);
    ComputeBlendTable(G.MainPalette.data(), computed.data());
    EXPECT_EQ(G.Back->BlendTable, computed) << size;
    EXPECT_EQ(ReadBytes(cache), computed) << size;
  }
  // A cache larger than 254 bytes is taken as it is; a short one is completed.
  std::vector<uint8_t> marked(BlendTableSize, 77);
  WriteBytes(cache, marked);
  G3DLoadTextureList("TEST.LST", G);
  EXPECT_EQ(G.Back->BlendTable, marked);
  WriteBytes(cache, std::vector<uint8_t>(255, 5));
  G3DLoadTextureList("TEST.LST", G);
  EXPECT_EQ(G.Back->BlendTable[254], 5);
  std::vector<uint8_t> computed(BlendTableSize);
  ComputeBlendTable(G.MainPalette.data(), computed.data());
  EXPECT_TRUE(std::equal(computed.begin() + 255, computed.end(), G.Back->BlendTable.begin() + 255));
}

TEST_F(TextureList, UnwritableCacheBesideTheListGoesToTheUserCacheFolder) {
  TempDir cacheHome;
  setenv("XDG_CACHE_HOME", cacheHome.Path.c_str(), 1);
  G3DStart(64, 64, G, &Screen);
  // A folder where the cache would go: it can be neither read as a table nor replaced.
  std::filesystem::create_directory(Content / "TEST.POT");
  G3DLoadTextureList("TEST.LST", G);
  const std::vector<std::string> paths = BlendCachePaths("TEST.LST");
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1].rfind(cacheHome.Path.string() + "/vorlin/", 0), 0u);
  EXPECT_EQ(ReadBytes(paths[1]), G.Back->BlendTable);
  // The next load reads it from there.
  WriteBytes(paths[1], std::vector<uint8_t>(BlendTableSize, 9));
  G3DLoadTextureList("TEST.LST", G);
  EXPECT_EQ(G.Back->BlendTable[1000], 9);
  unsetenv("XDG_CACHE_HOME");
}

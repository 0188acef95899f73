// The software back-end against its rules: view fields, queueing (culling, near plane,
// clipping, levels, sprites), light levels, flat and textured spans, pictures, stereo and
// presentation.
#include <cfenv>
#include <cmath>
#include <random>

#include "engine/palette.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/pick_check.h"

namespace {

// One triangle facing a camera at the origin that looks along +z: clockwise on screen.
FaceStuff Flat(uint16_t colour, uint16_t doubleSided = 0, uint16_t transparency = 0) {
  return {0, 1, 2, colour, 0, doubleSided, KindFlat, transparency};
}

std::vector<std::array<int32_t, 3>> Triangle(int32_t z1, int32_t z2, int32_t z3,
                                             int32_t size = 50) {
  return {{-size, -size, z1}, {0, size, z2}, {size, -size, z3}};
}

} // namespace

class Soft : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    Start();
    G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  }
  void Add(const MeshStuff* mesh, int32_t x, int32_t y, int32_t z, int32_t light = 255,
           int32_t transparency = 0, int32_t yaw = 0) {
    G3DAddMesh(mesh, x, y, z, yaw, 0, 0, light, transparency, G);
  }
  const SoftFace& Record(int i) { return G.Back->Faces[i]; }
};

TEST_F(Soft, ViewFields) {
  EXPECT_EQ(G.CentreX, 160);
  EXPECT_EQ(G.CentreY, 120);
  EXPECT_EQ(G.ViewWidth, 319);
  EXPECT_EQ(G.ViewHeight, 239);
  EXPECT_EQ(G.SpanStep, 32);
  EXPECT_EQ(G.Near, 10);
  // Set by the start from the size, then by every camera from the last pixel.
  G3DStart(640, 480, G, &Screen);
  EXPECT_EQ(G.FocalX, 256);
  EXPECT_EQ(G.FocalY, 256);
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  EXPECT_EQ(G.FocalX, 128 * 639 / 320);
  EXPECT_EQ(G.FocalY, 128 * 479 / 240);
  EXPECT_EQ(G.Back->View.size(), 640u * 485u);
}

TEST_F(Soft, CullingNearPlaneAndClipping) {
  struct Case {
    const char* name;
    std::array<int32_t, 3> z;
    uint16_t doubleSided;
    bool mirrored; // corners in the other order: the back is turned to the camera
    int records;
  };
  const Case cases[] = {
      {"in front", {100, 100, 100}, 0, false, 1},
      {"back turned", {100, 100, 100}, 0, true, 0},
      {"back turned, double-sided", {100, 100, 100}, 1, true, 1},
      {"all at Near", {10, 10, 10}, 1, false, 0},
      {"one corner at Near + 1", {11, 10, 10}, 1, false, 1},
      {"one corner behind: two triangles", {100, -50, 100}, 1, false, 2},
      {"two corners behind: one triangle", {100, -50, -50}, 1, false, 1},
  };
  for (const Case& c : cases) {
    auto vertices = Triangle(c.z[0], c.z[1], c.z[2]);
    if (c.mirrored) std::swap(vertices[0], vertices[2]);
    MeshStuff* mesh = MakeMesh(vertices, {Flat(9, c.doubleSided)});
    G3DSetCamera(0, 0, 0, 0, 0, 0, G);
    Add(mesh, 0, 0, 0);
    EXPECT_EQ(G.FaceCount, c.records) << c.name;
    for (int r = 0; r < G.FaceCount; ++r) {
      // Records keep the unclipped corners; clipped points lie on the near plane.
      EXPECT_EQ(Record(r).Corners[5], vertices[1][2]) << c.name;
      for (int k = 0; k < 3; ++k) EXPECT_GE(Record(r).Points[3 * k + 2], 10) << c.name;
    }
    G3DFreeMesh(mesh);
  }
}

// A triangle whose projected corners all lie past one edge of the view is not queued, and
// one with a corner on the view is, to the pixel: random triangles about the edges, some
// with products past 32 bits, against the projection done by hand.
TEST_F(Soft, TrianglesOffTheViewAreDroppedToThePixel) {
  std::mt19937 random(3);
  const auto any = [&](int64_t from, int64_t to) {
    return static_cast<int32_t>(from + static_cast<int64_t>(random() % (to - from + 1)));
  };
  const auto screen = [&](int32_t focal, int32_t v, int32_t z) {
    return static_cast<int32_t>(static_cast<uint32_t>(focal) * static_cast<uint32_t>(v)) / z;
  };
  int dropped = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::array<int32_t, 3>> corners(3);
    bool off[4] = {true, true, true, true};
    const bool huge = round % 10 == 0;
    // About the edges: corners a little inside or outside them, near one another.
    const int32_t across = any(-1300, 1300), down = any(-1300, 1300);
    for (auto& c : corners) {
      c[2] = any(11, huge ? 2000000 : 3000);
      c[0] = huge ? any(-2000000000, 2000000000) : c[2] * (across + any(-100, 100)) / 1000;
      c[1] = huge ? any(-2000000000, 2000000000) : c[2] * (down + any(-100, 100)) / 1000;
      const int32_t sx = screen(G.FocalX, c[0], c[2]) + G.CentreX;
      const int32_t sy = G.CentreY - screen(G.FocalY, c[1], c[2]);
      off[0] = off[0] && sx > G.ViewWidth, off[1] = off[1] && sx < 0;
      off[2] = off[2] && sy > G.ViewHeight, off[3] = off[3] && sy < 0;
    }
    const bool offView = off[0] || off[1] || off[2] || off[3];
    MeshStuff* mesh = MakeMesh(corners, {Flat(9, 1)});
    Add(mesh, 0, 0, 0);
    ASSERT_EQ(G.FaceCount, offView ? 0 : 1) << "round " << round;
    dropped += offView;
    G.FaceCount = 0;
    G3DFreeMesh(mesh);
  }
  EXPECT_GT(dropped, 500);
  EXPECT_LT(dropped, 2500);
}

TEST_F(Soft, BlendLevelsKeysAndMalformedFaces) {
  MeshStuff* mesh = MakeMesh(Triangle(100, 100, 100), {Flat(9, 1, 40)});
  struct Case {
    int32_t transparency, level;
  };
  // The face adds 40 percent: 40 gives level 6, 50 level 8, 100 or more 16.
  for (const Case& c : {Case{0, 6}, Case{10, 8}, Case{60, 16}, Case{70, 16}, Case{-90, 0}}) {
    G3DSetCamera(0, 0, 0, 0, 0, 0, G);
    Add(mesh, 0, 0, 0, 255, c.transparency);
    ASSERT_EQ(G.FaceCount, 1);
    EXPECT_EQ(Record(0).Level, c.level) << c.transparency;
    // Key: the sum of the corners' squared camera-space coordinates.
    EXPECT_EQ(Record(0).Key, 3 * 100 * 100 + 4 * 50 * 50 + 50 * 50 + 0);
  }
  G3DFreeMesh(mesh);
  // Corners beyond the vertices, an unknown texture, an image never loaded: no crash, and
  // nothing drawn where there is nothing to draw.
  mesh = MakeMesh(Triangle(100, 100, 100), {{0, 1, 7, 9, 0, 1, KindFlat, 0},
                                            {0, 1, 2, 6, 0, 1, KindTextured, 0},
                                            {0, 1, 2, 40000, 0, 1, KindTextured, 0},
                                            {9, 9, 9, 3, 0, 0, KindSprite, 0}});
  G.Textures[6] = {5, 5, 5};
  G3DClearScreen(3, G);
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  Add(mesh, 0, 0, 0);
  EXPECT_EQ(G.FaceCount, 2);
  G.Textures[0].Current = 0;
  G3DRenderFaces(G);
  EXPECT_NE(Pixel(160, 120), 3); // the texture beyond 32767 shows image 0
  G3DFreeMesh(mesh);
}

TEST_F(Soft, FullQueueDropsFurtherFaces) {
  std::vector<std::array<int32_t, 3>> vertices = Triangle(100, 100, 100);
  MeshStuff* mesh = MakeMesh(vertices, std::vector<FaceStuff>(12000, Flat(9, 1)));
  Add(mesh, 0, 0, 0);
  EXPECT_EQ(G.FaceCount, 10000);
  G3DRenderFaces(G);
  EXPECT_EQ(G.FaceCount, 0);
  G3DFreeMesh(mesh);
}

TEST_F(Soft, CornerLights) {
  MeshStuff* mesh = MakeMesh(Triangle(100, 100, 100), {Flat(9)});
  struct Case {
    int32_t base, radius;
    int32_t corner0; // light level of the first corner, at (-50, -50, 100)
  };
  const Case cases[] = {
      {0, 99, 253}, // a light at the corner: 255 - (0 + 1) * 255 / 100
      {0, 0, 0},    // radius 0 reaches nothing
      {-100, 199, -100 + 255 - 255 / 200},
      {-300, 1000, 0}, // clamped
      {300, -1, 255},  // a negative radius adds nothing; the sum is clamped
  };
  for (const Case& c : cases) {
    G3DSetCamera(0, 0, 0, 0, 0, 0, G);
    G3DAddLight(-50, -50, 100, G, c.radius);
    Add(mesh, 0, 0, 0, c.base);
    G3DRenderFaces(G);
    EXPECT_EQ(Record(0).Light[0], c.corner0) << c.base << " " << c.radius;
  }
  // With no light the corner keeps the base's low 8 bits.
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  Add(mesh, 0, 0, 0, 300);
  G3DRenderFaces(G);
  EXPECT_EQ(Record(0).Light[2], 300 & 255);
  G3DFreeMesh(mesh);
}

TEST_F(Soft, FlatColourUnderFogAndLight) {
  MeshStuff* flat = nullptr;
  G3DLoadMesh("FLAT.3DO", flat);
  const uint8_t colour = G.Back->ColourRemap[9];
  struct Case {
    int32_t r, g, b, light;
  };
  for (const Case& c :
       {Case{0, 0, 0, 255}, Case{0, 0, 0, 0}, Case{0, 0, 255, 0}, Case{90, 30, 0, 128}}) {
    G3DSetFogColour(G, c.r, c.g, c.b);
    G3DClearScreen(0, G);
    G3DSetCamera(0, 0, 0, 0, 0, 0, G);
    Add(flat, 0, 0, 300, c.light);
    G3DRenderFaces(G);
    const Palette& p = G.MainPalette;
    const uint8_t expected = NearestColour(p.data(), c.r + c.light * (p[colour] - c.r) / 256,
                                           c.g + c.light * (p[256 + colour] - c.g) / 256,
                                           c.b + c.light * (p[512 + colour] - c.b) / 256, 1, 254);
    EXPECT_EQ(Pixel(160, 120), expected) << c.r << " " << c.g << " " << c.b << " " << c.light;
  }
  G3DFreeMesh(flat);
}

TEST_F(Soft, OpaqueSpansLeaveTheLastRowAndColumn) {
  MeshStuff* flat = nullptr;
  G3DLoadMesh("FLAT.3DO", flat);
  G3DClearScreen(77, G);
  Add(flat, 0, 0, 60); // covers the whole view
  G3DRenderFaces(G);
  const uint8_t face = Pixel(160, 120);
  EXPECT_NE(face, 77);
  for (int32_t y = 0; y < 239; ++y) {
    ASSERT_EQ(Pixel(0, y), face) << y;
    ASSERT_EQ(Pixel(318, y), face) << y;
    ASSERT_EQ(Pixel(319, y), 77) << y;
  }
  for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, 239), 77) << x;
  G3DFreeMesh(flat);
}

// A floor running from behind the camera to far ahead: one triangle with two corners
// behind (clipped to one), one with one corner behind (clipped to two). Together they
// cover every pixel below the horizon up to the last row and column, without a gap.
TEST_F(Soft, ClippedTrianglesCoverTheFloorWithoutGaps) {
  MeshStuff* floor = MakeMesh(
      {{-20000, -100, -500}, {20000, -100, -500}, {20000, -100, 3000}, {-20000, -100, 3000}},
      {{0, 1, 2, 40, 0, 1, KindFlat, 0}, {2, 3, 0, 40, 0, 1, KindFlat, 0}});
  G3DClearScreen(6, G);
  Add(floor, 0, 0, 0);
  G3DRenderFaces(G);
  const uint8_t colour = Shade(255, G.Back->ColourRemap[40]);
  // The far edge (z 3000) lies at row 120 + 127 * 100 / 3000 = 124.
  for (int32_t y = 125; y < 239; ++y)
    for (int32_t x = 0; x < 319; ++x) ASSERT_EQ(Pixel(x, y), colour) << x << " " << y;
  for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, 120), 6) << x;
  G3DFreeMesh(floor);
}

// Texels come from the face's plane and its unclipped corners, so clipping changes only
// which pixels are drawn: a textured triangle with one corner at depth 5 looks the same
// clipped at Near 10 (two triangles) as drawn whole with Near 1. Only texels next to a
// segment end may move by one, since each row's segments start at its own left edge.
TEST_F(Soft, ClippingDoesNotMoveTheTexture) {
  MeshStuff* quad = nullptr;
  G3DLoadMesh("QUAD.3DO", quad);
  quad->Faces[0] = quad->Faces[1]; // its second triangle only: one corner near
  quad->LastFace = 0;
  const auto draw = [&](int32_t near) {
    G.Near = near;
    G3DClearScreen(0, G);
    G3DSetCamera(0, 0, 0, 0, 0, 0, G);
    Add(quad, 60, 0, 215, 255, 0, -5000); // left corners at depth 5, right ones at 425
    const int32_t records = G.FaceCount;
    G3DRenderFaces(G);
    return std::pair{records, G.Back->View};
  };
  const auto [clippedRecords, clipped] = draw(10);
  const auto [wholeRecords, whole] = draw(1);
  EXPECT_EQ(clippedRecords, 2);
  EXPECT_EQ(wholeRecords, 1);
  int compared = 0, differ = 0;
  for (int32_t y = 1; y < 238; ++y)
    for (int32_t x = 1; x < 318; ++x) {
      const auto at = [&](int32_t px, int32_t py) {
        return static_cast<size_t>(G.ViewHeight - py) * 320 + px;
      };
      // Inside the clipped drawing, away from its edges.
      if (!clipped[at(x, y)] || !clipped[at(x - 1, y)] || !clipped[at(x + 1, y)] ||
          !clipped[at(x, y - 1)] || !clipped[at(x, y + 1)])
        continue;
      if (clipped[at(x, y)] != whole[at(x, y)]) ++differ;
      ++compared;
    }
  EXPECT_GT(compared, 10000);
  EXPECT_LT(differ * 20, compared);
  G3DFreeMesh(quad);
}

TEST_F(Soft, FullyTransparentFacesLeaveTheScreen) {
  MeshStuff* quad = nullptr;
  MeshStuff* flat = nullptr;
  G3DLoadMesh("QUAD.3DO", quad);
  G3DLoadMesh("FLAT.3DO", flat);
  const auto draw = [&](int32_t transparency) {
    G3DClearScreen(0, G);
    G3DSetCamera(0, 0, 0, 0, 0, 0, G);
    Add(quad, 0, 0, 400);
    if (transparency >= 0) Add(flat, 0, 0, 200, 255, transparency);
    G3DRenderFaces(G);
    return G.Back->View;
  };
  const std::vector<uint8_t> alone = draw(-1);
  const std::vector<uint8_t> covered = draw(100);
  // Under the face every textured pixel (1..254) is kept; cleared ones (0) become the
  // other black, 1. (The face leaves the last row and column.)
  for (int32_t y = 0; y < 239; ++y)
    for (int32_t x = 0; x < 319; ++x) {
      const size_t i = static_cast<size_t>(G.ViewHeight - y) * 320 + x;
      ASSERT_EQ(covered[i], alone[i] == 0 ? 1 : alone[i]) << x << " " << y;
    }
  // At 50 % each covered pixel is blend level 8 of the face's colour over it (away from the
  // diagonal, which both triangles blend).
  draw(50);
  const uint8_t colour = Shade(255, G.Back->ColourRemap[9]);
  EXPECT_EQ(Pixel(200, 100), Blend(8, colour, alone[(G.ViewHeight - 100) * 320 + 200]));
  EXPECT_EQ(Pixel(160, 120),
            Blend(8, colour, Blend(8, colour, alone[(G.ViewHeight - 120) * 320 + 160])));
  G3DFreeMesh(quad);
  G3DFreeMesh(flat);
}

TEST_F(Soft, TexturedFacesShowTheirImage) {
  MeshStuff* quad = nullptr;
  G3DLoadMesh("KEYQUAD.3DO", quad); // texture 2: the keyed disc
  G3DClearScreen(9, G);
  // Seen square on, 512 units at 512 deep: 127 pixels across.
  Add(quad, 0, 0, 512);
  G3DRenderFaces(G);
  const uint8_t* image = G.Back->Images[3].get();
  EXPECT_EQ(Pixel(160, 120), Shade(255, image[64 * 128 + 64])); // the disc's centre
  EXPECT_EQ(Pixel(100, 62), 9);                                 // a corner: colour 0, a hole
  EXPECT_EQ(Pixel(140, 120), Shade(255, image[64 * 128 + 44])); // the outer ring
  G3DFreeMesh(quad);
}

TEST_F(Soft, SpritesChooseTheirView) {
  MeshStuff* sprite = nullptr;
  G3DLoadMesh("SPRITE.3DO", sprite); // texture 3: images 10..17
  struct Case {
    int32_t cameraYaw, x, z, meshYaw;
    int32_t image;
  };
  const Case cases[] = {
      {8192, 1000, 0, 0, 10},   // direction 0 degrees: a = 20, view 0
      {0, 0, 1000, 0, 12},      // 90 degrees: a = 110, view 2
      {0, 0, 1000, 8192, 10},   // the mesh turned by 90 degrees
      {-8192, -1000, 0, 0, 14}, // 180 degrees: a = 200, view 4
  };
  for (const Case& c : cases) {
    G3DSetCamera(0, 0, 0, c.cameraYaw, 0, 0, G);
    Add(sprite, c.x, 0, c.z, 255, 0, c.meshYaw);
    ASSERT_EQ(G.FaceCount, 2);
    for (int half = 0; half < 2; ++half) {
      EXPECT_EQ(Record(half).Material, c.image) << c.x << " " << c.z << " " << c.meshYaw;
      EXPECT_EQ(Record(half).Sprite, 1);
      EXPECT_EQ(Record(half).Kind, KindKeyed);
      EXPECT_EQ(Record(half).Key, 1000);
      EXPECT_EQ(Record(half).Orientation, half == 0 ? 1 : 0);
    }
  }
  // Behind the near plane nothing is queued.
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  Add(sprite, 0, 0, 10);
  EXPECT_EQ(G.FaceCount, 0);
  G3DFreeMesh(sprite);
}

TEST_F(Soft, PicturesKeyedPlainAndStretched) {
  G3DLoadPicture(7, "PIC.PCX", G);
  const PictureStuff& pic = Pictures[7];
  G3DClearScreen(230, G);
  G3DDrawPicture(7, false, 0, 0, 0, 32 / 320.0f, 16 / 240.0f, G);
  G3DDrawPicture(7, true, 0, 100 / 320.0f, 0, 32 / 320.0f, 16 / 240.0f, G);
  G3DDrawPicture(7, false, 0, 0, 100 / 240.0f, 64 / 320.0f, 32 / 240.0f, G);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t c = pic.Pixels[y * 32 + x];
      const uint8_t drawn = Blend(0, Shade(255, c), 230);
      ASSERT_EQ(Pixel(x, y), drawn) << x << " " << y;
      ASSERT_EQ(Pixel(100 + x, y), c == 0 ? 230 : drawn) << x << " " << y;
      ASSERT_EQ(Pixel(2 * x + 1, 100 + 2 * y + 1), drawn) << x << " " << y;
    }
  // Half transparent: level 8. Off the right edge: clipped before the last column.
  G3DClearScreen(230, G);
  G3DDrawPicture(7, true, 50, 300 / 320.0f, 0, 32 / 320.0f, 16 / 240.0f, G);
  EXPECT_EQ(Pixel(300 + 3, 3), Blend(8, Shade(255, pic.Pixels[3 * 32 + 3]), 230));
  EXPECT_EQ(Pixel(319, 3), 230);
  G3DDrawPicture(4000, true, 0, 0, 0, 1, 1, G); // an empty slot: nothing
  G3DDrawPicture(7, true, 0, 0.5f, 0.5f, 0, 0.1f, G);
  EXPECT_EQ(Pixel(160, 121), 230);
}

TEST_F(Soft, StereoMixesTheTwoEyes) {
  const Palette normal = G.MainPalette;
  const std::vector<uint8_t> shade = G.ShadeTable;
  G3DStereoOn(255, 0, 0, 0, 255, 255, 30, G, &Screen);
  G3DStereoOn(255, 0, 0, 0, 255, 255, 30, G, &Screen); // twice keeps the saved palette
  // Entry 16 i + j: round(1.4 * ((X1 * i / 16 + X2 * j / 16) / 2)), at most 255.
  EXPECT_EQ(G.MainPalette[238], 155); // i = j = 14: (223 + 0) / 2 = 111
  EXPECT_EQ(G.MainPalette[256 + 238], 155);
  EXPECT_EQ(G.MainPalette[15], 0);         // red of j = 15 alone
  EXPECT_EQ(G.MainPalette[512 + 15], 167); // blue: 239 / 2 = 119, 166.6
  EXPECT_EQ(Screen.WindowPalette[238], 155);
  // White at full light is intensity 14 in both eyes: combined 16 * 14 + 14.
  G3DLoadPicture(7, "PIC.PCX", G);
  G3DClearScreen(0, G);
  G3DDrawPicture(7, true, 0, 0, 0, 32 / 320.0f, 16 / 240.0f, G);
  G3DShowFrame(&Screen, false, 0, 0, 320, 240, G);
  EXPECT_EQ(Screen.Index(2, 2), 238);
  EXPECT_EQ(Screen.Index(0, 0), 0);
  EXPECT_EQ(Screen.Palette[238], 155);
  G3DStereoOff(G, &Screen);
  EXPECT_EQ(G.MainPalette, normal);
  EXPECT_EQ(G.ShadeTable, shade);
}

TEST_F(Soft, StereoDrawsTheDisplacedEyeIntoTheHighBits) {
  MeshStuff* flat = nullptr;
  G3DLoadMesh("FLAT.3DO", flat);
  G3DStereoOn(255, 0, 0, 0, 255, 255, 200, G, &Screen);
  G3DClearScreen(0, G);
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  Add(flat, 0, 0, 1000);
  G3DRenderFaces(G);
  G3DShowFrame(&Screen, false, 0, 0, 320, 240, G);
  const uint8_t both = Screen.Index(160, 120);
  EXPECT_NE(both & 15, 0);
  EXPECT_NE(both >> 4, 0);
  // The camera's eye sees the square over x 128..192; the displaced eye, one gap to the
  // left, sees it 127 * 200 / 1001 = 25 pixels further right.
  EXPECT_NE(Screen.Index(140, 120) & 15, 0);
  EXPECT_EQ(Screen.Index(140, 120) >> 4, 0);
  EXPECT_EQ(Screen.Index(205, 120) & 15, 0);
  EXPECT_NE(Screen.Index(205, 120) >> 4, 0);
  G3DFreeMesh(flat);
}

TEST_F(Soft, PresentsTopRowFirstWithTheBitmapPalette) {
  G3DClearScreen(4, G);
  G3DDrawPicture(-1, false, 0, 0, 0, 1, 1, G);
  G.Back->View[static_cast<size_t>(G.ViewHeight - 0) * 320 + 5] = 99; // screen (5, 0)
  G3DShowFrame(&Screen, true, 10, 20, 320, 240, G);
  EXPECT_EQ(Screen.Width, 320);
  EXPECT_EQ(Screen.Height, 240);
  EXPECT_EQ(Screen.Index(5, 0), 99);
  EXPECT_EQ(Screen.Index(6, 0), 4);
  EXPECT_EQ(Screen.Palette, G.MainPalette);
  EXPECT_FALSE(Screen.Stretch); // same size: no stretching
  EXPECT_EQ(Screen.X, 10);
  G3DShowFrame(&Screen, true, 0, 0, 640, 480, G);
  EXPECT_TRUE(Screen.Stretch);
}

TEST_F(Soft, TwoInstancesSideBySide) {
  G3DStuff second;
  HeadlessSurface other;
  G3DStart(160, 120, second, &other);
  G3DLoadTextureList("TEST.LST", second);
  G3DSetFogColour(second, 255, 0, 0);
  G3DClearScreen(8, second);
  G3DClearScreen(4, G);
  MeshStuff* flat = nullptr;
  G3DLoadMesh("FLAT.3DO", flat);
  G3DSetCamera(0, 0, 0, 0, 0, 0, second);
  G3DAddMesh(flat, 0, 0, 300, 0, 0, 0, 0, 0, second);
  EXPECT_EQ(G.FaceCount, 0);
  G3DRenderFaces(second);
  G3DShowFrame(&other, false, 0, 0, 160, 120, second);
  EXPECT_EQ(other.Width, 160);
  EXPECT_EQ(other.Index(80, 60), NearestColour(second.MainPalette.data(), 255, 0, 0, 1, 254));
  EXPECT_EQ(Pixel(160, 120), 4);
  EXPECT_EQ(Shade(0, 50), NearestColour(G.MainPalette.data(), 0, 0, 0, 1, 254));
  // Pictures are shared by both.
  G3DLoadPicture(7, "PIC.PCX", second);
  G3DDrawPicture(7, false, 0, 0, 0, 1, 1, G);
  EXPECT_NE(Pixel(160, 120), 4);
  G3DFreeMesh(flat);
}

// One round of random drawing: a mesh of 8 vertices and 20 faces with coordinates up to
// `range`, any kind, material, light and transparency, lit by random lights, sometimes in
// stereo and under a picture; the frame is presented to Screen. With `behind` the camera
// looks along +z with no picture and no stereo, and the mesh lies wholly behind it.
void DrawRandomRound(int round, bool behind, G3DStuff& G, HeadlessSurface& Screen) {
  std::mt19937 random(11 + round);
  const auto any = [&](int32_t range) {
    return static_cast<int32_t>(static_cast<int64_t>(random() % (2ull * range + 1)) - range);
  };
  const int32_t ranges[] = {300, 5000, 100000, 2000000000};
  const std::array<int32_t, 2> sizes[] = {{64, 48}, {7, 3}, {1, 1}, {30, 17}};
  const auto size = sizes[round % 4];
  G3DStart(size[0], size[1], G, &Screen);
  G3DClearScreen(5, G);
  const int32_t range = behind ? ranges[random() % 3] : ranges[random() % 4];
  std::vector<std::array<int32_t, 3>> vertices(8);
  for (auto& v : vertices) v = {any(range), any(range), any(range)};
  std::vector<FaceStuff> faces(20);
  for (FaceStuff& f : faces)
    f = {static_cast<uint16_t>(random() % 9), static_cast<uint16_t>(random() % 9),
         static_cast<uint16_t>(random() % 9), static_cast<uint16_t>(random()),
         static_cast<uint16_t>(random() % 3), static_cast<uint16_t>(random() % 2),
         static_cast<uint16_t>(random() % 5), static_cast<uint16_t>(random() % 120)};
  MeshStuff* mesh = MakeMesh(vertices, faces);
  const int32_t cx = any(range), cy = any(range), cz = any(range);
  if (behind)
    G3DSetCamera(cx, cy, cz, 0, 0, 0, G);
  else
    G3DSetCamera(cx, cy, cz, any(32768), any(32768), any(32768), G);
  for (int i = 0; i < 3; ++i) G3DAddLight(any(range), any(range), any(range), G, any(range));
  const bool stereo = !behind && round % 5 == 0;
  if (stereo) G3DStereoOn(255, 0, 0, 0, 255, 255, any(range), G, &Screen);
  if (behind)
    G3DAddMesh(mesh, any(range), any(range), cz - 2 * range - 10, 0, 0, 0, any(400), any(150), G);
  else
    G3DAddMesh(mesh, any(range), any(range), any(range), any(32768), any(32768), any(32768),
               any(400), any(150), G);
  G3DRenderFaces(G);
  if (!behind)
    G3DDrawPicture(0, round % 2, any(150), any(3) * 0.7f, any(3) * 0.7f, any(4) * 0.9f,
                   any(4) * 0.9f, G);
  G3DShowFrame(&Screen, round % 3 == 0, 0, 0, size[0], size[1], G);
  if (stereo) G3DStereoOff(G, &Screen);
  G3DFreeMesh(mesh);
}

// Random meshes, up to the 32-bit limits, from random cameras into views of odd sizes.
// Besides not writing outside the bitmaps (the sanitizer build checks that), the pictures
// must hold: every frame has its view's size, a mesh behind the camera leaves the view
// cleared, the rounds in view draw something, and a round drawn again gives the same
// picture (nothing depends on memory left from an earlier round).
TEST_F(Soft, SurvivesAnyMeshAndCamera) {
  G3DLoadPicture(0, "PIC.PCX", G);
  int drew = 0, inView = 0;
  for (int round = 0; round < 200; ++round) {
    const bool behind = round % 7 == 3;
    DrawRandomRound(round, behind, G, Screen);
    ASSERT_EQ(Screen.Width, G.Width) << round;
    ASSERT_EQ(Screen.Height, G.Height) << round;
    const std::vector<uint8_t> picture = Screen.Pixels;
    const bool cleared =
        std::all_of(picture.begin(), picture.end(), [](uint8_t c) { return c == 5; });
    if (behind) {
      EXPECT_TRUE(cleared) << "round " << round << " drew what lies behind the camera";
    } else {
      ++inView;
      drew += !cleared;
    }
    DrawRandomRound(round, behind, G, Screen);
    EXPECT_EQ(Screen.Pixels, picture) << "round " << round << " drawn again";
  }
  EXPECT_GT(drew, inView / 5); // 45 of 171 rounds in view reach the picture
}

#if defined(__SSE2__)
// The packed rounding of the vertex transform must give Rounded's results in each lane,
// halves to even in any rounding mode, and hand back what it cannot round (beyond
// +-2147483646, NaN) so that Rounded saturates it.
TEST(SoftNumbers, RoundedPairRoundsAsRoundedDoes) {
  const double values[] = {
      0.5,           1.5,          2.5,           -0.5,       -1.5,       -2.5, 0.4999999999999999,
      -0.7,          3.49,         1e-9,          -1e-9,      0.0,        -0.0, 2147483645.5,
      -2147483645.5, 2147483646.0, -2147483646.0, 1234567.75, -7654321.25};
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    for (const double a : values)
      for (const double b : {0.5, -3.5, 12.25}) {
        int32_t first = 0, second = 0;
        ASSERT_TRUE(RoundedPair(_mm_setr_pd(a, b), first, second)) << a;
        EXPECT_EQ(first, Rounded(a)) << a << " mode " << mode;
        EXPECT_EQ(second, Rounded(b)) << b << " mode " << mode;
        // The four-wide rounding, each value in each lane.
        const double four[4] = {a, b, -a, -b};
        int32_t rounded[4];
        if (WidePaths()) {
          ASSERT_TRUE(RoundedFour(four, rounded)) << a;
          for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rounded[k], Rounded(four[k])) << four[k] << " mode " << mode;
        }
      }
  }
  std::fesetround(FE_TONEAREST);
  int32_t first = 0, second = 0;
  for (const double outside : {2147483646.5, -2147483646.5, 1e12, std::nan("")}) {
    EXPECT_FALSE(RoundedPair(_mm_setr_pd(outside, 1.0), first, second)) << outside;
    EXPECT_FALSE(RoundedPair(_mm_setr_pd(1.0, outside), first, second)) << outside;
    for (int lane = 0; lane < 4; ++lane) {
      double four[4] = {1.0, 2.0, 3.0, 4.0};
      four[lane] = outside;
      int32_t rounded[4];
      EXPECT_FALSE(RoundedFour(four, rounded)) << outside << " in lane " << lane;
    }
  }
}
#endif

// The wide texel path must give the one-by-one path's texels and stop at the same point:
// planes of every size up to the 32-bit limits, batches of any length (the last vector
// part-filled), and the points where the integer arithmetic would fault.
TEST(SoftNumbers, WideTexelsMatchOneByOne) {
  if (!WidePaths()) GTEST_SKIP() << "no wide path on this processor";
  std::mt19937 random(5);
  const auto any = [&](int64_t range) {
    return static_cast<int32_t>(static_cast<int64_t>(random() % (2 * range + 1)) - range);
  };
  const auto agree = [](const TexelPlane& plane, const std::vector<int32_t>& vx,
                        const std::vector<int32_t>& vy, const std::string& what) {
    const int32_t n = static_cast<int32_t>(vx.size());
    std::vector<int32_t> x = vx, y = vy, u[2], v[2];
    // What lies past the batch is no point of it, whatever it holds.
    for (int32_t k = 0; k < 8; ++k) x.push_back(k % 2 ? 0 : 1), y.push_back(0);
    int32_t good[2];
    for (int wide = 0; wide < 2; ++wide) {
      u[wide].assign(n + 8, 0), v[wide].assign(n + 8, 0);
      good[wide] = PlaneTexels(plane, wide, n, x.data(), y.data(), u[wide].data(), v[wide].data());
    }
    ASSERT_EQ(good[1], good[0]) << what;
    for (int32_t k = 0; k < good[0]; ++k)
      ASSERT_TRUE(u[1][k] == u[0][k] && v[1][k] == v[0][k]) << what << " point " << k;
  };
  const int64_t ranges[] = {50, 3000, 100000, 2147483647};
  for (int round = 0; round < 4000; ++round) {
    const int64_t range = ranges[round % 4];
    TexelPlane p;
    p.Nex = any(range), p.Ney = any(range), p.Nez = any(range), p.D = any(range);
    for (int k = 0; k < 3; ++k) p.P1[k] = any(range), p.E1[k] = any(range), p.E2[k] = any(range);
    p.Scale = round % 50 == 0 ? -1 : (round % 70 == 0 ? 0 : any(range));
    if (round % 90 == 0) p.D = INT32_MIN;
    const int axis = round % 3;
    p.I = axis == 0 ? 0 : (axis == 1 ? 2 : 1), p.J = axis == 0 ? 1 : (axis == 1 ? 0 : 2);
    p.Flip = round % 2;
    std::vector<int32_t> vx(random() % 40), vy(vx.size());
    for (size_t k = 0; k < vx.size(); ++k) vx[k] = any(range), vy[k] = any(range);
    agree(p, vx, vy, "round " + std::to_string(round));
  }
  // Depths of 0 and -1 (which faults only for the lowest D), at every place in a vector.
  TexelPlane p;
  p.Nex = 1, p.Ney = 3, p.Nez = 2, p.D = 900, p.Scale = 7;
  p.E1[0] = 40, p.E2[1] = -30, p.P1[2] = 5;
  for (const int32_t d : {900, INT32_MIN})
    for (const int32_t depth : {0, -1})
      for (int32_t at = 0; at < 11; ++at) {
        p.D = d;
        std::vector<int32_t> vx(11, 100), vy(11, 7);
        vx[at] = depth - 2 * 256 - 3 * 7;
        agree(p, vx, vy, "depth " + std::to_string(depth) + " at " + std::to_string(at));
      }
  // The scale -1 faults only where a cross product is the lowest integer.
  p.D = 256, p.Scale = -1, p.Nex = 0, p.Ney = 0, p.Nez = 1, p.P1[0] = INT32_MIN, p.P1[1] = 0;
  p.E1[0] = 0, p.E2[0] = 0, p.E2[1] = 1, p.E1[1] = 0, p.P1[2] = 0;
  agree(p, std::vector<int32_t>(9, 0), std::vector<int32_t>(9, 0), "lowest cross product");
  // Texel numerators about 2^23, where the wide path changes how it divides, in every
  // rounding mode: with depth 1 at the centre, u = v = -P1[0] / Scale.
  p = TexelPlane{};
  p.Nez = 1, p.D = 256, p.E2[1] = 1, p.E1[1] = -1;
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    for (const int32_t scale : {3, -7, 1 << 22, (1 << 23) - 1, 1 << 23, 16777215})
      for (const int32_t numerator : {(1 << 23) - 1, 1 << 23, (1 << 23) + 1, 16777213, 16777215,
                                      -((1 << 23) - 1), -(1 << 23), 2147483647}) {
        p.P1[0] = -numerator, p.Scale = scale;
        agree(p, std::vector<int32_t>(8, 0), std::vector<int32_t>(8, 0),
              std::to_string(numerator) + " / " + std::to_string(scale));
      }
  }
  std::fesetround(FE_TONEAREST);
  // Lanes past the batch never count as a failure (depth 0 at the second one).
  p.Nex = 1, p.Nez = 0, p.Scale = 3;
  agree(p, {5, 6, 7}, {1, 1, 1}, "past the batch");
}

// A segment's first texel and steps: held to the image (u to 126 after a row's left end),
// steps truncated toward zero; both paths alike over random rows of segments.
TEST(SoftNumbers, SegmentStepsHoldAndTruncate) {
  std::vector<Divisor> byLength(65);
  for (int32_t k = 1; k <= 64; ++k) byLength[k] = Divisor(k);
  // Points from index 1; index 0 is the readable one before the first.
  const auto steps = [&](bool vector, std::vector<int32_t> length, std::vector<int32_t> u,
                         std::vector<int32_t> v) {
    const int32_t n = static_cast<int32_t>(length.size()) - 1;
    for (auto* points : {&length, &u, &v}) points->resize(points->size() + 8, 0);
    std::vector<std::vector<int32_t>> out(4, std::vector<int32_t>(n + 9, 0));
    SegmentSteps(vector, n, length.data() + 1, u.data() + 1, v.data() + 1, byLength.data(),
                 out[0].data() + 1, out[1].data() + 1, out[2].data() + 1, out[3].data() + 1);
    return out;
  };
  // A left end at u 200, v -3; a segment of 4 to u -5, v 300; one of 3 to u 127, v 64;
  // then a row of one pixel.
  const std::vector<int32_t> length = {0, -1, 4, 3, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<int32_t> u = {0, 200, -5, 127, 90, 90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<int32_t> v = {0, -3, 300, 64, 12, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const bool vector : {false, true}) {
    const auto out = steps(vector, length, u, v);
    EXPECT_EQ(out[0][2], 126) << vector; // held after a left end
    EXPECT_EQ(out[1][2], 0);
    EXPECT_EQ(out[2][2], -126 * 256 / 4);
    EXPECT_EQ(out[3][2], 127 * 256 / 4);
    EXPECT_EQ(out[0][3], 0); // the end before was held to 0
    EXPECT_EQ(out[1][3], 127);
    EXPECT_EQ(out[2][3], 127 * 256 / 3); // 10837.33 truncated
    EXPECT_EQ(out[3][3], -(63 * 256) / 3);
  }
  if (!WidePaths()) return;
  std::mt19937 random(8);
  for (int round = 0; round < 500; ++round) {
    std::vector<int32_t> len = {0}, us = {0}, vs = {0};
    while (len.size() < 60) {
      len.push_back(-1);
      for (int segments = 1 + random() % 4; segments > 0; --segments)
        len.push_back(static_cast<int32_t>(random() % 65));
    }
    for (size_t k = 1; k < len.size(); ++k)
      us.push_back(static_cast<int32_t>(random() % 600) - 300),
          vs.push_back(static_cast<int32_t>(random() % 600) - 300);
    const auto one = steps(false, len, us, vs), wide = steps(true, len, us, vs);
    for (size_t k = 1; k < len.size(); ++k) {
      if (len[k] < 0) continue;
      ASSERT_TRUE(one[0][k] == wide[0][k] && one[1][k] == wide[1][k]) << round << " " << k;
      if (len[k] > 0) {
        ASSERT_TRUE(one[2][k] == wide[2][k] && one[3][k] == wide[3][k]) << round << " " << k;
      }
    }
  }
}

// Pointing at the view: the ray through each pixel meets the box where it was drawn.
TEST_F(Soft, ThePixelRayMeetsWhatIsDrawnThere) {
  Start(320, 240);
  MeshStuff* box = pick_check::Box(200, 15);
  pick_check::RaysMeetWhatIsDrawn(
      G, 200, 2,
      [&](const pick_check::Camera& c, int32_t x, int32_t y, int32_t z) {
        pick_check::DrawBox(G, box, c, x, y, z);
      },
      [&](int32_t x, int32_t y) { return Pixel(x, y) != 0; });
  G3DFreeMesh(box);
}

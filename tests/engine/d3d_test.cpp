// The Direct3D build of the engine drawn offscreen: its field and far plane, an upright
// picture of the same handedness as the other builds, the clamped up vector, smooth flat
// shading, pictures, the back buffer of the first start and full screen over the desktop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/d3d/d3d.h"
#include "engine/g3d.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "host/sdl/sdl_gl_surface.h"
#include "media/content_path.h"
#include "support/temp_dir.h"
#include "tests/engine/pick_check.h"
#include "tests/engine/test_content.h"
#include "tools/render/indexed_png.h"

namespace {

using Rgb = std::array<int, 3>;

// A square of two flat triangles facing the camera along +Z, centred on (x, y, z).
MeshStuff* FlatSquare(int32_t x, int32_t y, int32_t z, int32_t half, uint16_t colour) {
  MeshStuff* mesh = nullptr;
  G3DNewMesh(mesh, 3, 1);
  const int32_t corners[4][2] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
  for (int i = 0; i < 4; ++i)
    mesh->X[i] = x + corners[i][0], mesh->Y[i] = y + corners[i][1], mesh->Z[i] = z;
  mesh->Faces[0] = {0, 1, 2, colour, 0, 1, 3, 0};
  mesh->Faces[1] = {0, 2, 3, colour, 0, 1, 3, 0};
  return mesh;
}

class D3DTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTestContent(Content.Path.string());
    SetContentRoot(Content.Path.string());
    for (PictureStuff& picture : Pictures) picture = PictureStuff{};
  }
  void TearDown() override {
    G3DStop(Screen.get());
    for (MeshStuff*& mesh : Meshes) G3DFreeMesh(mesh);
  }
  void Start(int32_t w = 320, int32_t h = 240) {
    Screen = std::make_unique<SdlOffscreenSurface>(w, h, GlContextRequest{3, 3, true});
    G3DStart(w, h, G, Screen.get());
    G3DLoadTextureList("TEST.LST", G);
    G3DSetFogColour(G, 0, 0, 0);
  }
  // One scene: cleared to black, lit by nothing but the meshes' own light 255.
  void Draw(const std::vector<MeshStuff*>& meshes, int32_t yaw = 0, int32_t pitch = 0) {
    G3DClearScreen(0, G);
    G3DSetCamera(0, 0, 0, yaw, pitch, 0, G);
    for (MeshStuff* m : meshes) G3DAddMesh(m, 0, 0, 0, 0, 0, 0, 255, 0, G);
    G3DRenderFaces(G);
  }
  void Show() { G3DShowFrame(Screen.get(), false, 0, 0, G.Width, G.Height, G); }
  MeshStuff* Keep(MeshStuff* mesh) {
    Meshes.push_back(mesh);
    return mesh;
  }
  Rgb At(int32_t x, int32_t y) const {
    const size_t i = (static_cast<size_t>(y) * Screen->Width + x) * 3;
    return {Screen->Rgb[i], Screen->Rgb[i + 1], Screen->Rgb[i + 2]};
  }
  bool Lit(int32_t x, int32_t y) const {
    const Rgb c = At(x, y);
    return c[0] + c[1] + c[2] > 30;
  }
  // Lit pixels along a row.
  int32_t LitInRow(int32_t y) const {
    int32_t n = 0;
    for (int32_t x = 0; x < Screen->Width; ++x) n += Lit(x, y);
    return n;
  }
  // A picture file of w x h: colour 0 round the edge, colour c inside.
  void WritePicture(const std::string& name, int32_t w, int32_t h, uint8_t c) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, c);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) pixels[y * w + x] = 0;
    WritePcx(name, w, h, pixels);
  }

  void WritePcx(const std::string& name, int32_t w, int32_t h, const std::vector<uint8_t>& pixels) {
    const std::vector<uint8_t> file = EncodePcx(w, h, pixels, TestMainPalette());
    std::ofstream(Content.Path / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  // A picture file of w x h in four quarters: red, green over blue, white.
  void WriteQuarters(const std::string& name, int32_t w, int32_t h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        pixels[y * w + x] = y < h / 2 ? (x < w / 2 ? 1 + 5 * 36 : 1 + 5 * 6)
                                      : (x < w / 2 ? 1 + 5 : 1 + 5 * 36 + 5 * 6 + 5);
    WritePcx(name, w, h, pixels);
  }

  HeadlessHost Host;
  TempDir Content;
  std::unique_ptr<SdlOffscreenSurface> Screen;
  G3DStuff G;
  std::vector<MeshStuff*> Meshes;
};

const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255};

void ExpectNear(const Rgb& got, const Rgb& want, int tolerance, const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
}

} // namespace

TEST_F(D3DTest, StartSetsTheViewOfThisBuild) {
  Start(320, 240);
  EXPECT_EQ(G.Near, 1);
  EXPECT_EQ(G.ViewWidth, 320);
  EXPECT_EQ(G.ViewHeight, 239);
  EXPECT_EQ(G.ShadeTable.size(), 256u);
  EXPECT_FALSE(G.StereoKey) << "F8 does nothing in this build";
  EXPECT_FALSE(G.ScreenModeKey) << "F6 does nothing in this build";
  // 24 bits of depth with 8 of stencil, which every driver here offers.
  ASSERT_TRUE(D3D().Device);
  EXPECT_EQ(D3D().Device->Parameters().AutoDepthStencilFormat, D3DFormat::D24S8);
}

// The vertical scale is 1.3167 whatever the aspect: a square 200 units wide at depth 1000
// covers 2 x 0.13167 x CentreY pixels each way.
TEST_F(D3DTest, FieldOfViewFromScaleAndViewWidth) {
  for (const auto& [w, h] : {std::pair{320, 240}, std::pair{320, 200}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Start(w, h);
    Draw({Keep(FlatSquare(0, 0, 1000, 100, 9))});
    Show();
    const double want = 2 * 0.13167 * (h / 2);
    EXPECT_NEAR(LitInRow(h / 2), want, 1.5);
    int32_t tall = 0;
    for (int32_t y = 0; y < h; ++y) tall += Lit(w / 2, y);
    EXPECT_NEAR(tall, want, 1.5);
    G3DStop(Screen.get());
  }
}

// +X is on the right and +Y at the top, as in the other builds; a quarter turn of yaw
// looks along +X with -Z on the right.
TEST_F(D3DTest, PictureIsUprightWithTheEnginesHandedness) {
  Start();
  Draw({Keep(FlatSquare(300, 200, 1000, 50, 9))});
  Show();
  EXPECT_TRUE(Lit(160 + 50, 120 - 35));
  EXPECT_FALSE(Lit(160 - 50, 120 - 35));
  EXPECT_FALSE(Lit(160 + 50, 120 + 35));

  MeshStuff* side = Keep(FlatSquare(0, 0, 0, 50, 9));
  for (int32_t i = 0; i < 4; ++i) { // turned to face -X, placed at x 1000, z -300
    const int32_t z = side->X[i];
    side->X[i] = 1000;
    side->Z[i] = -300 + z;
  }
  side->Faces[0].DoubleSided = side->Faces[1].DoubleSided = 1;
  Draw({side}, 8192);
  Show();
  EXPECT_TRUE(Lit(160 + 50, 120));
  EXPECT_FALSE(Lit(160 - 50, 120));
}

TEST_F(D3DTest, FarPlaneClipsBeyond16384Units) {
  Start();
  Draw({Keep(FlatSquare(0, 0, 16000, 4000, 9))});
  Show();
  EXPECT_TRUE(Lit(160, 120)) << "inside the far plane";
  Draw({Keep(FlatSquare(0, 0, 16500, 4000, 9))});
  Show();
  EXPECT_FALSE(Lit(160, 120)) << "beyond it";
}

// Straight up (pitch a quarter turn) or down, whatever the yaw, the view stays valid and
// shows what is above or below.
TEST_F(D3DTest, LookingStraightUpOrDown) {
  Start();
  MeshStuff* above = Keep(FlatSquare(0, 0, 0, 200, 9));
  MeshStuff* below = Keep(FlatSquare(0, 0, 0, 200, 9));
  for (int32_t i = 0; i < 4; ++i) {
    above->Z[i] = above->Y[i], above->Y[i] = 1000;
    below->Z[i] = below->Y[i], below->Y[i] = -1000;
  }
  for (MeshStuff* m : {above, below}) m->Faces[0].DoubleSided = m->Faces[1].DoubleSided = 1;
  for (int32_t yaw : {0, 8192, -5000}) {
    SCOPED_TRACE(yaw);
    Draw({above}, yaw, 8192);
    Show();
    EXPECT_TRUE(Lit(160, 120)) << "up";
    Draw({below}, yaw, -8192);
    Show();
    EXPECT_TRUE(Lit(160, 120)) << "down";
    Draw({below}, yaw, 8192);
    Show();
    EXPECT_FALSE(Lit(160, 120)) << "up, the floor out of sight";
  }
}

// A flat face with a light by one corner is bright there and darkens smoothly across.
TEST_F(D3DTest, FlatFacesShadeAcrossTheirCorners) {
  Start();
  MeshStuff* tri = nullptr;
  G3DNewMesh(tri, 2, 0);
  Keep(tri);
  const int32_t corners[3][3] = {{-400, -300, 1000}, {-400, 300, 1000}, {400, -300, 1000}};
  for (int i = 0; i < 3; ++i)
    tri->X[i] = corners[i][0], tri->Y[i] = corners[i][1], tri->Z[i] = corners[i][2];
  tri->Faces[0] = {0, 1, 2, 9, 0, 1, 3, 0};
  G3DClearScreen(0, G);
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  G3DAddLight(-400, -300, 1000, G, 1000);
  G3DAddMesh(tri, 0, 0, 0, 0, 0, 0, 0, 0, G);
  G3DRenderFaces(G);
  Show();
  // Along the bottom edge, from the lit corner toward the dark one.
  const int32_t y = 120 + 300 * 1.3167 * 120 / 1000 - 3;
  int previous = 1000;
  int changes = 0;
  for (int32_t x = 120; x <= 200; x += 20) {
    const Rgb c = At(x, y);
    const int sum = c[0] + c[1] + c[2];
    EXPECT_LT(sum, previous) << "at x " << x;
    changes += sum != previous;
    previous = sum;
  }
  EXPECT_GE(changes, 4);
  const Rgb dark = At(205, 120);
  EXPECT_LT(dark[0] + dark[1] + dark[2], 30) << "the unlit corner is black";
}

// Keyed pictures leave colour 0 out and keep their transparency; unkeyed ones show colour 0.
TEST_F(D3DTest, PicturesKeyedAndTranslucent) {
  Start();
  WritePicture("SOLID.PCX", 8, 8, 1 + 5 * 36); // red
  G3DLoadPicture(7, "SOLID.PCX", G);
  const uint8_t blue = 6; // the colour cube's (0, 0, 255)
  G3DClearScreen(blue, G);
  G3DDrawPicture(7, true, 0, 0, 0, 0.5f, 1, G);
  G3DDrawPicture(7, true, 80, 0.5f, 0, 0.5f, 1, G);
  Show();
  ExpectNear(At(80, 120), {255, 0, 0}, 2, "keyed, opaque");
  ExpectNear(At(240, 120), {51, 0, 204}, 3, "keyed, 80 % transparent");
  ExpectNear(At(1, 120), {0, 0, 255}, 3, "keyed border");
  G3DClearScreen(blue, G);
  G3DDrawPicture(7, false, 0, 0, 0, 1, 1, G);
  Show();
  ExpectNear(At(1, 120), {0, 0, 0}, 3, "unkeyed border shows colour 0");
}

// After a restart at another size (another resolution, a window of another shape) the back
// buffer takes that size, and what was loaded before is kept.
TEST_F(D3DTest, BackBufferFollowsTheViewsSize) {
  Start(320, 240);
  WritePicture("SOLID.PCX", 8, 8, 1 + 5 * 36);
  G3DLoadPicture(7, "SOLID.PCX", G);
  G3DStart(640, 480, G, Screen.get());
  EXPECT_EQ(D3D().BufferWidth, 640);
  EXPECT_EQ(D3D().BufferHeight, 480);
  EXPECT_EQ(G.Width, 640);
  Screen->Resize(640, 480);
  G3DClearScreen(6, G);
  G3DDrawPicture(7, false, 0, 0, 0, 0.5f, 1, G);
  Show();
  ASSERT_EQ(Screen->Width, 640);
  ASSERT_EQ(Screen->Height, 480);
  ExpectNear(At(160, 240), {255, 0, 0}, 2, "left half");
  ExpectNear(At(480, 240), {0, 0, 255}, 2, "right half");
  // Each of the picture's 8 columns became 40 back-buffer pixels: its border column covers
  // the first 40, blending into the red only toward its end.
  ExpectNear(At(10, 240), {0, 0, 0}, 8, "border");
}

// Full screen covers the desktop with the window and stretches the frame over all of it: a
// frame of four coloured quarters fills the 640 x 480 client area corner to corner, its
// quarters meeting in the middle (shown unstretched, even centred, the corners stay black).
TEST_F(D3DTest, FullScreenStretchesOverTheWholeClientArea) {
  Start(320, 240);
  WriteQuarters("QUARTERS.PCX", 64, 48); // 5 back-buffer pixels a texel
  G3DLoadPicture(7, "QUARTERS.PCX", G);
  Screen->Resize(640, 480);
  G3DFullScreen(Screen.get(), G);
  EXPECT_TRUE(Screen->FullScreen);
  EXPECT_TRUE(G.FullScreen);
  G3DClearScreen(0, G);
  G3DDrawPicture(7, false, 0, 0, 0, 1, 1, G);
  Show();
  EXPECT_EQ(Screen->Width, 640);
  EXPECT_EQ(Screen->Height, 480);
  struct Spot {
    int32_t X, Y;
    Rgb Want;
  } spots[] = {{8, 8, Red},     {631, 8, Green},   {8, 471, Blue},   {631, 471, White},
               {310, 230, Red}, {330, 230, Green}, {310, 250, Blue}, {330, 250, White},
               {160, 120, Red}, {480, 360, White}};
  for (const Spot& s : spots) ExpectNear(At(s.X, s.Y), s.Want, 3, "full screen");
  G3DWindowed(Screen.get(), G);
  EXPECT_FALSE(Screen->FullScreen);
  Show();
  EXPECT_EQ(Screen->Width, 320) << "windowed: the view's own rectangle";
  ExpectNear(At(8, 8), Red, 3, "windowed");
  ExpectNear(At(311, 231), White, 3, "windowed");
}

// A picture of a size that is no power of two (38 x 23) drawn at its own size lands on whole
// pixels: its first and last columns and rows are its border's, the pixels beside them the
// background's.
TEST_F(D3DTest, APictureOfOddSizeAtItsOwnSizeKeepsItsEdges) {
  Start();
  std::vector<uint8_t> pixels(38 * 23, 1 + 5 * 36); // red inside
  for (int32_t y = 0; y < 23; ++y)
    for (int32_t x = 0; x < 38; ++x)
      if (x == 0 || y == 0 || x == 37 || y == 22) pixels[y * 38 + x] = 1 + 5 * 6; // green border
  WritePcx("ODD.PCX", 38, 23, pixels);
  G3DLoadPicture(9, "ODD.PCX", G);
  G3DClearScreen(6, G); // blue
  G3DDrawPicture(9, false, 0, 50 / 320.0f, 40 / 240.0f, 38 / 320.0f, 23 / 240.0f, G);
  Show();
  struct Spot {
    int32_t X, Y;
    Rgb Want;
  } spots[] = {{50, 40, Green}, {87, 40, Green}, {50, 62, Green}, {87, 62, Green},
               {68, 40, Green}, {50, 51, Green}, {51, 41, Red},   {86, 61, Red},
               {49, 51, Blue},  {88, 51, Blue},  {68, 39, Blue},  {68, 63, Blue}};
  for (const Spot& s : spots) {
    SCOPED_TRACE(std::to_string(s.X) + "," + std::to_string(s.Y));
    ExpectNear(At(s.X, s.Y), s.Want, 2, "odd picture");
  }
}

// Images keep the size their file states: a 48 x 24 image of four quarters is spread over a
// whole face, not read as the corner of a 128 x 128 one.
TEST_F(D3DTest, ImagesOfAnySizeCoverTheirFaces) {
  Start();
  WriteQuarters("SMALL.PCX", 48, 24);
  std::ofstream(Content.Path / "SMALL.LST")
      << "Small list\r\n#images\r\n0=SMALL.PCX\r\n\r\n#textures\r\n0=0-0\r\n";
  G3DLoadTextureList("SMALL.LST", G);
  MeshStuff* square = nullptr;
  G3DNewMesh(square, 3, 1);
  Keep(square);
  const int32_t xs[4] = {-256, 256, 256, -256}, ys[4] = {256, 256, -256, -256};
  for (int i = 0; i < 4; ++i) square->X[i] = xs[i], square->Y[i] = ys[i], square->Z[i] = 0;
  square->Faces[0] = {0, 1, 2, 0, 0, 0, KindTextured, 0};
  square->Faces[1] = {2, 3, 0, 0, 1, 0, KindTextured, 0};
  G3DClearScreen(0, G);
  G3DSetCamera(0, 0, -900, 0, 0, 0, G);
  G3DAddMesh(square, 0, 0, 0, 0, 0, 0, 255, 0, G);
  G3DRenderFaces(G);
  Show();
  // The square covers 160 +- 45 across and 120 +- 45 down.
  ExpectNear(At(130, 90), Red, 4, "top left");
  ExpectNear(At(190, 90), Green, 4, "top right");
  ExpectNear(At(130, 150), Blue, 4, "bottom left");
  ExpectNear(At(190, 150), White, 4, "bottom right");
}

// Keyed faces leave colour 0 out at any opacity and blend the rest; an unkeyed face takes
// no alpha from its texture, so colour 0 shows black, blended like the rest.
TEST_F(D3DTest, KeyedFacesWithTransparency) {
  Start();
  MeshStuff* keyed = nullptr;
  G3DLoadMesh("KEYQUAD.3DO", keyed); // the disc of image 3: yellow in blue, colour 0 round it
  Keep(keyed);
  MeshStuff* plain = nullptr;
  G3DNewMesh(plain, keyed->LastVertex, keyed->LastFace);
  Keep(plain);
  std::copy(keyed->X, keyed->X + keyed->LastVertex + 1, plain->X);
  std::copy(keyed->Y, keyed->Y + keyed->LastVertex + 1, plain->Y);
  std::copy(keyed->Z, keyed->Z + keyed->LastVertex + 1, plain->Z);
  for (int32_t i = 0; i <= keyed->LastFace; ++i) {
    plain->Faces[i] = keyed->Faces[i];
    plain->Faces[i].Kind = KindTextured;
  }
  struct Case {
    const char* What;
    MeshStuff* Mesh;
    int32_t Transparency;
    Rgb Centre, Corner;
  } cases[] = {{"keyed, opaque", keyed, 0, {254, 254, 0}, Blue},
               {"keyed, half", keyed, 50, {127, 127, 127}, Blue},
               {"unkeyed, half", plain, 50, {127, 127, 127}, {0, 0, 127}}};
  for (const Case& c : cases) {
    G3DClearScreen(6, G);
    G3DSetCamera(0, 0, -900, 0, 0, 0, G);
    G3DAddMesh(c.Mesh, 0, 0, 0, 0, 0, 0, 255, c.Transparency, G);
    G3DRenderFaces(G);
    Show();
    ExpectNear(At(160, 120), c.Centre, 3, c.What);
    ExpectNear(At(200, 160), c.Corner, 3, c.What); // in the square, outside the disc
  }
}

// A device made again (a lost device: a display change, a suspended laptop, a driver reset)
// gets every image and picture back, and the picture slots name their own textures: a
// picture loaded after the restart neither shows nor frees one loaded before it.
TEST_F(D3DTest, ADeviceMadeAgainDrawsTheSameFrame) {
  Start();
  MeshStuff* quad = nullptr;
  G3DLoadMesh("QUAD.3DO", quad);
  Keep(quad);
  WritePicture("RED.PCX", 8, 8, 1 + 5 * 36);
  WritePicture("GREEN.PCX", 8, 8, 1 + 5 * 6);
  G3DLoadPicture(3, "PIC.PCX", G);
  G3DLoadPicture(4, "RED.PCX", G);
  const auto frame = [&] {
    G3DClearScreen(230, G);
    G3DSetCamera(0, 0, -900, 0, 0, 0, G);
    G3DAddMesh(quad, 0, 0, 0, 0, 0, 0, 255, 0, G);
    G3DRenderFaces(G);
    G3DDrawPicture(3, true, 0, 0, 0, 0.3f, 0.3f, G);
    G3DDrawPicture(4, true, 0, 0.7f, 0, 0.3f, 0.3f, G);
    Show();
    return Screen->Rgb;
  };
  const std::vector<uint8_t> before = frame();
  G3DStop(Screen.get());
  G3DStart(320, 240, G, Screen.get());
  G3DLoadPicture(5, "GREEN.PCX", G);
  const std::vector<uint8_t> after = frame();
  ASSERT_EQ(after.size(), before.size());
  size_t differ = 0;
  for (size_t i = 0; i < after.size(); ++i) differ += std::abs(after[i] - before[i]) > 8;
  EXPECT_EQ(differ, 0u);
  ExpectNear(At(270, 36), {255, 0, 0}, 2, "the picture of slot 4");
  G3DClearScreen(230, G);
  G3DDrawPicture(5, true, 0, 0, 0, 1, 1, G);
  Show();
  ExpectNear(At(160, 120), {0, 255, 0}, 2, "the picture loaded after the restart");
  // Loading slot 5 again frees its own texture only.
  G3DLoadPicture(5, "GREEN.PCX", G);
  G3DClearScreen(230, G);
  G3DDrawPicture(4, true, 0, 0, 0, 1, 1, G);
  Show();
  ExpectNear(At(160, 120), {255, 0, 0}, 2, "slot 4 after slot 5 was loaded again");
}

TEST_F(D3DTest, NoContextIsFatalWithAClearMessage) {
  HeadlessSurface indexed; // has no OpenGL context
  try {
    G3DStart(320, 240, G, &indexed);
    FAIL() << "started without a context";
  } catch (const HostFatalError& e) {
    EXPECT_NE(std::string(e.what()).find("G3D: "), std::string::npos) << e.what();
  }
  // Nothing is drawn and nothing breaks afterwards.
  G3DClearScreen(0, G);
  G3DSetCamera(0, 0, 0, 0, 0, 0, G);
  G3DRenderFaces(G);
  G3DShowFrame(&indexed, false, 0, 0, 320, 240, G);
  EXPECT_EQ(indexed.Presents, 0);
}

// vorlin-render-d3d draws a scene file into an RGB PNG, and says where a scene goes wrong.
TEST(RenderD3D, DrawsSceneFilesIntoRgbPngs) {
  TempDir dir;
  WriteTestContent(dir.Path.string());
  const std::string tool = std::string(VORLIN_BIN_DIR) + "/vorlin-render-d3d";
  const std::string out = (dir.Path / "room.png").string();
  const std::string run = tool + " " + VORLIN_TESTS_DIR + "/golden/room.scene --out " + out +
                          " --data " + dir.Path.string();
  ASSERT_EQ(std::system(run.c_str()), 0);
  RgbImage image;
  ASSERT_TRUE(ReadRgbPng(out, image));
  EXPECT_EQ(image.Width, 320);
  EXPECT_EQ(image.Height, 240);

  const std::string bad = (dir.Path / "bad.scene").string();
  std::ofstream(bad) << "start 64 64\nmesh NONE.3DO 0 0 0 0 0 0 0 0\nshow\n";
  const std::string log = (dir.Path / "log").string();
  EXPECT_NE(std::system(
                (tool + " " + bad + " --out " + out + " --data " + dir.Path.string() + " 2>" + log)
                    .c_str()),
            0);
  std::ifstream in(log);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("line 2: G3D: The file NONE.3DO is missing"), std::string::npos) << said;
}

// Pointing at the view: the ray through each pixel meets the box where it was drawn.
TEST_F(D3DTest, ThePixelRayMeetsWhatIsDrawnThere) {
  Start(320, 240);
  MeshStuff* box = Keep(pick_check::Box(200, 15));
  pick_check::RaysMeetWhatIsDrawn(
      G, 200, 1,
      [&](const pick_check::Camera& c, int32_t x, int32_t y, int32_t z) {
        pick_check::DrawBox(G, box, c, x, y, z);
        Show();
      },
      [&](int32_t x, int32_t y) { return Lit(x, y); });
}

// The OpenGL back-end drawing offscreen: blending only below opacity 1, flat faces in corner
// 1's colour, the field and aspect of the view, the colour-mask stereoscopic mode, padded
// pictures, presentation into a larger drawable, a new context, and no context at all.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

#include "engine/g3d.h"
#include "engine/mesh.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_gl_surface.h"
#include "media/content_path.h"
#include "support/temp_dir.h"
#include "tests/engine/pick_check.h"
#include "tests/engine/test_content.h"

namespace {

struct Rgb {
  int R, G, B;
};

// One square facing the camera at z = 0, size units wide, of one material and kind.
MeshStuff* Square(int32_t size, uint16_t material, uint16_t kind) {
  MeshStuff* mesh = nullptr;
  G3DNewMesh(mesh, 3, 1);
  const int32_t h = size / 2;
  const int32_t xs[4] = {-h, h, h, -h}, ys[4] = {h, h, -h, -h};
  for (int i = 0; i < 4; ++i) mesh->X[i] = xs[i], mesh->Y[i] = ys[i], mesh->Z[i] = 0;
  mesh->Faces[0] = {0, 1, 2, material, 0, 0, kind, 0};
  mesh->Faces[1] = {0, 2, 3, material, 1, 0, kind, 0};
  return mesh;
}

class GlEngine : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTestContent(Content.Path.string());
    SetContentRoot(Content.Path.string());
    for (PictureStuff& picture : Pictures) picture = PictureStuff{};
    Start(160, 120);
  }
  void TearDown() override {
    G3DStop(Form.get());
    for (MeshStuff*& mesh : Meshes) G3DFreeMesh(mesh);
  }

  void Start(int32_t width, int32_t height) {
    if (!Form)
      Form = std::make_unique<SdlOffscreenSurface>(width, height);
    else
      Form->Resize(width, height);
    G3DStart(width, height, G, Form.get());
    G3DLoadTextureList("TEST.LST", G);
  }
  MeshStuff* Keep(MeshStuff* mesh) {
    Meshes.push_back(mesh);
    return mesh;
  }
  void Show() { G3DShowFrame(Form.get(), false, 0, 0, G.Width, G.Height, G); }
  Rgb At(int32_t x, int32_t y) const {
    const uint8_t* p = &Form->Rgb[(static_cast<size_t>(y) * Form->Width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  Rgb MainColour(int index) const {
    return {G.MainPalette[index], G.MainPalette[256 + index], G.MainPalette[512 + index]};
  }

  HeadlessHost Host;
  TempDir Content;
  G3DStuff G;
  std::unique_ptr<SdlOffscreenSurface> Form;
  std::vector<MeshStuff*> Meshes;
};

void ExpectNear(const Rgb& got, const Rgb& want, int tolerance = 3) {
  EXPECT_NEAR(got.R, want.R, tolerance);
  EXPECT_NEAR(got.G, want.G, tolerance);
  EXPECT_NEAR(got.B, want.B, tolerance);
}

} // namespace

// Texture 2 shows the keyed image: colour 0 round a disc. Drawn as an unkeyed face, its
// colour 0 shows black at opacity 1; at 0.99 it is blended away but still writes depth.
TEST_F(GlEngine, OpacityOneDrawsWithoutBlendingAndBelowItColourZeroVanishesButHides) {
  MeshStuff* plain = Keep(Square(1000, 2, KindTextured));
  MeshStuff* behind = Keep(Square(8000, 9, KindFlat));
  const Rgb grey = MainColour(230);
  for (const int32_t transparency : {0, 1}) {
    SCOPED_TRACE(transparency);
    G3DClearScreen(230, G);
    G3DSetCamera(0, 0, -2000, 0, 0, 0, G);
    G3DAddMesh(plain, 0, 0, 0, 0, 0, 0, 255, transparency, G);
    G3DRenderFaces(G);
    // A second pass without a new camera keeps the depth of the first: the far square
    // only shows where nothing nearer was drawn.
    G3DAddMesh(behind, 0, 0, 400, 0, 0, 0, 255, 0, G);
    G3DRenderFaces(G);
    Show();
    const Rgb corner = At(80 - 20, 60 - 20); // inside the square, outside the disc
    if (transparency == 0)
      ExpectNear(corner, {0, 0, 0});
    else
      ExpectNear(corner, grey);
    // Beyond the near square the far one shows.
    const Rgb outside = At(3, 3);
    EXPECT_GT(std::abs(outside.R - grey.R) + std::abs(outside.G - grey.G) +
                  std::abs(outside.B - grey.B),
              30);
  }
}

// The triangle's corner 1 is its lower left. A light there lights the whole face; a light
// at corner 2 (the top) leaves it black, however bright that corner is.
TEST_F(GlEngine, AFlatFaceLitDifferentlyAtItsCornersShowsCornerOnesColour) {
  MeshStuff* triangle = nullptr;
  G3DNewMesh(triangle, 2, 0);
  Keep(triangle);
  const int32_t xs[3] = {-300, 0, 300}, ys[3] = {-200, 250, -200};
  for (int i = 0; i < 3; ++i) triangle->X[i] = xs[i], triangle->Y[i] = ys[i], triangle->Z[i] = 0;
  triangle->Faces[0] = {0, 1, 2, 20, 0, 0, KindFlat, 0};
  const Palette colours = TestColourPalette();
  const double lit = 1.0 - 1.0 / 100; // a light of radius 99 at the corner itself
  const Rgb full{static_cast<int>(colours[20] / 256.0 * lit * 255),
                 static_cast<int>(colours[256 + 20] / 256.0 * lit * 255),
                 static_cast<int>(colours[512 + 20] / 256.0 * lit * 255)};
  struct Case {
    int32_t LightX, LightY;
    Rgb Want;
  } cases[] = {{-300, -200, full}, {0, 250, {0, 0, 0}}};
  for (const Case& c : cases) {
    G3DClearScreen(230, G);
    G3DSetCamera(0, 0, -800, 0, 0, 0, G);
    G3DAddLight(c.LightX, c.LightY, 0, G, 99);
    G3DAddMesh(triangle, 0, 0, 0, 0, 0, 0, 0, 0, G);
    G3DRenderFaces(G);
    Show();
    // Near each corner and in the middle: one colour.
    for (const auto& [x, y] : {std::pair{50, 80}, {80, 40}, {110, 80}, {80, 70}}) {
      SCOPED_TRACE(std::to_string(c.LightX) + " at " + std::to_string(x) + "," + std::to_string(y));
      ExpectNear(At(x, y), c.Want, 4);
    }
  }
}

TEST_F(GlEngine, TheFieldIs68DegreesWithTheViewsAspect) {
  struct Case {
    int32_t Width, Height;
    double Aspect;
  } cases[] = {{640, 480, 4.0 / 3.0}, {320, 200, 1.6}};
  // The field is atan(2.5) turned into degrees with 3.1415 for pi: 68.2 degrees.
  const double scale = 1.0 / std::tan(std::atan(2.5) * M_PI / 3.1415 / 2);
  EXPECT_NEAR(scale, 1.4757, 2e-3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    Start(c.Width, c.Height);
    G3DSetCamera(0, 0, 0, 0, 0, 0, G);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[5], scale, 2e-3);
    EXPECT_NEAR(m[0], scale / c.Aspect, 2e-3);
    // The engine's axes are left-handed: +x world is the right of the screen.
    EXPECT_GT(m[0], 0);
  }
}

// The camera's angles as a player sees them: a world point given as an offset from the
// camera lands where its place in the camera's own axes (x right, y up, z ahead) puts it,
// through the projection matrix the back-end leaves. Each camera-space place is worked out
// by hand from the angles; the last case mixes all three angles.
TEST_F(GlEngine, TheCameraTurnsPitchesAndRollsAsTheEngineSeesIt) {
  const double r = std::sqrt(0.5);
  struct Case {
    const char* What;
    int32_t Yaw, Pitch, Roll;
    double World[3], Camera[3];
  } cases[] = {
      {"yaw a quarter: ahead is +x, right is -z", 8192, 0, 0, {1000, 0, -200}, {200, 0, 1000}},
      {"yaw back a quarter: ahead is -x, right is +z",
       -8192,
       0,
       0,
       {-1000, 100, 300},
       {300, 100, 1000}},
      {"pitch an eighth up", 0, 4096, 0, {100, 1000, 1000}, {100, 0, 1000 / r}},
      {"pitch an eighth down", 0, -4096, 0, {0, -500, 1000}, {0, 500 * r, 1500 * r}},
      {"roll a quarter: +x is up, +y is left", 0, 0, 8192, {200, 100, 1000}, {-100, 200, 1000}},
      {"roll an eighth", 0, 0, 4096, {300, 0, 1000}, {300 * r, 300 * r, 1000}},
      {"yaw a half, roll an eighth", 16384, 0, 4096, {0, 300, -1000}, {-300 * r, 300 * r, 1000}},
  };
  const double scale = 1.0 / std::tan(std::atan(2.5) * M_PI / 3.1415 / 2), aspect = 80.0 / 60.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    G3DSetCamera(0, 0, 0, c.Yaw, c.Pitch, c.Roll, G);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    double clip[4] = {};
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) clip[row] += m[k * 4 + row] * (k < 3 ? c.World[k] / 20 : 1.0);
    ASSERT_GT(clip[3], 0) << "in front of the camera";
    EXPECT_NEAR(clip[0] / clip[3], scale / aspect * c.Camera[0] / c.Camera[2], 1e-3);
    EXPECT_NEAR(clip[1] / clip[3], scale * c.Camera[1] / c.Camera[2], 1e-3);
    // The engine's own view matrix agrees with the same hand-worked places.
    for (int row = 0; row < 3; ++row) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += G.ViewMatrix[row][k] * c.World[k];
      EXPECT_NEAR(v, c.Camera[row], 0.5) << "view matrix row " << row;
    }
  }
}

// Red-left glasses: the displaced eye, one gap to the camera's left, is drawn in red and the
// camera's own eye in blue (red/blue) or green (red/green), so a near square's red image lies
// to the right of the other one, which sits where the camera alone would draw it. Whatever
// the order of the two colours, the channel besides red follows them.
TEST_F(GlEngine, StereoDrawsTheLeftEyeInRedAndTheRightInBlueOrGreen) {
  const Palette colours = TestColourPalette();
  uint16_t bright = 1;
  while (colours[bright] < 120 || colours[256 + bright] < 120 || colours[512 + bright] < 120)
    ++bright;
  MeshStuff* square = Keep(Square(100, bright, KindFlat));
  struct Case {
    const char* Mode;
    uint8_t Colours[6];
    bool Green; // the right eye's channel
  } cases[] = {{"red/blue", {255, 0, 0, 0, 255, 255}, false},
               {"red/green", {255, 0, 0, 0, 230, 0}, true},
               {"red/green, green first", {0, 230, 0, 255, 0, 0}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    const uint8_t* k = c.Colours;
    G3DStereoOn(k[0], k[1], k[2], k[3], k[4], k[5], 30, G, Form.get());
    G3DClearScreen(0, G);
    G3DSetCamera(0, 0, -300, 0, 0, 0, G);
    G3DAddMesh(square, 0, 0, 0, 0, 0, 0, 255, 0, G);
    G3DRenderFaces(G);
    Show();
    G3DStereoOff(G, Form.get());
    double redX = 0, otherX = 0;
    int red = 0, other = 0, wrong = 0;
    for (int32_t y = 0; y < 120; ++y)
      for (int32_t x = 0; x < 160; ++x) {
        const Rgb p = At(x, y);
        const int second = c.Green ? p.G : p.B, unused = c.Green ? p.B : p.G;
        if (unused > 0) ++wrong;
        if (p.R > 0) redX += x, ++red;
        if (second > 0) otherX += x, ++other;
      }
    EXPECT_EQ(wrong, 0);
    ASSERT_GT(red, 100);
    ASSERT_GT(other, 100);
    // The camera's eye: centred. The left eye sees the square 30 units to its right, at a
    // depth of 330: 1.4757 / (4 / 3) * 30 / 330 of half the width, 8 pixels.
    EXPECT_NEAR(otherX / other, 79.5, 1.0);
    EXPECT_NEAR(redX / red - otherX / other, 8.0, 2.0);
  }
  // The clear colour: its grey in the eyes' channels, nothing in the other, which would
  // veil the right eye's picture through red/cyan glasses.
  G3DStereoOn(255, 0, 0, 0, 255, 255, 30, G, Form.get());
  const uint8_t yellow = 1 + 5 * 36 + 5 * 6;
  const Rgb colour = MainColour(yellow);
  const int grey = static_cast<int>((colour.R + colour.G + colour.B) / 3.0);
  G3DClearScreen(yellow, G);
  Show();
  ExpectNear(At(2, 2), {grey, 0, grey});
  G3DStereoOff(G, Form.get());
  // Off again, all channels are drawn.
  G3DClearScreen(0, G);
  G3DSetCamera(0, 0, -300, 0, 0, 0, G);
  G3DAddMesh(square, 0, 0, 0, 0, 0, 0, 255, 0, G);
  G3DRenderFaces(G);
  Show();
  const Rgb centre = At(80, 60);
  EXPECT_GT(centre.R, 100);
  EXPECT_GT(centre.G, 100);
  EXPECT_GT(centre.B, 100);
}

TEST_F(GlEngine, PicturesArePaddedToPowersOfTwoWithTheirExtents) {
  G3DLoadPicture(0, "PIC.PCX", G);
  G3DCutPicture(0, 2, 2, 3, 7, 10);
  const PictureStuff& cell = Pictures[10];
  EXPECT_EQ(cell.Width, 3);
  EXPECT_EQ(cell.Height, 7);
  EXPECT_FLOAT_EQ(cell.UExtent, 0.75f);
  EXPECT_FLOAT_EQ(cell.VExtent, 0.875f);
  EXPECT_EQ(cell.Pixels.size(), 4u * 8 * 4);
  EXPECT_NE(cell.Texture, 0u);
  EXPECT_FLOAT_EQ(Pictures[0].UExtent, 1.0f);
  EXPECT_FLOAT_EQ(Pictures[0].VExtent, 1.0f);
  // Drawn over the whole view, its colour 0 frame stays invisible even unkeyed.
  G3DClearScreen(230, G);
  G3DDrawPicture(0, false, 0, 0, 0, 1, 1, G);
  Show();
  ExpectNear(At(2, 2), MainColour(230));
  EXPECT_GT(std::abs(At(80, 60).R - MainColour(230).R) + std::abs(At(80, 60).G - MainColour(230).G),
            10);
}

// A picture whose padded side passes 8192 leaves its slot empty: few cards take such a
// texture, and a square one would take a gigabyte.
TEST_F(GlEngine, APictureBeyondTheLargestTextureLeavesItsSlotEmpty) {
  const std::vector<uint8_t> file =
      EncodePcx(8194, 2, std::vector<uint8_t>(8194 * 2, 5), TestMainPalette());
  std::ofstream(Content / "WIDE.PCX", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  G3DLoadPicture(7, "PIC.PCX", G);
  G3DLoadPicture(7, "WIDE.PCX", G);
  EXPECT_TRUE(Pictures[7].Pixels.empty());
  G3DDrawPicture(7, false, 0, 0, 0, 1, 1, G);
  G3DCutPicture(7, 0, 0, 4, 2, 8);
  EXPECT_TRUE(Pictures[8].Pixels.empty());
}

// A drawable larger than the view: the frame goes where the game presents it, and the rest
// of the drawable is black rather than whatever earlier frames left.
TEST_F(GlEngine, AViewInALargerDrawableIsPresentedAtItsRectangle) {
  Form->Resize(200, 150);
  G3DStart(100, 50, G, Form.get());
  G3DClearScreen(230, G);
  G3DShowFrame(Form.get(), false, 50, 50, 100, 50, G);
  // The viewport set on presenting holds from the next frame on.
  G3DClearScreen(230, G);
  G3DShowFrame(Form.get(), false, 50, 50, 100, 50, G);
  ASSERT_EQ(Form->Width, 100);
  ExpectNear(At(0, 0), MainColour(230));
  ExpectNear(At(99, 49), MainColour(230));
  Form->PresentGl(0, 0, 200, 150);
  ExpectNear(At(10, 10), {0, 0, 0});
  ExpectNear(At(60, 60), MainColour(230));
  ExpectNear(At(190, 140), {0, 0, 0});
}

// Stopped, with its context gone: a new context gets every texture and picture again.
TEST_F(GlEngine, ANewContextGetsTheTexturesAndPicturesAgain) {
  G3DLoadPicture(3, "PIC.PCX", G);
  G3DStop(Form.get());
  Form.reset();
  Form = std::make_unique<SdlOffscreenSurface>(160, 120);
  G3DStart(160, 120, G, Form.get());
  MeshStuff* quad = Keep(Square(1000, 1, KindTextured));
  G3DClearScreen(0, G);
  G3DSetCamera(0, 0, -700, 0, 0, 0, G);
  G3DAddMesh(quad, 0, 0, 0, 0, 0, 0, 255, 0, G);
  G3DRenderFaces(G);
  G3DDrawPicture(3, true, 0, 0, 0, 0.5f, 0.5f, G);
  Show();
  const Rgb face = At(120, 100), picture = At(40, 30);
  EXPECT_GT(face.R + face.G + face.B, 60);
  EXPECT_GT(picture.R + picture.G + picture.B, 60);
}

// Keyed faces leave colour 0 out and blend the rest by their opacity: the disc of image 3
// over a grey wall, at 0 and 50 percent.
TEST_F(GlEngine, KeyedFacesWithTransparency) {
  MeshStuff* keyed = Keep(Square(1000, 2, KindKeyed));
  const Rgb grey = MainColour(230), yellow{255, 255, 0};
  for (const int32_t transparency : {0, 50}) {
    SCOPED_TRACE(transparency);
    G3DClearScreen(230, G);
    G3DSetCamera(0, 0, -1400, 0, 0, 0, G);
    G3DAddMesh(keyed, 0, 0, 0, 0, 0, 0, 255, transparency, G);
    G3DRenderFaces(G);
    Show();
    const double a = 1 - transparency / 100.0, lit = 255 / 256.0;
    ExpectNear(At(80, 60),
               {static_cast<int>(a * lit * yellow.R + (1 - a) * grey.R),
                static_cast<int>(a * lit * yellow.G + (1 - a) * grey.G),
                static_cast<int>(a * lit * yellow.B + (1 - a) * grey.B)},
               4);
    ExpectNear(At(80 + 29, 60 + 29), grey); // in the square, outside the disc
  }
}

// Full screen asks the display for the view's size in multiples of 4 and draws the same
// frame; the window gets the view's own size back.
TEST_F(GlEngine, FullScreenAsksForTheViewRoundedToFours) {
  struct ModeSurface : SdlOffscreenSurface {
    using SdlOffscreenSurface::SdlOffscreenSurface;
    void SetFullScreen(bool on, int32_t w, int32_t h) override {
      FullScreen = on, Asked = {w, h};
      Resize(w, h);
    }
    std::pair<int32_t, int32_t> Asked;
  };
  G3DStop(Form.get());
  auto mode = std::make_unique<ModeSurface>(162, 122);
  ModeSurface* screen = mode.get();
  Form = std::move(mode);
  G3DStart(162, 122, G, Form.get());
  G3DLoadPicture(3, "PIC.PCX", G);
  G3DFullScreen(Form.get(), G);
  EXPECT_TRUE(G.FullScreen);
  EXPECT_TRUE(screen->FullScreen);
  EXPECT_EQ(screen->Asked, std::make_pair(160, 120));
  for (int frame = 0; frame < 2; ++frame) { // the viewport set on presenting holds next frame
    G3DClearScreen(230, G);
    G3DDrawPicture(3, false, 0, 0, 0, 1, 1, G);
    G3DShowFrame(Form.get(), false, 0, 0, 160, 120, G);
  }
  // PIC.PCX is 32 x 16: its colour 0 frame, 2 texels wide, is 10 x 15 pixels here; its
  // middle texel (16, 8) is colour 87 of the cube.
  ExpectNear(At(4, 6), MainColour(230));
  ExpectNear(At(155, 113), MainColour(230));
  ExpectNear(At(80, 60), MainColour(87), 6);
  ExpectNear(At(15, 60), MainColour(1 + 0 * 36 + 2 * 6 + 2), 6); // texel (3, 8)
  G3DWindowed(Form.get(), G);
  EXPECT_FALSE(G.FullScreen);
  EXPECT_FALSE(screen->FullScreen);
  EXPECT_EQ(screen->Asked, std::make_pair(162, 122));
}

// A surface without a context: every operation is safe and draws nothing.
TEST(GlEngineWithoutContext, EveryOperationDoesNothing) {
  HeadlessHost host;
  TempDir content;
  WriteTestContent(content.Path.string());
  SetContentRoot(content.Path.string());
  Surface none;
  G3DStuff g;
  G3DStart(64, 48, g, &none);
  G3DLoadTextureList("TEST.LST", g);
  G3DLoadPicture(1, "PIC.PCX", g);
  G3DLoadFonts(g);
  MeshStuff* quad = Square(100, 1, KindTextured);
  G3DSetFogColour(g, 10, 20, 30);
  G3DClearScreen(1, g);
  G3DSetCamera(0, 0, -300, 0, 0, 0, g);
  G3DAddMesh(quad, 0, 0, 0, 0, 0, 0, 255, 0, g);
  EXPECT_EQ(g.FaceCount, 2);
  G3DRenderFaces(g);
  EXPECT_EQ(g.FaceCount, 0);
  DrawText("HELLO", 1, 0.1f, 0.1f, g);
  G3DStereoOn(0, 230, 0, 255, 0, 0, 30, g, &none);
  G3DShowFrame(&none, false, 0, 0, 64, 48, g);
  G3DStop(&none);
  G3DFreeMesh(quad);
}

// Pointing at the view: the ray through each pixel meets the box where it was drawn.
TEST_F(GlEngine, ThePixelRayMeetsWhatIsDrawnThere) {
  Start(320, 240);
  MeshStuff* box = Keep(pick_check::Box(200, 15));
  pick_check::RaysMeetWhatIsDrawn(
      G, 200, 1,
      [&](const pick_check::Camera& c, int32_t x, int32_t y, int32_t z) {
        pick_check::DrawBox(G, box, c, x, y, z);
        Show();
      },
      [&](int32_t x, int32_t y) {
        const Rgb p = At(x, y);
        return p.R + p.G + p.B > 30;
      });
}

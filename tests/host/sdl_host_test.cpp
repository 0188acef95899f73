#include <SDL_opengl.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "host/sdl/sdl_gl_surface.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_surface.h"
#include "media/input.h"

namespace {

// SDL's offscreen driver gives windows and renderers without a display.
class SdlHostTest : public ::testing::Test {
protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
};

} // namespace

TEST(SdlKeys, PhysicalKeysMapToTheirCodes) {
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_A, 'A'},
      {SDL_SCANCODE_Z, 'Z'},
      {SDL_SCANCODE_0, '0'},
      {SDL_SCANCODE_9, '9'},
      {SDL_SCANCODE_F1, VK_F1},
      {SDL_SCANCODE_F12, VK_F12},
      {SDL_SCANCODE_APOSTROPHE, 222},
      {SDL_SCANCODE_UP, VK_UP},
      {SDL_SCANCODE_KP_5, VK_NUMPAD5},
      {SDL_SCANCODE_KP_ENTER, VK_RETURN},
      {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
      {SDL_SCANCODE_APPLICATION, 0},
  };
  for (const auto& [scancode, key] : cases) EXPECT_EQ(VirtualKeyOf(scancode), key) << scancode;
  EXPECT_EQ(VirtualKeyOfButton(SDL_BUTTON_LEFT), VK_LBUTTON);
  EXPECT_EQ(VirtualKeyOfButton(SDL_BUTTON_X1), 0);
}

TEST_F(SdlHostTest, EventsFillTheKeyTableAndEitherShiftHoldsShift) {
  SdlHost host;
  auto send = [](Uint32 type, SDL_Scancode s) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = s;
    SDL_PushEvent(&e);
  };
  send(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
  send(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT);
  send(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
  send(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  send(SDL_KEYUP, SDL_SCANCODE_SPACE);
  host.PumpInput();
  EXPECT_TRUE(Keys.Down[VK_SHIFT]);
  EXPECT_FALSE(Keys.Down[VK_SPACE]);
  EXPECT_TRUE(KeyDown(nullptr, VK_SPACE)); // tapped between two polls
  EXPECT_FALSE(KeyDown(nullptr, VK_SPACE));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  host.PumpInput();
  EXPECT_TRUE(host.CloseRequested);
}

namespace {

// Four by two pixels of colours 1 (red) and 2 (green) in a checker, red at the top-left.
struct CheckerFrame {
  uint8_t Pixels[4 * 2] = {1, 2, 1, 2, 2, 1, 2, 1};
  uint8_t Palette[768] = {};
  IndexedFrame Frame;
  CheckerFrame() {
    Palette[1] = 255;       // colour 1 red
    Palette[256 + 2] = 255; // colour 2 green
    Frame.Pixels = Pixels;
    Frame.Width = 4;
    Frame.Height = 2;
    Frame.Pitch = 4;
    Frame.Palette = Palette;
  }
};

} // namespace

// The software build's window, drawn through SDL's renderer or into the window's pixels.
class SdlPresenterTest : public ::testing::TestWithParam<SdlPresenter> {
protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
  std::unique_ptr<SdlSurface> Open(int width, int height) {
    host.OpenWindow("Vorlin", width, height);
    return std::make_unique<SdlSurface>(host.Window(), GetParam());
  }
  SdlHost host;
};

INSTANTIATE_TEST_SUITE_P(BothWays, SdlPresenterTest,
                         ::testing::Values(SdlPresenter::Renderer, SdlPresenter::WindowPixels),
                         [](const auto& info) {
                           return info.param == SdlPresenter::Renderer ? "Renderer"
                                                                       : "WindowPixels";
                         });

TEST_P(SdlPresenterTest, IndexedFramesAreShownThroughTheirPalette) {
  auto surface = Open(8, 4);
  ASSERT_EQ(surface->Presenter(), GetParam());
  CheckerFrame checker;
  checker.Frame.X = 2;
  checker.Frame.Y = 1;
  surface->PresentIndexed(checker.Frame);
  uint32_t out[8 * 4] = {};
  ASSERT_TRUE(surface->ReadPixels(out, 8, 4));
  EXPECT_EQ(out[1 * 8 + 2] & 0xFFFFFF, 0xFF0000u); // the frame's top-left, red
  EXPECT_EQ(out[1 * 8 + 3] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(out[2 * 8 + 2] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(out[0] & 0xFFFFFF, 0u); // outside the frame: black
}

namespace {

// Two by two: red, green on top; blue, white below.
const uint8_t QuadPixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

RgbFrame Quad(int32_t w, int32_t h) {
  RgbFrame f;
  f.Pixels = QuadPixels;
  f.Width = f.Height = 2;
  f.Pitch = 6;
  f.W = w;
  f.H = h;
  return f;
}

} // namespace

TEST_P(SdlPresenterTest, RgbPicturesAreScaledIntoTheirRectangle) {
  auto surface = Open(8, 4);
  surface->PresentRgb(Quad(8, 4));
  uint32_t out[8 * 4] = {};
  ASSERT_TRUE(surface->ReadPixels(out, 8, 4));
  EXPECT_EQ(out[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(out[7] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(out[3 * 8] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(out[3 * 8 + 7] & 0xFFFFFF, 0xFFFFFFu);
}

namespace {

// Clears the current context's buffer to a colour, through the context's own entry point.
void ClearTo(float r, float g, float b) {
  using ClearColor = void(APIENTRY*)(float, float, float, float);
  using Clear = void(APIENTRY*)(unsigned);
  reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"))(r, g, b, 1);
  reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"))(0x4000 /* colour buffer */);
}

// What the current context swapped into its window, read as 0xRRGGBB with a top-left
// origin: Mesa keeps it in the back buffer too (its front buffer under X reads back empty).
class SwappedPixels {
public:
  SwappedPixels(int width, int height) : Width(width), Height(height), Rgba(width * height * 4) {
    const auto gl = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    reinterpret_cast<void(APIENTRY*)(GLenum, GLuint)>(gl("glBindFramebuffer"))(GL_READ_FRAMEBUFFER,
                                                                               0);
    reinterpret_cast<void(APIENTRY*)(GLenum)>(gl("glReadBuffer"))(GL_BACK);
    reinterpret_cast<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
        gl("glReadPixels"))(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, Rgba.data());
  }
  int operator()(int x, int y) const {
    const uint8_t* p = &Rgba[((Height - 1 - y) * Width + x) * 4];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }

private:
  int Width, Height;
  std::vector<uint8_t> Rgba;
};

} // namespace

// These run on the display the tests get (Xvfb in CI), or SDL's offscreen driver without one.
TEST(SdlGlSurface, TheOffscreenSurfaceReadsBackThePresentedRectangleTopRowFirst) {
  for (const GlContextRequest request : {GlContextRequest{}, GlContextRequest{3, 3, true}}) {
    SdlOffscreenSurface surface(8, 6, request);
    ASSERT_TRUE(surface.MakeCurrent()) << request.Major;
    int32_t w = 0, h = 0;
    surface.DrawableSize(w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    ClearTo(1, 0, 0);
    surface.PresentGl(2, 1, 4, 3);
    ASSERT_EQ(surface.Width, 4);
    ASSERT_EQ(surface.Height, 3);
    EXPECT_EQ(surface.Rgb[0], 255);
    EXPECT_EQ(surface.Rgb[1], 0);
    // A rectangle reaching past the buffer is cut to it.
    surface.PresentGl(6, 4, 10, 10);
    EXPECT_EQ(surface.Width, 2);
    EXPECT_EQ(surface.Height, 2);
    surface.Resize(20, 10);
    surface.DrawableSize(w, h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
  }
}

TEST(SdlGlSurface, AWindowGetsTheContextAndItsDrawableIsTheClientArea) {
  SdlHost host;
  const SurfaceRequest request{SurfaceKind::Gl, GlContextRequest{}};
  try {
    host.OpenWindow("Vorlin", 64, 48, request);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no OpenGL window here: " << e.what();
  }
  EXPECT_TRUE(SDL_GetWindowFlags(host.Window()) & SDL_WINDOW_OPENGL);
  std::unique_ptr<Surface> surface = host.MakeSurface(request);
  ASSERT_TRUE(surface->MakeCurrent());
  int32_t w = 0, h = 0;
  surface->DrawableSize(w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  int depth = 0, red = 0;
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
  EXPECT_GE(depth, 16);
  EXPECT_EQ(red, 8);
  ClearTo(0, 0, 1);
  surface->PresentGl(0, 0, 64, 48);
  surface->ReleaseCurrent();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
}

// The loading card before the engine draws: an 8-bit frame through its palette, the window
// black round it, and the back-end's scissor and clear colour as they were.
TEST(SdlGlSurface, AnIndexedFrameIsShownThroughItsPaletteInTheWindow) {
  SdlHost host;
  const SurfaceRequest request{SurfaceKind::Gl, GlContextRequest{}};
  try {
    host.OpenWindow("Vorlin", 8, 4, request);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no OpenGL window here: " << e.what();
  }
  std::unique_ptr<Surface> surface = host.MakeSurface(request);
  ASSERT_TRUE(surface->MakeCurrent());
  const auto gl = [](const char* name) { return SDL_GL_GetProcAddress(name); };
  reinterpret_cast<void(APIENTRY*)(GLenum)>(gl("glEnable"))(GL_SCISSOR_TEST);
  reinterpret_cast<void(APIENTRY*)(float, float, float, float)>(gl("glClearColor"))(0.5f, 0, 0, 1);
  CheckerFrame checker;
  checker.Frame.X = 2;
  checker.Frame.Y = 1;
  // The window is mapped once the window system has answered.
  for (int i = 0; i < 10; ++i) host.PumpInput(), SDL_Delay(10);
  surface->PresentIndexed(checker.Frame);
  EXPECT_TRUE(reinterpret_cast<GLboolean(APIENTRY*)(GLenum)>(gl("glIsEnabled"))(GL_SCISSOR_TEST));
  GLfloat clear[4] = {};
  reinterpret_cast<void(APIENTRY*)(GLenum, GLfloat*)>(gl("glGetFloatv"))(GL_COLOR_CLEAR_VALUE,
                                                                         clear);
  EXPECT_FLOAT_EQ(clear[0], 0.5f);
  const SwappedPixels at(8, 4);
  EXPECT_EQ(at(2, 1), 0xFF0000); // the frame's top-left, red
  EXPECT_EQ(at(3, 1), 0x00FF00);
  EXPECT_EQ(at(2, 2), 0x00FF00);
  EXPECT_EQ(at(0, 0), 0); // outside the frame: black
  EXPECT_EQ(at(7, 3), 0);
}

// The game's 4 x 2 client area in a window of 20 x 8: four times, with a bar of two pixels
// at each side.
TEST_P(SdlPresenterTest, AScaledFrameFillsTheWindowWithItsAspectKept) {
  auto surface = Open(20, 8);
  Presentation p;
  p.Width = 4, p.Height = 2, p.Sharp = true;
  surface->SetPresentation(p);
  CheckerFrame checker;
  surface->PresentIndexed(checker.Frame);
  uint32_t out[20 * 8] = {};
  ASSERT_TRUE(surface->ReadPixels(out, 20, 8));
  EXPECT_EQ(out[0 * 20 + 2] & 0xFFFFFF, 0xFF0000u); // the frame's first pixel, 4 x 4
  EXPECT_EQ(out[3 * 20 + 5] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(out[0 * 20 + 6] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(out[4 * 20 + 2] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(out[0 * 20 + 1] & 0xFFFFFF, 0u); // the bars
  EXPECT_EQ(out[7 * 20 + 18] & 0xFFFFFF, 0u);
}

TEST(SdlGlSurface, MesasProcessorRasterisersAreToldFromGraphicsHardware) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"SWR (LLVM 12.0.0, 256 bits)", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& [name, cpu] : cases) EXPECT_EQ(RendererRunsOnTheProcessor(name), cpu) << name;
}

// A waiting screen sends its picture once; the window gets it again when it was uncovered
// or the picture changed.
TEST(SdlWindowPixels, AnUnchangedFrameIsSentAgainOnlyAfterTheWindowWasUncovered) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlHost host;
  host.OpenWindow("Vorlin", 8, 4);
  SdlSurface surface(host.Window(), SdlPresenter::WindowPixels);
  CheckerFrame checker;
  SDL_Surface* pixels = SDL_GetWindowSurface(host.Window());
  ASSERT_NE(pixels, nullptr);
  // The 4 x 2 frame is centred: its top-left pixel is the window's (2, 1).
  const auto scribble = [&] {
    const SDL_Rect spot{2, 1, 1, 1};
    SDL_FillRect(pixels, &spot, SDL_MapRGB(pixels->format, 0, 0, 255));
  };
  const auto topLeft = [&] {
    uint32_t out[8 * 4] = {};
    EXPECT_TRUE(surface.ReadPixels(out, 8, 4));
    return out[1 * 8 + 2] & 0xFFFFFF;
  };
  surface.PresentIndexed(checker.Frame);
  EXPECT_EQ(topLeft(), 0xFF0000u);
  scribble();
  surface.PresentIndexed(checker.Frame);
  EXPECT_EQ(topLeft(), 0x0000FFu) << "the same picture was sent again";

  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(host.Window());
  SDL_PushEvent(&exposed);
  surface.PresentIndexed(checker.Frame);
  EXPECT_EQ(topLeft(), 0xFF0000u) << "an uncovered window stayed as it was";

  for (const bool paletteChanges : {false, true}) {
    scribble();
    if (paletteChanges)
      checker.Palette[1] = 254; // colour 1 a shade darker
    else
      checker.Pixels[7] = 2; // a pixel far from the scribble
    surface.PresentIndexed(checker.Frame);
    EXPECT_EQ(topLeft(), paletteChanges ? 0xFE0000u : 0xFF0000u) << paletteChanges;
  }
}

// Photographs are mixed between their pixels when scaled, not blocky.
TEST(SdlWindowPixels, RgbPicturesAreScaledSmoothly) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlHost host;
  host.OpenWindow("Vorlin", 8, 4);
  SdlSurface surface(host.Window(), SdlPresenter::WindowPixels);
  surface.PresentRgb(Quad(8, 4));
  uint32_t out[8 * 4] = {};
  ASSERT_TRUE(surface.ReadPixels(out, 8, 4));
  // Between red and green on the top row: both, red fading as green grows.
  const uint32_t left = out[3], right = out[4];
  EXPECT_GT((left >> 16) & 0xFF, (right >> 16) & 0xFF);
  EXPECT_LT((left >> 8) & 0xFF, (right >> 8) & 0xFF);
  EXPECT_GT((left >> 8) & 0xFF, 0u);
  EXPECT_GT((right >> 16) & 0xFF, 0u);
}

// A 20 x 8 GL window showing a client area of 4 x 2, scaled into it.
class ScaledGlWindow : public ::testing::Test {
protected:
  void Open(bool sharp) {
    const SurfaceRequest request{SurfaceKind::Gl, GlContextRequest{}};
    try {
      host.OpenWindow("Vorlin", 20, 8, request);
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no OpenGL window here: " << e.what();
    }
    surface = host.MakeSurface(request);
    Presentation p;
    p.Width = 4, p.Height = 2, p.Sharp = sharp;
    surface->SetPresentation(p);
  }
  SdlHost host;
  std::unique_ptr<Surface> surface;
};

// Scaled, the back-end draws into the client area's own framebuffer, which presenting
// fits into the window.
TEST_F(ScaledGlWindow, AScaledClientAreaIsDrawnApartAndFittedIntoTheWindow) {
  Open(true);
  if (IsSkipped()) return;
  ASSERT_TRUE(surface->MakeCurrent());
  int32_t w = 0, h = 0;
  surface->DrawableSize(w, h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  for (int i = 0; i < 10; ++i) host.PumpInput(), SDL_Delay(10);
  ClearTo(1, 0, 0);
  surface->PresentGl(0, 0, 4, 2);
  const SwappedPixels at(20, 8);
  EXPECT_EQ(at(2, 0), 0xFF0000);
  EXPECT_EQ(at(17, 7), 0xFF0000);
  EXPECT_EQ(at(1, 3), 0); // the bars
  EXPECT_EQ(at(18, 3), 0);
}

// A video's picture on the offscreen surface: scaled into its rectangle of the buffer, and
// the whole buffer kept as the frame shown.
TEST(SdlGlSurface, TheOffscreenSurfaceShowsVideoPictures) {
  SdlOffscreenSurface surface(8, 6);
  RgbFrame f = Quad(4, 2);
  f.X = 2, f.Y = 1;
  surface.PresentRgb(f);
  ASSERT_EQ(surface.Width, 8);
  ASSERT_EQ(surface.Height, 6);
  const auto at = [&](int x, int y) {
    const uint8_t* q = &surface.Rgb[(y * 8 + x) * 3];
    return (q[0] << 16) | (q[1] << 8) | q[2];
  };
  EXPECT_EQ(at(2, 1), 0xFF0000);    // the picture's red corner, top-left
  EXPECT_EQ(at(5, 2) & 0xFF, 0xFF); // white or blue at the bottom right
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(7, 5), 0);
}

// A video's picture in a scaled GL window: fitted into the window, smoothly.
TEST_F(ScaledGlWindow, AVideoPictureFillsAScaledWindow) {
  Open(false);
  if (IsSkipped()) return;
  for (int i = 0; i < 10; ++i) host.PumpInput(), SDL_Delay(10);
  surface->PresentRgb(Quad(4, 2));
  ASSERT_TRUE(surface->MakeCurrent());
  const SwappedPixels at(20, 8);
  EXPECT_EQ(at(2, 0), 0xFF0000);
  EXPECT_EQ(at(17, 7), 0xFFFFFF);
  EXPECT_EQ(at(1, 3), 0); // the bars
}

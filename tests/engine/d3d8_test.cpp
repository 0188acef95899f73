// The Direct3D 8 style device layer alone: its matrices against values worked out by hand,
// device creation, textures, per-corner colours, depth, colour keys and presentation.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/d3d/d3d8.h"
#include "host/sdl/sdl_gl_surface.h"

namespace {

// An offscreen surface of the host with a 3.3 core context, as the device's window; what a
// present showed is the surface's frame.
class TestWindow : public D3DWindow {
public:
  TestWindow(int32_t width, int32_t height) : Screen(width, height, GlContextRequest{3, 3, true}) {}
  bool MakeCurrent() override { return Screen.MakeCurrent(); }
  void ClientSize(int32_t& w, int32_t& h) override { Screen.DrawableSize(w, h); }
  void DesktopSize(int32_t& w, int32_t& h) override { w = 1024, h = 768; }
  void SwapBuffers(int32_t x, int32_t y, int32_t w, int32_t h) override {
    Screen.PresentGl(x, y, w, h);
  }
  // The colour shown at (x, y) of the presented rectangle.
  std::array<int, 3> ShownAt(int32_t x, int32_t y) const {
    const size_t i = (static_cast<size_t>(y) * Screen.Width + x) * 3;
    return {Screen.Rgb[i], Screen.Rgb[i + 1], Screen.Rgb[i + 2]};
  }

  SdlOffscreenSurface Screen;
};

// A window that has no context at all.
class NoContextWindow : public D3DWindow {
public:
  bool MakeCurrent() override { return false; }
  void ClientSize(int32_t& w, int32_t& h) override { w = 64, h = 64; }
  void DesktopSize(int32_t& w, int32_t& h) override { w = 64, h = 64; }
  void SwapBuffers(int32_t, int32_t, int32_t, int32_t) override {}
};

class D3D8Test : public ::testing::Test {
protected:
  // A device with a back buffer of w x h for a window of the same size.
  void Make(int32_t w, int32_t h, D3DFormat depth = D3DFormat::D16) {
    Scene.reset(); // what a device made before holds goes before its window
    Device.reset();
    Window = std::make_unique<TestWindow>(w, h);
    D3DPresentParameters p;
    p.BackBufferWidth = w, p.BackBufferHeight = h, p.DeviceWindow = Window.get();
    p.AutoDepthStencilFormat = depth;
    ASSERT_EQ(Direct3DCreate8(D3DSdkVersion)->CreateDevice(p, Device), D3DResult::Ok);
    Device->SetRenderState(D3DRenderState::Lighting, 0);
    Device->SetRenderState(D3DRenderState::CullMode, CullNone);
  }
  // Draws one triangle of scene vertices (identity transforms: clip space) in a scene.
  void Triangle(const SceneVertex (&v)[3]) {
    if (!Scene) {
      ASSERT_EQ(Device->CreateVertexBuffer(72, FvfScene, Scene), D3DResult::Ok);
    }
    uint8_t* bytes = nullptr;
    ASSERT_EQ(Scene->Lock(0, 0, bytes), D3DResult::Ok);
    std::memcpy(bytes, v, sizeof v);
    Scene->Unlock();
    Device->SetStreamSource(0, Scene.get(), sizeof(SceneVertex));
    Device->SetVertexShader(FvfScene);
    Device->BeginScene();
    EXPECT_EQ(Device->DrawPrimitive(D3DPrimitive::TriangleList, 0, 1), D3DResult::Ok);
    Device->EndScene();
  }
  // The back buffer's colour at (x, y), top-left origin.
  std::array<int, 3> At(int32_t x, int32_t y) {
    std::vector<uint8_t> rgb;
    EXPECT_EQ(Device->ReadBackBuffer(rgb), D3DResult::Ok);
    const size_t i = (static_cast<size_t>(y) * Device->Parameters().BackBufferWidth + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }

  std::unique_ptr<TestWindow> Window;
  std::unique_ptr<D3DDevice> Device;
  std::unique_ptr<D3DVertexBuffer> Scene;
};

void ExpectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance,
                const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
}

void ExpectMatrix(const D3DMatrix& m, const float (&want)[4][4], float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.M[r][c], want[r][c], tolerance) << r << "," << c;
}

} // namespace

TEST(D3DX, LookAtLeftHanded) {
  // Looking along +Z with Y up changes nothing.
  ExpectMatrix(MatrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}),
               {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  // Looking along +X: +X is ahead (camera z) and -Z is to the right (camera x).
  const D3DMatrix m = MatrixLookAtLH({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  ExpectMatrix(m, {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}});
  // An eye away from the origin moves the world the other way: the eye maps to 0.
  const D3DMatrix moved = MatrixLookAtLH({2, 3, 4}, {2, 3, 5}, {0, 1, 0});
  const auto eye = TransformPoint(moved, {2, 3, 4});
  EXPECT_FLOAT_EQ(eye[0], 0);
  EXPECT_FLOAT_EQ(eye[1], 0);
  EXPECT_FLOAT_EQ(eye[2], 0);
  // Straight up, with the up vector shortened but not zero: the world's up is ahead.
  const D3DMatrix up = MatrixLookAtLH({0, 0, 0}, {0, 1, 0.005f}, {0, 0.005f, 0});
  const auto ahead = TransformPoint(up, {0, 1, 0});
  for (float v : ahead) EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(ahead[2], 1, 1e-4);
}

TEST(D3DX, PerspectiveLeftHanded) {
  // A quarter turn of field and aspect 2 over depths 1..3: scales 1 and 0.5, depth 0 at the
  // near plane and 1 at the far one.
  ExpectMatrix(MatrixPerspectiveFovLH(3.14159265f / 2, 2, 1, 3),
               {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.5f, 1}, {0, 0, -1.5f, 0}});
  // The engine's argument: minus 99.23 taken as radians, whose half has cotangent 1.3167.
  const float f = -(std::atan(640.0f / 256) * 1.455f * 180 / 3.1415f);
  const D3DMatrix m = MatrixPerspectiveFovLH(f, 320.0f / 240, 1, 16384);
  EXPECT_NEAR(f, -99.23, 0.01);
  EXPECT_NEAR(m.M[1][1], 1.3167, 1e-3);
  EXPECT_NEAR(m.M[0][0], 1.3167 / (4.0 / 3), 1e-3);
  const auto nearPoint = TransformPoint(m, {0, 0, 1});
  const auto farPoint = TransformPoint(m, {0, 0, 16384});
  EXPECT_NEAR(nearPoint[2] / nearPoint[3], 0, 1e-6);
  EXPECT_NEAR(farPoint[2] / farPoint[3], 1, 1e-6);
}

TEST(D3DX, MultiplyIsRowVectorOrder) {
  D3DMatrix scale = MatrixIdentity(), move = MatrixIdentity();
  scale.M[0][0] = 2;
  move.M[3][0] = 5;
  // Scale first, then move: x = 1 becomes 7; the other order gives 12.
  EXPECT_FLOAT_EQ(TransformPoint(MatrixMultiply(scale, move), {1, 0, 0})[0], 7);
  EXPECT_FLOAT_EQ(TransformPoint(MatrixMultiply(move, scale), {1, 0, 0})[0], 12);
}

TEST_F(D3D8Test, CreationChecksItsArguments) {
  EXPECT_EQ(Direct3DCreate8(121), nullptr);
  auto d3d = Direct3DCreate8(D3DSdkVersion);
  ASSERT_TRUE(d3d);
  std::unique_ptr<D3DDevice> device;
  NoContextWindow none;
  D3DPresentParameters p;
  p.BackBufferWidth = 64, p.BackBufferHeight = 64, p.DeviceWindow = &none;
  EXPECT_EQ(d3d->CreateDevice(p, device), D3DResult::NotAvailable);
  EXPECT_FALSE(device);
  p.BackBufferWidth = 0;
  EXPECT_EQ(d3d->CreateDevice(p, device), D3DResult::InvalidCall);
  D3DDisplayMode mode;
  EXPECT_EQ(d3d->GetAdapterDisplayMode(&none, mode), D3DResult::Ok);
  EXPECT_EQ(mode.Format, D3DFormat::X8R8G8B8);
}

TEST_F(D3D8Test, DrawingNeedsAScene) {
  Make(16, 16);
  std::unique_ptr<D3DVertexBuffer> vb;
  ASSERT_EQ(Device->CreateVertexBuffer(72, FvfScene, vb), D3DResult::Ok);
  Device->SetStreamSource(0, vb.get(), 24);
  Device->SetVertexShader(FvfScene);
  EXPECT_EQ(Device->DrawPrimitive(D3DPrimitive::TriangleList, 0, 1), D3DResult::InvalidCall);
  EXPECT_EQ(Device->BeginScene(), D3DResult::Ok);
  EXPECT_EQ(Device->BeginScene(), D3DResult::InvalidCall);
  EXPECT_EQ(Device->DrawPrimitive(D3DPrimitive::TriangleList, 0, 2), D3DResult::InvalidCall)
      << "beyond the buffer";
  EXPECT_EQ(Device->DrawPrimitive(D3DPrimitive::TriangleList, 0, 1), D3DResult::Ok);
  EXPECT_EQ(Device->Present(nullptr, nullptr), D3DResult::InvalidCall) << "inside a scene";
  EXPECT_EQ(Device->EndScene(), D3DResult::Ok);
  EXPECT_EQ(Device->EndScene(), D3DResult::InvalidCall);
}

TEST_F(D3D8Test, TextureLockAndUnlock) {
  Make(8, 4);
  std::unique_ptr<D3DTexture> texture;
  ASSERT_EQ(Device->CreateTexture(4, 2, 0, D3DFormat::A8R8G8B8, texture), D3DResult::Ok);
  EXPECT_EQ(texture->Width(), 4);
  EXPECT_EQ(texture->Height(), 2);
  EXPECT_EQ(texture->LevelCount(), 3) << "4x2, 2x1, 1x1";
  D3DLockedRect locked;
  EXPECT_EQ(texture->UnlockRect(0), D3DResult::InvalidCall) << "not locked";
  ASSERT_EQ(texture->LockRect(0, locked), D3DResult::Ok);
  EXPECT_EQ(texture->LockRect(0, locked), D3DResult::InvalidCall) << "locked twice";
  EXPECT_EQ(locked.Pitch, 16);
  // Texels B, G, R, A: a row of red, green, blue, white over a row of greys.
  const uint8_t top[4][4] = {
      {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
  for (int x = 0; x < 4; ++x) {
    std::memcpy(locked.Bits + 4 * x, top[x], 4);
    std::memset(locked.Bits + locked.Pitch + 4 * x, 40 * (x + 1), 3);
    locked.Bits[locked.Pitch + 4 * x + 3] = 255;
  }
  ASSERT_EQ(texture->UnlockRect(0), D3DResult::Ok);
  EXPECT_EQ(texture->LockRect(3, locked), D3DResult::InvalidCall) << "no such level";

  // Drawn over the left half of the back buffer, texel for pixel.
  std::unique_ptr<D3DVertexBuffer> vb;
  ASSERT_EQ(Device->CreateVertexBuffer(4 * sizeof(ScreenVertex), FvfScreen, vb), D3DResult::Ok);
  uint8_t* bytes = nullptr;
  vb->Lock(0, 0, bytes);
  const uint32_t white = D3DColourArgb(255, 255, 255, 255);
  const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, white, 0, 0},
                                {4, 0, 0.5f, 1, white, 1, 0},
                                {0, 2, 0.5f, 1, white, 0, 1},
                                {4, 2, 0.5f, 1, white, 1, 1}};
  std::memcpy(bytes, quad, sizeof quad);
  vb->Unlock();
  Device->Clear(ClearTarget | ClearZBuffer, D3DColourArgb(255, 0, 0, 0), 1);
  Device->SetStreamSource(0, vb.get(), sizeof(ScreenVertex));
  Device->SetVertexShader(FvfScreen);
  Device->SetTexture(0, texture.get());
  Device->BeginScene();
  EXPECT_EQ(Device->DrawPrimitive(D3DPrimitive::TriangleStrip, 0, 2), D3DResult::Ok);
  Device->EndScene();
  const std::array<int, 3> want[2][4] = {
      {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}},
      {{40, 40, 40}, {80, 80, 80}, {120, 120, 120}, {160, 160, 160}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) ExpectNear(At(x, y), want[y][x], 1, "texel");
  ExpectNear(At(6, 1), {0, 0, 0}, 0, "outside the quad");
}

TEST_F(D3D8Test, TriangleShadesBetweenItsCorners) {
  Make(64, 64);
  Device->Clear(ClearTarget | ClearZBuffer, D3DColourArgb(255, 0, 0, 0), 1);
  Triangle({{-1, -1, 0.5f, D3DColourArgb(255, 255, 0, 0), 0, 0},
            {-1, 1, 0.5f, D3DColourArgb(255, 0, 255, 0), 0, 0},
            {1, -1, 0.5f, D3DColourArgb(255, 0, 0, 255), 0, 0}});
  // Corners: bottom-left red, top-left green, bottom-right blue.
  ExpectNear(At(0, 63), {255, 0, 0}, 12, "bottom-left");
  ExpectNear(At(0, 1), {0, 255, 0}, 12, "top-left");
  ExpectNear(At(62, 63), {0, 0, 255}, 12, "bottom-right");
  // The middle of the long edge mixes its two ends; the centroid all three.
  ExpectNear(At(30, 32), {0, 128, 128}, 12, "edge middle");
  ExpectNear(At(21, 42), {85, 85, 85}, 12, "centroid");
  ExpectNear(At(60, 2), {0, 0, 0}, 0, "outside");
}

TEST_F(D3D8Test, DepthTestKeepsTheNearerWhateverTheOrder) {
  Make(16, 16);
  const auto quadAt = [&](float z, uint32_t colour) {
    Triangle({{-1, -1, z, colour, 0, 0}, {-1, 3, z, colour, 0, 0}, {3, -1, z, colour, 0, 0}});
  };
  const uint32_t red = D3DColourArgb(255, 255, 0, 0), blue = D3DColourArgb(255, 0, 0, 255);
  Device->Clear(ClearTarget | ClearZBuffer, 0, 1);
  quadAt(0.6f, red);
  quadAt(0.3f, blue);
  ExpectNear(At(8, 8), {0, 0, 255}, 0, "near drawn last");
  Device->Clear(ClearTarget | ClearZBuffer, 0, 1);
  quadAt(0.3f, blue);
  quadAt(0.6f, red);
  ExpectNear(At(8, 8), {0, 0, 255}, 0, "near drawn first");
  quadAt(0.3f, red);
  ExpectNear(At(8, 8), {255, 0, 0}, 0, "an equal depth passes");
  Device->SetRenderState(D3DRenderState::ZEnable, 0);
  quadAt(0.9f, blue);
  ExpectNear(At(8, 8), {0, 0, 255}, 0, "depth off");
}

// Depth buffers of 16 and 24 bits, with 8 bits of stencil or of padding. Two surfaces
// 1.5e-6 apart in depth (5 units at 1800 with the engine's near and far planes) are one
// depth to 16 bits, so the farther one drawn last shows through; 24 bits tell them apart.
TEST_F(D3D8Test, DepthFormatsOfSixteenAndTwentyFourBits) {
  struct Case {
    D3DFormat Depth;
    bool Resolves;
  } cases[] = {{D3DFormat::D16, false}, {D3DFormat::D24X8, true}, {D3DFormat::D24S8, true}};
  const uint32_t red = D3DColourArgb(255, 255, 0, 0), blue = D3DColourArgb(255, 0, 0, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Depth));
    Make(16, 16, c.Depth);
    EXPECT_EQ(Direct3DCreate8(D3DSdkVersion)
                  ->CheckDepthStencilMatch(Window.get(), D3DFormat::X8R8G8B8, c.Depth),
              D3DResult::Ok);
    EXPECT_EQ(Device->Parameters().AutoDepthStencilFormat, c.Depth);
    Device->Clear(ClearTarget | ClearZBuffer, 0, 1);
    const float z = 0.999505f; // 1800 units away, near 1 and far 16384
    Triangle({{-1, -1, z, red, 0, 0}, {-1, 3, z, red, 0, 0}, {3, -1, z, red, 0, 0}});
    const float behind = z + 1.5e-6f;
    Triangle(
        {{-1, -1, behind, blue, 0, 0}, {-1, 3, behind, blue, 0, 0}, {3, -1, behind, blue, 0, 0}});
    ExpectNear(At(8, 8), c.Resolves ? std::array<int, 3>{255, 0, 0} : std::array<int, 3>{0, 0, 255},
               0, "the farther surface drawn last");
  }
  // A colour format is no depth format.
  std::unique_ptr<D3DDevice> device;
  D3DPresentParameters p;
  p.BackBufferWidth = p.BackBufferHeight = 16, p.DeviceWindow = Window.get();
  p.AutoDepthStencilFormat = D3DFormat::A8R8G8B8;
  EXPECT_EQ(Direct3DCreate8(D3DSdkVersion)->CreateDevice(p, device), D3DResult::InvalidCall);
  EXPECT_EQ(Direct3DCreate8(D3DSdkVersion)
                ->CheckDepthStencilMatch(Window.get(), D3DFormat::X8R8G8B8, D3DFormat::A8R8G8B8),
            D3DResult::InvalidCall);
}

TEST_F(D3D8Test, ColourKeyThroughTextureAlphaAndBlending) {
  Make(16, 16);
  std::unique_ptr<D3DTexture> texture;
  ASSERT_EQ(Device->CreateTexture(2, 1, 1, D3DFormat::A8R8G8B8, texture), D3DResult::Ok);
  D3DLockedRect locked;
  texture->LockRect(0, locked);
  const uint8_t texels[8] = {0, 255, 0, 0, 0, 255, 0, 255}; // left keyed out, right green
  std::memcpy(locked.Bits, texels, 8);
  texture->UnlockRect(0);
  Device->SetRenderState(D3DRenderState::AlphaBlendEnable, 1);
  Device->SetRenderState(D3DRenderState::SrcBlend, BlendSrcAlpha);
  Device->SetRenderState(D3DRenderState::DestBlend, BlendInvSrcAlpha);
  Device->SetTexture(0, texture.get());
  Device->SetTextureStageState(0, D3DStageState::ColorOp, TopModulate);
  const uint32_t white = D3DColourArgb(255, 255, 255, 255);
  const SceneVertex full[3] = {
      {-1, -1, 0.5f, white, 0, 0}, {-1, 3, 0.5f, white, 0, 0}, {3, -1, 0.5f, white, 2, 0}};
  // Alpha from the texture: the keyed half shows the clear colour.
  Device->SetTextureStageState(0, D3DStageState::AlphaOp, TopSelectArg1);
  Device->Clear(ClearTarget | ClearZBuffer, D3DColourArgb(255, 255, 0, 0), 1);
  Triangle(full);
  ExpectNear(At(3, 8), {255, 0, 0}, 0, "keyed texel");
  ExpectNear(At(12, 8), {0, 255, 0}, 0, "opaque texel");
  // Alpha op disabled: the diffuse alpha counts, the key is gone.
  Device->SetTextureStageState(0, D3DStageState::AlphaOp, TopDisable);
  Device->Clear(ClearTarget | ClearZBuffer, D3DColourArgb(255, 255, 0, 0), 1);
  Triangle(full);
  ExpectNear(At(3, 8), {0, 255, 0}, 0, "unkeyed");
  // Half the diffuse alpha blends half way.
  const uint32_t half = D3DColourArgb(128, 255, 255, 255);
  Device->SetTexture(0, nullptr);
  Device->Clear(ClearTarget | ClearZBuffer, D3DColourArgb(255, 255, 0, 0), 1);
  Triangle({{-1, -1, 0.5f, half, 0, 0}, {-1, 3, 0.5f, half, 0, 0}, {3, -1, 0.5f, half, 0, 0}});
  ExpectNear(At(8, 8), {255, 128, 128}, 2, "half white over red");
}

TEST_F(D3D8Test, LightingWithoutLightsLeavesBlack) {
  Make(16, 16);
  Device->SetRenderState(D3DRenderState::Lighting, 1);
  Device->Clear(ClearTarget | ClearZBuffer, D3DColourArgb(255, 255, 0, 0), 1);
  const uint32_t white = D3DColourArgb(255, 255, 255, 255);
  Triangle({{-1, -1, 0.5f, white, 0, 0}, {-1, 3, 0.5f, white, 0, 0}, {3, -1, 0.5f, white, 0, 0}});
  ExpectNear(At(8, 8), {0, 0, 0}, 0, "lit by nothing");
}

TEST_F(D3D8Test, PresentStretchesIntoTheDestination) {
  Make(32, 32);
  // The back buffer: left half red, right half blue.
  Device->Clear(ClearTarget | ClearZBuffer, D3DColourArgb(255, 0, 0, 255), 1);
  const uint32_t red = D3DColourArgb(255, 255, 0, 0);
  Triangle({{-1, -1, 0.5f, red, 0, 0}, {-1, 3, 0.5f, red, 0, 0}, {0, -1, 0.5f, red, 0, 0}});
  Triangle({{-1, 1, 0.5f, red, 0, 0}, {0, 1, 0.5f, red, 0, 0}, {0, -1, 0.5f, red, 0, 0}});
  // Shown in a 16 x 8 rectangle of the window: the halves become 8 x 8 each.
  const D3DRect destination{8, 4, 24, 12};
  ASSERT_EQ(Device->Present(nullptr, &destination), D3DResult::Ok);
  ASSERT_EQ(Window->Screen.Width, 16);
  ASSERT_EQ(Window->Screen.Height, 8);
  ExpectNear(Window->ShownAt(2, 4), {255, 0, 0}, 8, "left half");
  ExpectNear(Window->ShownAt(13, 4), {0, 0, 255}, 8, "right half");
  // The back buffer itself keeps its size and content.
  ExpectNear(At(4, 16), {255, 0, 0}, 0, "back buffer");
  ExpectNear(At(28, 16), {0, 0, 255}, 0, "back buffer");
}

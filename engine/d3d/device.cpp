// Direct3D back-end: the device made at the first start, the states of every start, the
// camera, clear, fog, display modes and presentation.
#include <algorithm>
#include <cmath>

#include "engine/backend.h"
#include "engine/d3d/d3d.h"
#include "engine/palette.h"
#include "media/host.h"
#include "media/surface.h"

D3DStuff& D3D() {
  static D3DStuff d3d;
  return d3d;
}

G3DBackStuff& Back(G3DStuff& g) {
  if (!g.Back) g.Back = new G3DBackStuff;
  if (g.ShadeTable.size() != 256) g.ShadeTable.assign(256, 0);
  return *g.Back;
}

// The textures are the device's, whichever view it draws for.
void BackShareImages(G3DStuff&, G3DStuff&) {}

void BackFree(G3DBackStuff* back) {
  delete back;
}

bool SurfaceWindow::MakeCurrent() {
  return Form && Form->MakeCurrent();
}

void SurfaceWindow::ClientSize(int32_t& width, int32_t& height) {
  width = height = 0;
  if (Form) Form->DrawableSize(width, height);
}

void SurfaceWindow::DesktopSize(int32_t& width, int32_t& height) {
  ClientSize(width, height);
}

void SurfaceWindow::SwapBuffers(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (Form) Form->PresentGl(x, y, width, height);
}

void ReleaseDevice(bool contextAlive) {
  D3DStuff& d3d = D3D();
  if (!contextAlive && d3d.Window) d3d.Window->Form = nullptr;
  if (!contextAlive)
    for (auto& [form, view] : d3d.Views) view.Window->Form = nullptr;
  d3d.Views.clear();
  d3d.SceneVertices = nullptr;
  d3d.SceneBuffer.reset();
  d3d.ScreenBuffer.reset();
  d3d.Images.clear();
  d3d.Pictures.clear();
  for (PictureStuff& picture : Pictures) picture.Texture = 0; // the table they named is gone
  d3d.Device.reset();
  d3d.Direct3D.reset();
  d3d.Window.reset();
  d3d.BufferWidth = d3d.BufferHeight = 0;
}

const BackKind LinkedBack = BackKind::Direct3D;

namespace {

// 24 bits of depth, with stencil or padding, where the driver has them: a shadow 5 units
// over ground 1800 units away is one depth to 16 bits and shows through in stripes.
D3DFormat DeepestDepthFormat(Direct3D8& direct3D, D3DWindow* window, D3DFormat backBuffer) {
  for (const D3DFormat f : {D3DFormat::D24S8, D3DFormat::D24X8})
    if (direct3D.CheckDepthStencilMatch(window, backBuffer, f) == D3DResult::Ok) return f;
  return D3DFormat::D16;
}

// The Direct3D object and the device for the form's window, with a back buffer of the
// view's size. Without a device the program cannot show anything: that is fatal.
void StartDevice(G3DStuff& g) {
  D3DStuff& d3d = D3D();
  d3d.Window = std::make_unique<SurfaceWindow>(g.Form);
  d3d.Direct3D = Direct3DCreate8(D3DSdkVersion);
  D3DDisplayMode mode;
  d3d.Direct3D->GetAdapterDisplayMode(d3d.Window.get(), mode);
  D3DPresentParameters p;
  p.BackBufferWidth = g.Width;
  p.BackBufferHeight = g.Height;
  p.BackBufferFormat = mode.Format;
  p.BackBufferCount = 1;
  p.SwapDiscard = true;
  p.DeviceWindow = d3d.Window.get();
  p.Windowed = true;
  p.EnableAutoDepthStencil = true;
  p.AutoDepthStencilFormat = DeepestDepthFormat(*d3d.Direct3D, d3d.Window.get(), mode.Format);
  if (d3d.Direct3D->CreateDevice(p, d3d.Device) != D3DResult::Ok) {
    ReleaseDevice(true);
    GetHost().Fatal("G3D: No Direct3D device: OpenGL 3.3 core does not work here");
    return;
  }
  d3d.BufferWidth = g.Width;
  d3d.BufferHeight = g.Height;
  RestoreTextures();
}

// The device state of every start (the table of this build).
void SetStates(D3DDevice& device) {
  using S = D3DRenderState;
  device.SetRenderState(S::CullMode, CullNone);
  device.SetRenderState(S::Lighting, 0);
  device.SetRenderState(S::SpecularEnable, 0);
  device.SetRenderState(S::FogEnable, 0);
  device.SetRenderState(S::ColorVertex, 1);
  device.SetRenderState(S::LocalViewer, 0);
  device.SetRenderState(S::BlendOp, BlendOpAdd);
  device.SetRenderState(S::SrcBlend, BlendSrcAlpha);
  device.SetRenderState(S::DestBlend, BlendInvSrcAlpha);
  device.SetRenderState(S::AlphaBlendEnable, 1);
  device.SetRenderState(S::ZEnable, 1);
  using T = D3DStageState;
  device.SetTextureStageState(0, T::MagFilter, FilterLinear);
  device.SetTextureStageState(0, T::MinFilter, FilterLinear);
  device.SetTextureStageState(0, T::MipFilter, FilterNone);
  device.SetTextureStageState(0, T::ColorOp, TopModulate);
  device.SetTextureStageState(0, T::ColorArg1, TaTexture);
  device.SetTextureStageState(0, T::ColorArg2, TaDiffuse);
}

// Whether the device can draw for another surface: one whose context shares its own.
bool SharesDevice(const Surface* form) {
  const D3DStuff& d3d = D3D();
  const Surface* own = d3d.Window ? d3d.Window->Form : nullptr;
  return form && own && form->GlShareGroup() && form->GlShareGroup() == own->GlShareGroup();
}

// A back buffer of the view's size for a further surface of the device.
void StartView(G3DStuff& g) {
  D3DStuff::View& view = D3D().Views[g.Form];
  if (view.Chain && view.Chain->Parameters().BackBufferWidth == g.Width &&
      view.Chain->Parameters().BackBufferHeight == g.Height)
    return;
  D3D().Device->SetRenderTarget(nullptr);
  view.Chain.reset();
  if (!view.Window) view.Window = std::make_unique<SurfaceWindow>(g.Form);
  D3DPresentParameters p = D3D().Device->Parameters();
  p.BackBufferWidth = g.Width;
  p.BackBufferHeight = g.Height;
  p.DeviceWindow = view.Window.get();
  D3D().Device->CreateAdditionalSwapChain(p, view.Chain);
}

// Clears and draws of the instance go to its surface's back buffer.
void DrawFor(const G3DStuff& g) {
  D3DStuff& d3d = D3D();
  if (!d3d.Device) return;
  const auto view = d3d.Views.find(g.Form);
  d3d.Device->SetRenderTarget(view == d3d.Views.end() ? nullptr : view->second.Chain.get());
}

} // namespace

void BackStart(G3DStuff& g) {
  Back(g);
  g.Near = 1;
  g.ViewWidth = static_cast<uint16_t>(2 * g.CentreX);
  g.ViewHeight = static_cast<uint16_t>(std::max(2 * g.CentreY - 1, 0));
  g.StereoKey = false;
  g.ScreenModeKey = false;
  D3DStuff& d3d = D3D();
  // A device made for another surface lost its context with it, unless the two share it.
  if (d3d.Device && d3d.Window->Form != g.Form && !SharesDevice(g.Form)) ReleaseDevice(false);
  if (!d3d.Device && g.Width > 0 && g.Height > 0) StartDevice(g);
  if (!d3d.Device) return;
  // A new size for the device's own view: its back buffer follows, the textures stay.
  if (d3d.Window->Form == g.Form && g.Width > 0 && g.Height > 0 &&
      (d3d.BufferWidth != g.Width || d3d.BufferHeight != g.Height)) {
    d3d.Device->SetRenderTarget(nullptr);
    if (d3d.Device->Reset(g.Width, g.Height) == D3DResult::Ok) {
      d3d.BufferWidth = g.Width;
      d3d.BufferHeight = g.Height;
    }
  }
  if (d3d.Window->Form != g.Form && g.Width > 0 && g.Height > 0) StartView(g);
  D3DDevice& device = *d3d.Device;
  SetStates(device);
  d3d.SceneVertices = nullptr;
  d3d.SceneBuffer.reset();
  d3d.ScreenBuffer.reset();
  device.CreateVertexBuffer(3 * sizeof(SceneVertex), FvfScene, d3d.SceneBuffer);
  device.CreateVertexBuffer(3 * sizeof(ScreenVertex), FvfScreen, d3d.ScreenBuffer);
  if (!d3d.SceneBuffer || !d3d.ScreenBuffer) return;
  device.SetStreamSource(0, d3d.SceneBuffer.get(), sizeof(SceneVertex));
  device.SetVertexShader(FvfScene);
  uint8_t* bytes = nullptr;
  if (d3d.SceneBuffer->Lock(0, 0, bytes) == D3DResult::Ok)
    d3d.SceneVertices = reinterpret_cast<SceneVertex*>(bytes);
}

// The view from the origin along the camera's yaw and pitch, roll left out, and the
// perspective of the view's field (G3DProjection).
void BackSetCamera(G3DStuff& g) {
  Back(g).Queue.clear();
  D3DDevice* device = D3D().Device.get();
  if (!device) return;
  DrawFor(g);
  device->Clear(ClearZBuffer, 0, 1);
  device->BeginScene();
  device->SetTransform(D3DTransform::World, MatrixIdentity());
  float cp = G3DCos(g.CameraPitch);
  // Looking straight up or down the up vector would vanish.
  if (std::fabs(cp) < 0.005f) cp = std::signbit(cp) ? -0.005f : 0.005f;
  const float sy = G3DSin(g.CameraYaw), cy = G3DCos(g.CameraYaw), sp = G3DSin(g.CameraPitch);
  device->SetTransform(D3DTransform::View,
                       MatrixLookAtLH({0, 0, 0}, {sy * cp, sp, cy * cp}, {0, cp, 0}));
  const G3DProjectionStuff p = G3DProjection(g);
  device->SetTransform(D3DTransform::Projection,
                       MatrixPerspectiveLH(static_cast<float>(p.ScaleX),
                                           static_cast<float>(p.ScaleY), static_cast<float>(p.Near),
                                           static_cast<float>(p.Far)));
}

void G3DStop(Surface*) {
  ReleaseDevice(true);
}

// No mode change: the window covers the desktop and frames are stretched over it.
void G3DFullScreen(Surface* form, G3DStuff& g) {
  g.FullScreen = true;
  if (form) form->SetDesktopFullScreen(true);
}

void G3DWindowed(Surface* form, G3DStuff& g) {
  g.FullScreen = false;
  if (form) form->SetDesktopFullScreen(false);
}

void G3DSetPalette(Surface*, G3DStuff&) {}

void G3DClearScreen(uint8_t colour, G3DStuff& g) {
  D3DDevice* device = D3D().Device.get();
  if (!device) return;
  DrawFor(g);
  device->Clear(ClearTarget | ClearZBuffer,
                D3DColourArgb(255, g.MainPalette[colour], g.MainPalette[256 + colour],
                              g.MainPalette[512 + colour]),
                1);
}

void G3DSetFogColour(G3DStuff& g, int32_t r, int32_t green, int32_t b) {
  Back(g);
  const uint8_t nearest = NearestColour(g.MainPalette.data(), r, green, b, 0, 255);
  std::fill(g.ShadeTable.begin(), g.ShadeTable.end(), nearest);
}

// This build has no stereoscopic mode: the flags are kept, one pass is drawn.
void G3DStereoOn(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, int32_t gap, G3DStuff& g,
                 Surface*) {
  g.StereoOn = true;
  g.StereoGap = gap;
}

void G3DStereoOff(G3DStuff& g, Surface*) {
  g.StereoOn = false;
}

// The whole back buffer into the rectangle, or over the whole client area in full screen.
// A window the window manager made larger than asked keeps the rectangle centred in it.
void G3DShowFrame(Surface* form, bool, int32_t x, int32_t y, int32_t width, int32_t height,
                  G3DStuff& g) {
  D3DStuff& d3d = D3D();
  if (!d3d.Device || !form) return;
  const auto view = d3d.Views.find(form);
  D3DSwapChain* chain = view == d3d.Views.end() ? nullptr : view->second.Chain.get();
  if (form != d3d.Window->Form && !chain) return;
  int32_t clientW = 0, clientH = 0;
  form->DrawableSize(clientW, clientH);
  if (g.FullScreen) {
    if (chain)
      chain->Present(nullptr, nullptr);
    else
      d3d.Device->Present(nullptr, nullptr);
    return;
  }
  x += (clientW - (2 * x + width)) / 2;
  y += (clientH - (2 * y + height)) / 2;
  const D3DRect destination{x, y, x + width, y + height};
  if (chain)
    chain->Present(nullptr, &destination);
  else
    d3d.Device->Present(nullptr, &destination);
}

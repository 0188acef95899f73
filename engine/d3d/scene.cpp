// Direct3D back-end: the queued faces drawn far to near, one draw per run of faces sharing
// texture and alpha, with per-corner shading, and pictures as screen-space quads.
#include <algorithm>
#include <cstring>

#include "engine/d3d/d3d.h"
#include "media/numbers.h"

void G3DAddMesh(const MeshStuff* mesh, int32_t x, int32_t y, int32_t z, int32_t yaw, int32_t roll,
                int32_t pitch, int32_t light, int32_t transparency, G3DStuff& g) {
  QueueMeshFaces(mesh, x, y, z, yaw, roll, pitch, light, transparency, g, Back(g).Queue);
}

namespace {

// Corner colour bytes: truncated, and held to a byte whatever the queue holds.
uint32_t Byte(float v) {
  return static_cast<uint32_t>(std::clamp(Trunc(v), 0, 255));
}

// Texture corners pulled in against bleeding; the second half of a square runs backwards.
constexpr float FirstHalfUv[3][2] = {{0.005f, 0.005f}, {0.995f, 0.005f}, {0.995f, 0.995f}};
constexpr float SecondHalfUv[3][2] = {{0.995f, 0.995f}, {0.005f, 0.995f}, {0.005f, 0.005f}};

// A queued face's three corners. Flat faces take their colour byte shaded per corner;
// textured ones white shaded per corner, modulating the texture. The opacity is every
// corner's alpha; keyed textures multiply it by their own.
void PutFace(const QueuedFaceStuff& q, SceneVertex* out) {
  const uint32_t alpha = Byte(q.Opacity * 255);
  const float(*uv)[2] = q.FirstHalf ? FirstHalfUv : SecondHalfUv;
  for (int k = 0; k < 3; ++k) {
    const float lit = 1 - q.Shade[k];
    uint32_t colour;
    if (q.Flat) {
      // The flat colour is kept as palette byte / 256, so * 256 gives the byte back.
      colour = D3DColourArgb(alpha, Byte(lit * Rounded(q.R * 256)), Byte(lit * Rounded(q.G * 256)),
                             Byte(lit * Rounded(q.B * 256)));
    } else {
      const uint32_t grey = Byte(255 - q.Shade[k] * 255);
      colour = D3DColourArgb(alpha, grey, grey, grey);
    }
    out[k] = {q.X[k], q.Y[k], q.Z[k], colour, uv[k][0], uv[k][1]};
  }
}

// What a face asks of texture stage 0: runs of faces asking the same are one draw.
struct FaceStage {
  D3DTexture* Texture = nullptr;
  bool Keyed = false;
  bool operator==(const FaceStage&) const = default;
};

FaceStage StageOf(const D3DStuff& d3d, const QueuedFaceStuff& q) {
  FaceStage s;
  if (!q.Flat && q.Image >= 0 && static_cast<size_t>(q.Image) < d3d.Images.size())
    s.Texture = d3d.Images[q.Image].get();
  s.Keyed = q.Keyed;
  return s;
}

void Apply(D3DDevice& device, const FaceStage& s) {
  device.SetTexture(0, s.Texture);
  device.SetTextureStageState(0, D3DStageState::AlphaOp, s.Keyed ? TopModulate : TopDisable);
  device.SetTextureStageState(0, D3DStageState::AlphaArg1, TaTexture);
  device.SetTextureStageState(0, D3DStageState::AlphaArg2, TaDiffuse);
}

// A scene buffer that holds count faces, grown by doubling; false without one.
bool RoomForFaces(D3DStuff& d3d, int32_t count) {
  // The buffer the device's start made is kept locked for single faces: it is written whole
  // from now on.
  if (d3d.SceneVertices) {
    d3d.SceneBuffer->Unlock();
    d3d.SceneVertices = nullptr;
  }
  const uint32_t needed = 3 * static_cast<uint32_t>(count) * sizeof(SceneVertex);
  if (d3d.SceneBuffer && d3d.SceneBuffer->Length() >= needed) return true;
  uint32_t length = 256 * 3 * sizeof(SceneVertex);
  while (length < needed) length *= 2;
  d3d.SceneBuffer.reset();
  d3d.Device->CreateVertexBuffer(length, FvfScene, d3d.SceneBuffer);
  d3d.Device->SetStreamSource(0, d3d.SceneBuffer.get(), sizeof(SceneVertex));
  return d3d.SceneBuffer != nullptr;
}

// The sorted faces written into the scene buffer at once, then drawn one DrawPrimitive per
// run of faces with the same texture and alpha.
void DrawFaces(D3DStuff& d3d, const G3DStuff& g, const G3DBackStuff& back, int32_t count) {
  uint8_t* bytes = nullptr;
  if (d3d.SceneBuffer->Lock(0, 0, bytes) != D3DResult::Ok) return;
  SceneVertex* vertices = reinterpret_cast<SceneVertex*>(bytes);
  for (int32_t i = 0; i < count; ++i) PutFace(back.Queue[g.DrawOrder[i].Face], &vertices[3 * i]);
  d3d.SceneBuffer->Unlock();
  D3DDevice& device = *d3d.Device;
  int32_t first = 0;
  FaceStage current = StageOf(d3d, back.Queue[g.DrawOrder[0].Face]);
  for (int32_t i = 1; i <= count; ++i) {
    const bool end = i == count;
    const FaceStage next = end ? current : StageOf(d3d, back.Queue[g.DrawOrder[i].Face]);
    if (!end && next == current) continue;
    Apply(device, current);
    device.DrawPrimitive(D3DPrimitive::TriangleList, 3 * first, i - first);
    first = i;
    current = next;
  }
}

} // namespace

// The queue far to near; the scene the camera began ends here.
void G3DRenderFaces(G3DStuff& g) {
  G3DBackStuff& back = Back(g);
  D3DStuff& d3d = D3D();
  const int32_t count = std::min<int32_t>(g.FaceCount, static_cast<int32_t>(back.Queue.size()));
  if (count > 0 && d3d.Device && d3d.SceneBuffer) {
    if (g.DrawOrder.size() < static_cast<size_t>(count)) g.DrawOrder.resize(FaceQueueSize);
    for (int32_t i = 0; i < count; ++i) g.DrawOrder[i] = {i, back.Queue[i].Key};
    SortDrawOrder(g.DrawOrder.data(), count);
    if (RoomForFaces(d3d, count)) DrawFaces(d3d, g, back, count);
  }
  if (d3d.Device) d3d.Device->EndScene();
  back.Queue.clear();
  g.FaceCount = 0;
  g.LastLight = -1;
}

// The picture as two screen-space triangles over its rectangle of back-buffer pixels,
// without depth; keyed pictures take their texture's alpha times the opacity.
void G3DDrawPicture(int32_t slot, bool keyed, int32_t transparency, float x, float y, float w,
                    float h, G3DStuff&) {
  if (slot < 0 || slot >= PictureCount || Pictures[slot].Pixels.empty()) return;
  D3DStuff& d3d = D3D();
  const PictureStuff& picture = Pictures[slot];
  if (!d3d.Device || !d3d.ScreenBuffer || picture.Texture == 0 ||
      picture.Texture > d3d.Pictures.size() || !d3d.Pictures[picture.Texture - 1])
    return;
  D3DDevice& device = *d3d.Device;
  // Whole pixels: at their own size the small glyphs stay sharp under the linear filter.
  const int32_t bw = d3d.BufferWidth, bh = d3d.BufferHeight;
  const auto pixels = [](int32_t size, float fraction) {
    return static_cast<float>(Rounded(static_cast<double>(size) * fraction));
  };
  const float left = std::max(pixels(bw, x), -1.0f * bw), top = std::max(pixels(bh, y), -1.0f * bh);
  const float right = left + std::min(pixels(bw, w), 3.0f * bw);
  const float bottom = top + std::min(pixels(bh, h), 3.0f * bh);
  const uint32_t alpha = Byte((1 - static_cast<float>(transparency) / 100) * 255);
  const uint32_t colour = D3DColourArgb(alpha, 255, 255, 255);
  const float u = picture.UExtent, v = picture.VExtent;
  const ScreenVertex triangles[2][3] = {{{left, top, 100, 1, colour, 0, 0},
                                         {right, top, 100, 1, colour, u, 0},
                                         {right, bottom, 100, 1, colour, u, v}},
                                        {{left, top, 100, 1, colour, 0, 0},
                                         {right, bottom, 100, 1, colour, u, v},
                                         {left, bottom, 100, 1, colour, 0, v}}};

  device.SetRenderState(D3DRenderState::ZEnable, 0);
  device.SetTextureStageState(0, D3DStageState::MagFilter, FilterLinear);
  device.SetTextureStageState(0, D3DStageState::MinFilter, FilterLinear);
  device.SetTextureStageState(0, D3DStageState::MipFilter, FilterNone);
  device.BeginScene();
  device.SetStreamSource(0, d3d.ScreenBuffer.get(), sizeof(ScreenVertex));
  device.SetVertexShader(FvfScreen);
  device.SetTexture(0, d3d.Pictures[picture.Texture - 1].get());
  device.SetTextureStageState(0, D3DStageState::ColorOp, TopModulate);
  device.SetTextureStageState(0, D3DStageState::AlphaOp, keyed ? TopModulate : TopDisable);
  device.SetTextureStageState(0, D3DStageState::AlphaArg1, TaTexture);
  device.SetTextureStageState(0, D3DStageState::AlphaArg2, TaDiffuse);
  for (const auto& triangle : triangles) {
    uint8_t* bytes = nullptr;
    if (d3d.ScreenBuffer->Lock(0, 0, bytes) != D3DResult::Ok) break;
    std::memcpy(bytes, triangle, sizeof triangle);
    d3d.ScreenBuffer->Unlock();
    device.DrawPrimitive(D3DPrimitive::TriangleList, 0, 1);
  }
  device.EndScene();
  device.SetStreamSource(0, d3d.SceneBuffer.get(), sizeof(SceneVertex));
  device.SetVertexShader(FvfScene);
  device.SetRenderState(D3DRenderState::ZEnable, 1);
}

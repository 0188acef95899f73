// The Direct3D build's own state: the device and what lives on it, kept once for the
// program, and each engine instance's face queue.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/d3d/d3d8.h"
#include "engine/g3d.h"
#include "engine/queue.h"

class Surface;

struct G3DBackStuff {
  std::vector<QueuedFaceStuff> Queue;
};

// A surface as the device sees its window.
class SurfaceWindow : public D3DWindow {
public:
  explicit SurfaceWindow(Surface* form) : Form(form) {}
  bool MakeCurrent() override;
  void ClientSize(int32_t& width, int32_t& height) override;
  // The surface knows no desktop: the drawable stands for it.
  void DesktopSize(int32_t& width, int32_t& height) override;
  void SwapBuffers(int32_t x, int32_t y, int32_t width, int32_t height) override;

  Surface* Form;
};

struct D3DStuff {
  std::unique_ptr<SurfaceWindow> Window;
  std::unique_ptr<Direct3D8> Direct3D;
  std::unique_ptr<D3DDevice> Device;
  int32_t BufferWidth = 0, BufferHeight = 0;         // the back buffer, of the first start's size
  std::unique_ptr<D3DVertexBuffer> SceneBuffer;      // the sorted faces' corners
  std::unique_ptr<D3DVertexBuffer> ScreenBuffer;     // one screen-space triangle
  SceneVertex* SceneVertices = nullptr;              // the scene buffer while locked from its start
  std::vector<std::unique_ptr<D3DTexture>> Images;   // one per image slot
  std::vector<std::unique_ptr<D3DTexture>> Pictures; // PictureStuff::Texture - 1
  // Further surfaces sharing the device's context, each with a back buffer of its own.
  struct View {
    std::unique_ptr<SurfaceWindow> Window;
    std::unique_ptr<D3DSwapChain> Chain;
  };
  std::map<Surface*, View> Views;
  // Each image slot's texels as loaded (B, G, R, A), kept past the device: a device made
  // again gets its textures from them.
  struct ImageTexels {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Bgra;
  };
  std::vector<ImageTexels> ImageCopies;
};

// The program's device state.
D3DStuff& D3D();
// The Direct3D part of an instance, made on first use.
G3DBackStuff& Back(G3DStuff& g);
// Drops the device and everything on it; the context is left alone when it is gone. The
// picture slots forget their textures; the images' and pictures' texels stay.
void ReleaseDevice(bool contextAlive);
// On a new device: makes again the texture of every image and picture loaded so far.
void RestoreTextures();
// A texture of w x h A8R8G8B8 texels with its full mip chain, level 0 written from rows of
// B, G, R, A bytes (pitch bytes apart); none without a device.
std::unique_ptr<D3DTexture> MakeTexture(int32_t w, int32_t h, const uint8_t* bgra, int32_t pitch);

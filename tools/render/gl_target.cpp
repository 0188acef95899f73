// The offscreen GL target of scene files: one context for the scene, its buffer sized to
// the view at every start.
#include "tools/render/gl_target.h"

#include <stdexcept>

#include "host/sdl/sdl_gl_surface.h"

GlSceneTarget::GlSceneTarget(RgbImage& frame, const GlContextRequest& request)
    : Frame(frame), Request(request) {}

GlSceneTarget::~GlSceneTarget() = default;

Surface* GlSceneTarget::Open(int32_t width, int32_t height, std::string& error) {
  try {
    if (!Offscreen)
      Offscreen = std::make_unique<SdlOffscreenSurface>(width, height, Request);
    else
      Offscreen->Resize(width, height);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return Offscreen.get();
}

void GlSceneTarget::Keep() {
  Frame.Width = Offscreen->Width;
  Frame.Height = Offscreen->Height;
  Frame.Pixels = Offscreen->Rgb;
}

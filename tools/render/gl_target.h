// Scenes drawn by a GL back-end into an offscreen OpenGL context, kept as RGB frames.
#pragma once

#include <memory>

#include "media/surface.h"
#include "tools/render/indexed_png.h"
#include "tools/render/scene_script.h"

class SdlOffscreenSurface;

class GlSceneTarget : public SceneTarget {
public:
  // The context asked for, and where each shown frame goes.
  GlSceneTarget(RgbImage& frame, const GlContextRequest& request = GlContextRequest{});
  ~GlSceneTarget() override;

  Surface* Open(int32_t width, int32_t height, std::string& error) override;
  void Keep() override;

private:
  RgbImage& Frame;
  GlContextRequest Request;
  std::unique_ptr<SdlOffscreenSurface> Offscreen;
};

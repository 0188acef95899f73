// Golden images of the back-ends that draw in an OpenGL context, against their RGB images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "media/content_path.h"
#include "support/temp_dir.h"
#include "tests/engine/golden_scenes.h"
#include "tests/engine/rgb_golden.h"
#include "tests/engine/test_content.h"
#include "tools/render/gl_target.h"

namespace fs = std::filesystem;

namespace {

// A pixel differs when a channel is off by more than this.
constexpr int ChannelTolerance = 24;
// At most this share of the pixels may differ.
constexpr double DifferingShare = 0.005;

} // namespace

// Scenes are drawn against freshly written test content. With VORLIN_UPDATE_GOLDEN set to any
// value, each golden image is rewritten from the frame before the comparison, so such a run
// compares every frame against itself.
void ExpectRgbGoldenScenes(const std::string& suffix, const GlContextRequest& request) {
  TempDir content;
  WriteTestContent(content.Path.string());
  SetContentRoot(content.Path.string());
  const bool update = std::getenv("VORLIN_UPDATE_GOLDEN") != nullptr;
  const char* keep = std::getenv("VORLIN_GOLDEN_OUT");

  const auto scenes = GoldenScenes();
  // Asking for at least 10 scenes keeps an empty scene list from letting the loop pass with
  // nothing checked.
  ASSERT_GE(scenes.size(), 10u);
  for (const fs::path& scene : scenes) {
    SCOPED_TRACE(scene.filename().string());
    RgbImage frame;
    GlSceneTarget target(frame, request);
    std::string error;
    ASSERT_TRUE(RunScene(ReadSceneText(scene), target, error)) << error;
    // For a scene a.scene and the suffix gl, this gives a.gl.png next to the scene.
    const fs::path golden = fs::path(scene).replace_extension("." + suffix + ".png");
    if (keep) WriteRgbPng((fs::path(keep) / golden.filename()).string(), frame);
    if (update) {
      ASSERT_TRUE(WriteRgbPng(golden.string(), frame));
    }

    RgbImage expected;
    ASSERT_TRUE(ReadRgbPng(golden.string(), expected)) << "no golden image " << golden;
    ASSERT_EQ(expected.Width, frame.Width);
    ASSERT_EQ(expected.Height, frame.Height);
    size_t differ = 0, first = frame.Pixels.size();
    // Pixels are packed as RGB triples. A pixel counts as differing when its worst channel is off
    // by more than the tolerance, and first keeps the lowest differing pixel index for the
    // message.
    for (size_t i = 0; i < frame.Pixels.size(); i += 3) {
      int worst = 0;
      for (size_t c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(frame.Pixels[i + c] - expected.Pixels[i + c]));
      if (worst > ChannelTolerance) first = std::min(first, i / 3), ++differ;
    }
    const size_t pixels = frame.Pixels.size() / 3;
    // The allowance is truncated: 320 x 240 = 76800 pixels at 0.005 allows 384 differing pixels.
    EXPECT_LE(differ, static_cast<size_t>(pixels * DifferingShare))
        << "first at x " << first % frame.Width << ", y " << first / frame.Width;
  }
}

DrawScene RgbSceneDrawer(const GlContextRequest& request) {
  // The request is captured by value, so the drawer outlives its argument. Each call writes its
  // own content and runs the scene in its own context.
  return [request](const std::string& text) {
    TempDir content;
    WriteTestContent(content.Path.string());
    SetContentRoot(content.Path.string());
    RgbImage frame;
    {
      GlSceneTarget target(frame, request);
      std::string error;
      EXPECT_TRUE(RunScene(text, target, error)) << error;
    }
    InkFrame ink;
    ink.Width = frame.Width, ink.Height = frame.Height;
    // Ink marks each pixel whose colour differs from the top-left pixel, which is taken as the
    // clear colour. The i + 2 bound stops at whole triples, and an empty frame gives no ink.
    for (size_t i = 0; i + 2 < frame.Pixels.size(); i += 3)
      ink.Ink.push_back(frame.Pixels[i] != frame.Pixels[0] ||
                        frame.Pixels[i + 1] != frame.Pixels[1] ||
                        frame.Pixels[i + 2] != frame.Pixels[2]);
    return ink;
  };
}

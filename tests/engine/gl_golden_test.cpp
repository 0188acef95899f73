// Golden images of the OpenGL back-end: every scene under tests/golden, drawn offscreen,
// matches its NAME.gl.png within a small tolerance (rasterisers may differ by a shade or an
// edge pixel). VORLIN_UPDATE_GOLDEN=1 rewrites the images; VORLIN_GOLDEN_OUT=DIR keeps the
// frames there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "media/content_path.h"
#include "support/temp_dir.h"
#include "tests/engine/golden_scenes.h"
#include "tests/engine/test_content.h"
#include "tools/render/gl_target.h"

namespace fs = std::filesystem;

namespace {

// A pixel differs when a channel is off by more than this.
constexpr int ChannelTolerance = 24;
// At most this share of the pixels may differ.
constexpr double DifferingShare = 0.005;

} // namespace

TEST(GlGolden, EverySceneMatchesItsImage) {
  TempDir content;
  WriteTestContent(content.Path.string());
  SetContentRoot(content.Path.string());
  const bool update = std::getenv("VORLIN_UPDATE_GOLDEN") != nullptr;
  const char* keep = std::getenv("VORLIN_GOLDEN_OUT");

  const auto scenes = GoldenScenes();
  ASSERT_GE(scenes.size(), 10u);
  for (const fs::path& scene : scenes) {
    SCOPED_TRACE(scene.filename().string());
    RgbImage frame;
    GlSceneTarget target(frame);
    std::string error;
    ASSERT_TRUE(RunScene(ReadSceneText(scene), target, error)) << error;
    const fs::path golden = fs::path(scene).replace_extension(".gl.png");
    if (keep) WriteRgbPng((fs::path(keep) / golden.filename()).string(), frame);
    if (update) {
      ASSERT_TRUE(WriteRgbPng(golden.string(), frame));
    }

    RgbImage expected;
    ASSERT_TRUE(ReadRgbPng(golden.string(), expected)) << "no golden image " << golden;
    ASSERT_EQ(expected.Width, frame.Width);
    ASSERT_EQ(expected.Height, frame.Height);
    size_t differ = 0, first = frame.Pixels.size();
    for (size_t i = 0; i < frame.Pixels.size(); i += 3) {
      int worst = 0;
      for (size_t c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(frame.Pixels[i + c] - expected.Pixels[i + c]));
      if (worst > ChannelTolerance) first = std::min(first, i / 3), ++differ;
    }
    const size_t pixels = frame.Pixels.size() / 3;
    EXPECT_LE(differ, static_cast<size_t>(pixels * DifferingShare))
        << "first at x " << first % frame.Width << ", y " << first / frame.Width;
  }
}

// Golden images: every scene under tests/golden renders to exactly the PNG beside it.
// VORLIN_UPDATE_GOLDEN=1 rewrites the PNGs; VORLIN_GOLDEN_OUT=DIR also keeps the renders
// there, with the content in DIR/content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "media/content_path.h"
#include "support/temp_dir.h"
#include "tests/engine/golden_scenes.h"
#include "tests/engine/shape_scenes.h"
#include "tests/engine/test_content.h"
#include "tools/render/indexed_png.h"
#include "tools/render/scene_script.h"

namespace fs = std::filesystem;

// Each scene's text runs through RunScene into an indexed frame that must match the PNG beside it
// pixel for pixel, palette included; with VORLIN_UPDATE_GOLDEN set the PNG is rewritten first, so
// the comparison then passes by construction.
TEST(Golden, EverySceneMatchesItsImage) {
  TempDir content;
  WriteTestContent(content.Path.string());
  SetContentRoot(content.Path.string());
  // Only the variable's presence counts: any value, even empty or "0", turns rewriting on.
  const bool update = std::getenv("VORLIN_UPDATE_GOLDEN") != nullptr;
  const char* keep = std::getenv("VORLIN_GOLDEN_OUT");
  // The content goes beside the kept renders so the scenes can be run again from DIR.
  if (keep) WriteTestContent((fs::path(keep) / "content").string());

  const auto scenes = GoldenScenes();
  // Stops an empty or misplaced golden folder from passing with no scenes checked.
  ASSERT_GE(scenes.size(), 10u);
  for (const fs::path& scene : scenes) {
    SCOPED_TRACE(scene.filename().string());
    IndexedImage frame;
    std::string error;
    ASSERT_TRUE(RunScene(ReadSceneText(scene), frame, error)) << error;
    fs::path golden = scene;
    golden.replace_extension(".png");
    if (keep) WriteIndexedPng((fs::path(keep) / golden.filename()).string(), frame);
    if (update) {
      ASSERT_TRUE(WriteIndexedPng(golden.string(), frame));
    }

    IndexedImage expected;
    // Read after any rewrite, so a missing PNG fails unless updating is on.
    ASSERT_TRUE(ReadIndexedPng(golden.string(), expected)) << "no golden image " << golden;
    ASSERT_EQ(expected.Width, frame.Width);
    ASSERT_EQ(expected.Height, frame.Height);
    EXPECT_EQ(expected.Palette, frame.Palette);
    // first starts at the pixel count so that min keeps the lowest differing index; in a 320-wide
    // frame, index 650 reports x 10, y 2.
    size_t differ = 0, first = frame.Pixels.size();
    for (size_t i = 0; i < frame.Pixels.size(); ++i)
      if (frame.Pixels[i] != expected.Pixels[i]) first = std::min(first, i), ++differ;
    EXPECT_EQ(differ, 0u) << "first at x " << first % frame.Width << ", y " << first / frame.Width;
  }
}

TEST(Golden, ViewsOfEveryShapeKeepTheirFieldAndTheRayMeetsThePixel) {
  TempDir content;
  WriteTestContent(content.Path.string());
  SetContentRoot(content.Path.string());
  // Ink is every pixel that differs from the top-left one, which is taken as the background.
  const DrawScene draw = [](const std::string& text) {
    IndexedImage frame;
    std::string error;
    EXPECT_TRUE(RunScene(text, frame, error)) << error;
    InkFrame ink;
    ink.Width = frame.Width, ink.Height = frame.Height;
    for (const uint8_t pixel : frame.Pixels) ink.Ink.push_back(pixel != frame.Pixels[0]);
    return ink;
  };
  ExpectViewsTakeTheirShape(draw);
  ExpectTheViewRayMeetsWhatIsDrawnThere(draw);
}

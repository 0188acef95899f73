// Golden images of the OpenGL back-end: every scene under tests/golden, drawn offscreen,
// matches its NAME.gl.png within a small tolerance.
#include <gtest/gtest.h>

#include "tests/engine/rgb_golden.h"

TEST(GlGolden, EverySceneMatchesItsImage) {
  ExpectRgbGoldenScenes("gl", GlContextRequest{});
}

TEST(GlGolden, ViewsOfEveryShapeKeepTheirFieldAndTheRayMeetsThePixel) {
  const DrawScene draw = RgbSceneDrawer(GlContextRequest{});
  ExpectViewsTakeTheirShape(draw);
  ExpectTheViewRayMeetsWhatIsDrawnThere(draw);
}

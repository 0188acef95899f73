// Golden images of the Direct3D back-end: every scene under tests/golden, drawn offscreen
// through the device layer, matches its NAME.d3d.png within a small tolerance.
#include <gtest/gtest.h>

#include "tests/engine/rgb_golden.h"

TEST(D3DGolden, EverySceneMatchesItsImage) {
  ExpectRgbGoldenScenes("d3d", GlContextRequest{3, 3, true});
}

TEST(D3DGolden, ViewsOfEveryShapeKeepTheirFieldAndTheRayMeetsThePixel) {
  const DrawScene draw = RgbSceneDrawer(GlContextRequest{3, 3, true});
  ExpectViewsTakeTheirShape(draw);
  ExpectTheViewRayMeetsWhatIsDrawnThere(draw);
}

// Golden images of the back-ends that draw in an OpenGL context: every scene under
// tests/golden, drawn offscreen, matches its NAME.SUFFIX.png within a small tolerance
// (rasterisers may differ by a shade or an edge pixel). VORLIN_UPDATE_GOLDEN=1 rewrites the
// images; VORLIN_GOLDEN_OUT=DIR keeps the frames there.
#pragma once

#include <string>

#include "media/surface.h"
#include "tests/engine/shape_scenes.h"

// Runs every golden scene in a context of the request and checks it against NAME.suffix.png,
// with gtest failures for what differs.
void ExpectRgbGoldenScenes(const std::string& suffix, const GlContextRequest& request);

// Draws a scene's text in a context of the request: where it differs from its top-left pixel.
DrawScene RgbSceneDrawer(const GlContextRequest& request);

// Golden images of the back-ends that draw in an OpenGL context: every scene under
// tests/golden, drawn offscreen, matches its NAME.SUFFIX.png within a small tolerance
// (rasterisers may differ by a shade or an edge pixel). VORLIN_UPDATE_GOLDEN=1 rewrites the
// images; VORLIN_GOLDEN_OUT=DIR keeps the frames there.
#pragma once

#include <string>

#include "media/surface.h"

// Runs every golden scene in a context of the request and checks it against NAME.suffix.png,
// with gtest failures for what differs.
void ExpectRgbGoldenScenes(const std::string& suffix, const GlContextRequest& request);

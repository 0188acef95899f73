// An engine instance over the test content: headless host, content folder, started view.
#pragma once

#include <gtest/gtest.h>

#include "engine/g3d.h"
#include "engine/soft/soft.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "support/temp_dir.h"
#include "tests/engine/test_content.h"

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTestContent(Content.Path.string());
    SetContentRoot(Content.Path.string());
    for (PictureStuff& picture : Pictures) picture = PictureStuff{};
  }
  // Starts the view, loads the test list and sets a fog colour.
  void Start(int32_t width = 320, int32_t height = 240) {
    G3DStart(width, height, G, &Screen);
    G3DLoadTextureList("TEST.LST", G);
    G3DSetPalette(&Screen, G);
    G3DSetFogColour(G, 0, 0, 0);
  }
  // The index of screen pixel (x, y) of the view bitmap, top-left origin.
  uint8_t Pixel(int32_t x, int32_t y) {
    return G.Back->View[static_cast<size_t>(G.ViewHeight - y) * G.Width + x];
  }
  uint8_t Shade(int light, int colour) { return G.ShadeTable[light * 256 + colour]; }
  uint8_t Blend(int level, int a, int b) { return G.Back->BlendTable[level * 65536 + a * 256 + b]; }

  HeadlessHost Host;
  TempDir Content;
  HeadlessSurface Screen;
  G3DStuff G;
};

// A mesh made in code; the caller frees it with G3DFreeMesh.
inline MeshStuff* MakeMesh(const std::vector<std::array<int32_t, 3>>& vertices,
                           const std::vector<FaceStuff>& faces) {
  MeshStuff* mesh = nullptr;
  G3DNewMesh(mesh, static_cast<int32_t>(vertices.size()) - 1,
             static_cast<int32_t>(faces.size()) - 1);
  for (size_t i = 0; i < vertices.size(); ++i)
    mesh->X[i] = vertices[i][0], mesh->Y[i] = vertices[i][1], mesh->Z[i] = vertices[i][2];
  for (size_t i = 0; i < faces.size(); ++i) mesh->Faces[i] = faces[i];
  return mesh;
}

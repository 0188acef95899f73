// Texture lists of any content, naming pictures of a small folder: loaded, or refused with
// the engine's message when a picture is missing; texture entries stay within the list.
#include <cstdint>
#include <vector>

#include "engine/g3d.h"
#include "fuzz/fuzz_folder.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"

namespace {

// A 128 x 128 picture of one colour run per line and a grey palette.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> pcx(128, 0);
  pcx[0] = 10;
  pcx[3] = 8;
  pcx[8] = 127;
  pcx[10] = 127;
  for (int row = 0; row < 128; ++row)
    for (int run = 0; run < 2; ++run) {
      pcx.push_back(0xC0 + 63);
      pcx.push_back(static_cast<uint8_t>(row + run));
      pcx.push_back(0xC0 + 1);
      pcx.push_back(static_cast<uint8_t>(row + run));
    }
  pcx.push_back(12);
  for (int i = 0; i < 768; ++i) pcx.push_back(static_cast<uint8_t>(i / 3));
  return pcx;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost host;
  static HeadlessSurface surface;
  static G3DStuff g;
  static bool started = false;
  if (!started) {
    const std::vector<uint8_t> picture = Picture();
    for (const char* name : {"A.PCX", "B.PCX", "EMPTY.PCX"})
      FuzzFile(name, picture.data(), name[0] == 'E' ? 0 : picture.size());
    G3DStart(64, 48, g, &surface);
    started = true;
  }
  FuzzFile("list.txt", data, size);
  SetContentRoot(FuzzFolder());
  try {
    G3DLoadTextureList("list.txt", g);
  } catch (const HostFatalError&) {
    return 0;
  }
  if (g.LastTexture < 0 || g.LastTexture >= TextureCount) __builtin_trap();
  G3DAnimateTextures(g);
  return 0;
}

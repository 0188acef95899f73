// Object banks of any content, in a folder holding the meshes a bank needs: loaded, or
// refused with the engine's message when a named mesh is missing; collision shapes stay
// near their cell.
#include <cstdint>

#include "content/bank.h"
#include "fuzz/fuzz_folder.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "support/test_bank.h"
#include "world/level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost host;
  static HeadlessSurface surface;
  static G3DStuff g;
  static bool started = false;
  if (!started) {
    TempDir folder; // the test bank's meshes, copied into the target's folder
    WriteTestBank(folder, "");
    std::filesystem::copy(folder.Path, FuzzFolder(), std::filesystem::copy_options::recursive);
    G3DStart(64, 48, g, &surface);
    started = true;
  }
  FuzzFile("Standard.bnk", data, size);
  SetContentRoot(FuzzFolder());
  ForgetBank();
  try {
    LoadBank("Standard.bnk", size % 2 ? "High" : "Low", g);
  } catch (const HostFatalError&) {
    return 0;
  }
  for (const BlocStuff& b : Level.Blocs)
    for (int32_t v : {b.XMin, b.XMax, b.YMin, b.ZMin, b.ZMax, b.YMax1, b.YMax2, b.YMax3, b.YMax4})
      if (!b.Empty && (v < -65536 || v > 65536)) __builtin_trap();
  return 0;
}

// Credits files ("game.dat") of any content: read into at most the list's lines.
#include <cstdint>

#include "content/settings.h"
#include "fuzz/fuzz_folder.h"
#include "host/headless/headless_host.h"
#include "media/content_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost host;
  FuzzFile("game.dat", data, size);
  SetContentRoot(FuzzFolder());
  ReadCredits();
  if (Credits.size() >= MaxCreditLines) __builtin_trap();
  return 0;
}

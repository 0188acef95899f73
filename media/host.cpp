// The one host of the running program.
#include "media/host.h"

#include <cstdio>
#include <cstdlib>

namespace {
Host* CurrentHost = nullptr;
}

Host& GetHost() {
  if (!CurrentHost) {
    std::fputs("Vorlin: no host installed\n", stderr);
    std::abort();
  }
  return *CurrentHost;
}

void SetHost(Host* host) {
  CurrentHost = host;
}

int32_t GetTick() {
  return GetHost().Tick();
}

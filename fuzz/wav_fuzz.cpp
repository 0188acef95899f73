// WAV files of any content: read, refused with a message, or left empty; never past the end.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "media/files.h"
#include "media/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("wave", 0);
  if (fd < 0) return 0;
  WriteAt(fd, 0, data, static_cast<int64_t>(size));
  try {
    TIWave wave("/proc/self/fd/" + std::to_string(fd));
    if (wave.Data.size() != wave.DataSize) __builtin_trap();
  } catch (const WaveError&) {
  }
  close(fd);
  return 0;
}

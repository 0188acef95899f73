// Level files of any content: refused or read, never read past their end.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "content/level_file.h"
#include "media/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("level", 0);
  if (fd < 0) return 0;
  WriteAt(fd, 0, data, static_cast<int64_t>(size));
  LevelFile file;
  if (ParseLevelFile("/proc/self/fd/" + std::to_string(fd), file)) {
    std::vector<uint8_t> bytes = SerializeLevelFile(file);
    // What was read is written back to a file of the layout's size.
    if (static_cast<int64_t>(bytes.size()) !=
        LevelFileSize(static_cast<int64_t>(file.Cells.size()), file.SentryCount))
      __builtin_trap();
  }
  close(fd);
  return 0;
}

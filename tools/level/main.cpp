// vorlin-level: inspects level files.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/level/level_info.h"

namespace {

int Usage(FILE* out) {
  std::fputs("usage: vorlin-level info FILE.lev\n"
             "  info   print the level as one JSON object\n",
             out);
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))
    return Usage(stdout);
  if (argc != 3 || std::strcmp(argv[1], "info") != 0) return Usage(stderr);

  LevelFile file;
  if (!ParseLevelFile(argv[2], file)) {
    std::fprintf(stderr, "%s\n", LevelFileMessage(argv[2]).c_str());
    return 1;
  }
  std::printf("%s\n", LevelInfoJson(file).c_str());
  return 0;
}

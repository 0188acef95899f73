// vorlin-stress-level: writes the stress level's text form and its script beside it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/stress_level.h"
#include "media/files.h"

int main(int argc, char** argv) {
  // A SIZE that is not a number reads as 0 and is rejected too.
  if (argc != 3 || std::atoi(argv[1]) < 16) {
    std::fputs("usage: vorlin-stress-level SIZE OUT.txt\n"
               "  writes the stress level of SIZE cells a side (16 or more) as level text,\n"
               "  and its behaviour script beside it (OUT.scp)\n",
               stderr);
    return 2;
  }
  const std::string out = argv[2];
  // Cuts the name at its last dot: "out/STRESS.txt" gives "out/STRESS.scp", and "STRESS" with no
  // dot gives "STRESS.scp".
  const std::string script = out.substr(0, out.find_last_of('.')) + ".scp";
  const std::string level = StressLevelSource(std::atoi(argv[1]));
  const std::string behaviours = StressLevelScript();
  // The script is written only if the level was written.
  if (!WriteFileAtomic(out, level.data(), int64_t(level.size())) ||
      !WriteFileAtomic(script, behaviours.data(), int64_t(behaviours.size()))) {
    std::fprintf(stderr, "vorlin-stress-level: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

// What the benchmarks share: content folders and a game started on a level.
#include "bench/bench_content.h"

#include <stdlib.h>

#include <filesystem>

#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "media/numbers.h"
#include "tests/engine/test_content.h"
#include "tools/sim/sim.h"

namespace {

// Makes a fresh, uniquely named folder under the system's temporary directory, writes the test
// content into it, and deletes the whole tree when destroyed, ignoring any error.
struct TempContent {
  TempContent() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlin-bench-XXXXXX").string();
    Folder = mkdtemp(pattern.data());
    WriteTestContent(Folder);
  }
  ~TempContent() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  std::string Folder;
};

// One headless surface shared by every game the benchmarks start.
HeadlessSurface BenchSurface;

} // namespace

HeadlessHost& BenchHost() {
  static HeadlessHost host;
  return host;
}

const std::string& TestContentFolder() {
  // Creates the host before the content folder is made.
  BenchHost();
  // Static, so the folder is made once and removed at program exit.
  static TempContent content;
  // Set again on every call, so it replaces any root a game start set in the meantime.
  SetContentRoot(content.Folder);
  return content.Folder;
}

std::string DataFolder() {
  return VORLIN_DATA_DIR;
}

// Only 100 picks STRESS.lev; any other size, such as 150, gives STRESS200.lev.
std::string StressLevel(int32_t size) {
  return std::string(VORLIN_STRESS_DIR) + (size == 100 ? "/STRESS.lev" : "/STRESS200.lev");
}

void StartBenchGame(const std::string& levelPath, int32_t width, int32_t height) {
  HeadlessHost& host = BenchHost();
  host.SetTick(1000);
  SetContentRoot(DataFolder());
  // A fixed seed, so every run plays the same random numbers.
  SeedRandom(1);
  StartHeadlessGame(levelPath, width, height, true, &BenchSurface);
  ResetFrameClock();
}

// Speed of the software renderer: a room of textured, flat and see-through walls seen from
// inside at three sizes, and the blend table's build against the straightforward search.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/g3d.h"
#include "engine/soft/soft.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "tests/engine/test_content.h"

namespace {

// The content folder of the run, made once and removed at exit.
struct BenchContent {
  BenchContent() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlin-bench-XXXXXX").string();
    Folder = mkdtemp(pattern.data());
    WriteTestContent(Folder);
    SetContentRoot(Folder);
  }
  ~BenchContent() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  std::string Folder;
  HeadlessHost Host;
};

BenchContent& Content() {
  static BenchContent content;
  return content;
}

// 16 x 16 cells a wall, 3072 triangles: every tenth cell flat, every eleventh half see-through.
void RenderRoom(benchmark::State& state) {
  Content();
  const int32_t width = static_cast<int32_t>(state.range(0));
  const int32_t height = static_cast<int32_t>(state.range(1));
  G3DStuff g;
  HeadlessSurface screen;
  G3DStart(width, height, g, &screen);
  G3DLoadTextureList("TEST.LST", g);
  G3DSetPalette(&screen, g);
  G3DSetFogColour(g, 20, 10, 0);
  MeshStuff* room = MakeRoomMesh(16, 8192);
  int32_t yaw = 0;
  for (auto _ : state) {
    G3DClearScreen(0, g);
    G3DSetCamera(300, -200, -900, yaw, 600, 300, g);
    G3DAddLight(300, -200, -900, g, 5000);
    G3DAddMesh(room, 0, 0, 0, 0, 0, 0, 20, 0, g);
    G3DRenderFaces(g);
    yaw = (yaw + 97) % 32768; // look round the room frame by frame
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["faces"] = room->LastFace + 1;
  G3DFreeMesh(room);
}
BENCHMARK(RenderRoom)
    ->Args({320, 240})
    ->Args({640, 480})
    ->Args({1600, 1200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double BestSeconds(const std::function<void()>& work, int runs) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const Palette palette = TestMainPalette();
  std::vector<uint8_t> fast(BlendTableSize), slow(BlendTableSize);
  // Best of several alternating runs, so that a busy machine slows both alike.
  double fastSeconds = 1e30, slowSeconds = 1e30;
  for (int run = 0; run < 4; ++run) {
    fastSeconds = std::min(fastSeconds,
                           BestSeconds([&] { ComputeBlendTable(palette.data(), fast.data()); }, 3));
    slowSeconds = std::min(
        slowSeconds, BestSeconds([&] { ComputeBlendTableSlowly(palette.data(), slow.data()); }, 1));
  }
  std::printf("blend table (1,114,112 entries): %.1f ms; straightforward search %.1f ms; "
              "%.1f times faster; tables %s\n",
              fastSeconds * 1000, slowSeconds * 1000, slowSeconds / fastSeconds,
              fast == slow ? "equal" : "DIFFER");
  return fast == slow ? 0 : 1;
}

// Speed of the world: one step of the stress level, reading levels of 100 and 200 cells a
// side, the search for uncovered sensors, and the game's first load of a level with and
// without the blend table's cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "bench/bench_content.h"
#include "content/bank.h"
#include "content/level_file.h"
#include "engine/g3d.h"
#include "engine/soft/soft.h"
#include "game/game.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "world/draw.h"
#include "world/hero.h"
#include "world/level.h"
#include "world/objects.h"
#include "world/sentries.h"

namespace {

// The world's share of a play frame: the sentries decide and move, the hero falls and
// moves, the world steps (objects, movers, holes, animations, scripts) and the hero's
// deaths are tested. Everything but the drawing.
void StepWorld(G3DStuff& g) {
  SentryThink();
  MoveSentries();
  HeroGravity();
  HeroStep();
  UpdateWorld(g);
  ActionTarget();
  benchmark::DoNotOptimize(HeroHitsDeath());
}

// The first 600 frames of 16 ms of the stress level (the frames its replay test plays).
void WorldStep(benchmark::State& state) {
  StartBenchGame(StressLevel(100), 640, 480);
  HeadlessHost& host = BenchHost();
  int64_t movers = 0;
  for (auto _ : state) {
    host.Advance(16);
    AdvanceFrameClock();
    StepWorld(GameView);
    movers += Level.MoverLast + 1;
  }
  state.counters["movers"] = static_cast<double>(movers) / static_cast<double>(state.iterations());
  state.counters["sentries"] = Level.SentryCount;
}
BENCHMARK(WorldStep)->Iterations(600)->Unit(benchmark::kMillisecond);

// Reading a stress level into the running game: file, grid, scripts, hero and sentries.
void LevelLoad(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  StartBenchGame(DataFolder() + "/LEVEL/LEVEL01.lev", 640, 480);
  const std::string path = StressLevel(size);
  for (auto _ : state) benchmark::DoNotOptimize(ReadLevel(path, "High", GameView));
  state.counters["cells"] = static_cast<double>(Level.Cells.size());
}
BENCHMARK(LevelLoad)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The search the landing of a block key makes for uncovered sensors, over a whole stress
// level: the worst case, a sensor object that no cell holds.
void SensorScan(benchmark::State& state) {
  StartBenchGame(StressLevel(static_cast<int32_t>(state.range(0))), 640, 480);
  for (auto _ : state) benchmark::DoNotOptimize(SensorsCovered(BlocCount - 1));
  state.counters["cells"] = static_cast<double>(Level.Cells.size());
}
BENCHMARK(SensorScan)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// A copy of the default content whose blend cache a benchmark may remove, with the user's
// cache folder pointed inside it.
struct ScratchData {
  ScratchData() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorlin-bench-data-XXXXXX").string();
    Folder = mkdtemp(pattern.data());
    std::filesystem::copy(DataFolder(), Folder + "/data", std::filesystem::copy_options::recursive);
    setenv("XDG_CACHE_HOME", (Folder + "/cache").c_str(), 1);
  }
  ~ScratchData() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  std::string Folder;
};

// The game's way to its first frame of play from a new engine instance: the bank with its
// textures, blend table and meshes, the fog's shade table, then the first level. Argument
// 1 keeps the blend table's cache file, 0 removes it before every load.
void FirstLoad(benchmark::State& state) {
  static ScratchData scratch;
  const bool cached = state.range(0) != 0;
  BenchHost();
  SetContentRoot(scratch.Folder + "/data");
  HeadlessSurface surface;
  for (auto _ : state) {
    state.PauseTiming();
    if (!cached)
      for (const std::string& path : BlendCachePaths("TEXTURE/WORLD.TXT"))
        std::remove(path.c_str());
    auto g = std::make_unique<G3DStuff>();
    ForgetBank();
    ForgetFogColour();
    state.ResumeTiming();
    G3DStart(640, 480, *g, &surface);
    LoadBank("Standard.bnk", "High", *g);
    ApplyFogColour(0, 0, 0, *g);
    ReadLevel(ContentPath("LEVEL/LEVEL01.lev"), "High", *g);
    state.PauseTiming();
    ForgetBank(); // the bank's meshes and sounds go with their engine instance
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(FirstLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

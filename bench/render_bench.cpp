// Speed of the software renderer: a room of textured, flat and see-through walls seen from
// inside and a development level as the play screen draws it, each at three sizes; and the
// blend table's build against the straightforward search.
#include <benchmark/benchmark.h>
#include <vector>

#include "bench/bench_content.h"
#include "engine/g3d.h"
#include "engine/soft/soft.h"
#include "game/game.h"
#include "host/headless/headless_surface.h"
#include "media/frame_clock.h"
#include "tests/engine/test_content.h"

namespace {

// 16 x 16 cells a wall, 3072 triangles: every tenth cell flat, every eleventh half see-through.
void RenderRoom(benchmark::State& state) {
  TestContentFolder();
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
    ->Args({160, 120})
    ->Args({640, 480})
    ->Args({1600, 1200})
    ->Unit(benchmark::kMillisecond);

// The first development level from the hero's start, drawn by the play screen: the world's
// step, the level, the hero and its shadow, the HUD.
void RenderLevel(benchmark::State& state) {
  StartBenchGame(DataFolder() + "/LEVEL/LEVEL01.lev", static_cast<int32_t>(state.range(0)),
                 static_cast<int32_t>(state.range(1)));
  HeadlessHost& host = BenchHost();
  for (auto _ : state) {
    host.Advance(16);
    AdvanceFrameClock();
    DrawPlay();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RenderLevel)
    ->Args({160, 120})
    ->Args({640, 480})
    ->Args({1600, 1200})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

// The blend table built by the renderer (argument 1) and by the straightforward search
// (argument 0); the two must be equal.
void BlendTable(benchmark::State& state) {
  const Palette palette = TestMainPalette();
  std::vector<uint8_t> fast(BlendTableSize), slow(BlendTableSize);
  ComputeBlendTable(palette.data(), fast.data());
  ComputeBlendTableSlowly(palette.data(), slow.data());
  if (fast != slow) {
    state.SkipWithError("the fast blend table differs from the straightforward one");
    return;
  }
  for (auto _ : state) {
    if (state.range(0) != 0)
      ComputeBlendTable(palette.data(), fast.data());
    else
      ComputeBlendTableSlowly(palette.data(), slow.data());
  }
}
BENCHMARK(BlendTable)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Frames per second of the software, OpenGL and Direct3D back-ends side by side: the
// engine's reference room and the first development level, at 320 x 240, 640 x 480 and
// 1280 x 960. Built three times; vorlin-bench-gl measures itself and runs vorlin-bench-soft
// and vorlin-bench-d3d for the others, alternating them so that a busy machine slows all
// alike.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/g3d.h"
#include "host/headless/headless_host.h"
#include "media/content_path.h"
#include "tests/engine/test_content.h"
#include "tools/render/level_scene.h"
#if VORLIN_BENCH_GL
#include "host/sdl/sdl_gl_surface.h"
#else
#include "host/headless/headless_surface.h"
#endif

namespace {

struct Size {
  int32_t Width, Height;
};
constexpr Size Sizes[] = {{320, 240}, {640, 480}, {1280, 960}};
const char* const Scenes[] = {"room", "level"};

// The scenes' content: the test content for the room, the game's for the level.
struct Content {
  Content() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlin-bench-XXXXXX").string();
    Folder = mkdtemp(pattern.data());
    WriteTestContent(Folder);
  }
  ~Content() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  std::string Folder;
  HeadlessHost Host;
};

// This build's surface for a view of the given size; presenting waits for the frame.
class Target {
public:
#if VORLIN_BENCH_GL
  Surface* Open(const Size& s) {
    if (!Offscreen) {
#if VORLIN_BENCH_D3D
      const GlContextRequest request{3, 3, true};
#else
      const GlContextRequest request{};
#endif
      Offscreen = std::make_unique<SdlOffscreenSurface>(s.Width, s.Height, request);
      Offscreen->KeepFrames = false;
    }
    Offscreen->Resize(s.Width, s.Height);
    return Offscreen.get();
  }

private:
  std::unique_ptr<SdlOffscreenSurface> Offscreen;
#else
  Surface* Open(const Size&) {
    return &Headless;
  }

private:
  HeadlessSurface Headless;
#endif
};

// Frames drawn in about `seconds` after a few unmeasured ones, per second.
template <typename Frame> double Rate(double seconds, Frame frame) {
  for (int i = 0; i < 5; ++i) frame(i);
  const auto start = std::chrono::steady_clock::now();
  int frames = 0;
  double elapsed = 0;
  while (elapsed < seconds) {
    frame(frames++);
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return frames / elapsed;
}

// Frames per second of one scene at every size, in Sizes order.
std::map<int, double> Measure(const std::string& scene, double seconds, Content& content,
                              Target& target) {
  std::map<int, double> rates;
  for (int k = 0; k < 3; ++k) {
    const Size& size = Sizes[k];
    G3DStuff g;
    Surface* form = target.Open(size);
    G3DStart(size.Width, size.Height, g, form);
    if (scene == "room") {
      SetContentRoot(content.Folder);
      G3DLoadTextureList("TEST.LST", g);
      G3DSetPalette(form, g);
      G3DSetFogColour(g, 20, 10, 0);
      MeshStuff* room = MakeRoomMesh(16, 8192);
      rates[k] = Rate(seconds, [&](int i) {
        G3DClearScreen(0, g);
        G3DSetCamera(300, -200, -900, i * 97 % 32768, 600, 300, g);
        G3DAddLight(300, -200, -900, g, 5000);
        G3DAddMesh(room, 0, 0, 0, 0, 0, 0, 20, 0, g);
        G3DRenderFaces(g);
        G3DShowFrame(form, false, 0, 0, size.Width, size.Height, g);
      });
      G3DFreeMesh(room);
    } else {
      SetContentRoot(VORLIN_DATA_DIR);
      std::string error;
      if (!ReadSceneLevel(g, "LEVEL/LEVEL01.lev", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
      }
      G3DSetPalette(form, g);
      int32_t x, y, z, yaw, pitch;
      StartCamera(x, y, z, yaw, pitch);
      // The view swings 45 degrees either way, as a player looks round.
      rates[k] = Rate(seconds, [&](int i) {
        const int32_t swing = (i % 80 < 40 ? i % 40 : 40 - i % 40) * 100 - 2000;
        QueueSceneLevel(g, x, y, z, yaw + swing, pitch, 0);
        G3DRenderFaces(g);
        G3DShowFrame(form, false, 0, 0, size.Width, size.Height, g);
      });
    }
    G3DStop(form);
  }
  return rates;
}

#if VORLIN_BENCH_GL && !VORLIN_BENCH_D3D
// Another build's figures, from its program beside this one (vorlin-bench-soft, ...).
std::map<int, double> MeasureOther(const char* program, const std::string& scene, double seconds) {
  const std::filesystem::path other =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / program;
  const std::string command =
      other.string() + " --measure " + scene + " " + std::to_string(seconds);
  std::map<int, double> rates;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return rates;
  int k = 0;
  double rate = 0;
  while (std::fscanf(out, "%d %lf", &k, &rate) == 2) rates[k] = rate;
  pclose(out);
  return rates;
}
#endif

} // namespace

int main(int argc, char** argv) {
  double seconds = 1.0;
  if (argc >= 4 && !std::strcmp(argv[1], "--measure")) {
    // One back-end, one scene: "size-index fps" lines.
    seconds = std::atof(argv[3]);
    Content content;
    Target target;
    for (const auto& [k, rate] : Measure(argv[2], seconds, content, target))
      std::printf("%d %.2f\n", k, rate);
    return 0;
  }
#if VORLIN_BENCH_GL && !VORLIN_BENCH_D3D
  if (argc == 3 && !std::strcmp(argv[1], "--seconds")) seconds = std::atof(argv[2]);
  Content content;
  Target target;
  std::printf("%-6s %-10s %14s %12s %14s %10s %10s\n", "scene", "size", "software fps",
              "OpenGL fps", "Direct3D fps", "GL/soft", "D3D/soft");
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  for (const char* scene : Scenes) {
    std::map<int, double> soft, gl, d3d;
    // Best of two alternating rounds.
    for (int round = 0; round < 2; ++round) {
      for (const auto& [k, rate] : MeasureOther("vorlin-bench-soft", scene, seconds))
        soft[k] = std::max(soft[k], rate);
      for (const auto& [k, rate] : Measure(scene, seconds, content, target))
        gl[k] = std::max(gl[k], rate);
      for (const auto& [k, rate] : MeasureOther("vorlin-bench-d3d", scene, seconds))
        d3d[k] = std::max(d3d[k], rate);
    }
    for (int k = 0; k < 3; ++k) {
      const std::string size =
          std::to_string(Sizes[k].Width) + "x" + std::to_string(Sizes[k].Height);
      std::printf("%-6s %-10s %14.1f %12.1f %14.1f %10.2f %10.2f\n", scene, size.c_str(), soft[k],
                  gl[k], d3d[k], ratio(gl[k], soft[k]), ratio(d3d[k], soft[k]));
    }
  }
  return 0;
#else
  std::fprintf(stderr,
               "usage: %s --measure room|level SECONDS (vorlin-bench-gl runs it and "
               "prints the comparison)\n",
               argv[0]);
  return 2;
#endif
}

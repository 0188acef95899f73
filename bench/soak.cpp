// vorlin-soak: the game on the test host for ten minutes of frames on the title (its
// demonstration runs after the logo) and ten on the first level with the hero walking and
// turning, printing the resident memory once a minute of game time. Run by hand; the
// figures go into the hardening notes, never into a test's pass or fail.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/game.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/input.h"
#include "world/level.h"
#include "world/world_sound.h"

namespace {

// Resident set size in KiB, from /proc.
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

// Plays minutes of 16 ms frames; keys is called before each frame with its number.
void Play(HeadlessHost& host, const char* what, int minutes, void (*keys)(HeadlessHost&, int)) {
  const int perMinute = 60000 / 16;
  for (int minute = 1; minute <= minutes; ++minute) {
    for (int f = 0; f < perMinute; ++f) {
      if (keys) keys(host, (minute - 1) * perMinute + f);
      host.Advance(16);
      DrawFrame();
    }
    std::printf("%s minute %2d: screen %d, resident %ld KiB\n", what, minute, Screen,
                ResidentKiB());
    std::fflush(stdout);
  }
}

} // namespace

int main(int argc, char** argv) {
  const std::string data = argc > 1 ? argv[1] : "build/data";
  const int minutes = argc > 2 ? std::atoi(argv[2]) : 10;
  char config[] = "/tmp/vorlin-soak-XXXXXX";
  if (!mkdtemp(config)) return 1;
  setenv("XDG_CONFIG_HOME", config, 1);
  HeadlessHost host;
  HeadlessSurface surface;
  static const char window = 0;
  GameSurface = &surface;
  GameWindow = reinterpret_cast<const HostWindow*>(&window);
  WorldG3D = &GameView;
  SetContentRoot(data);
  host.SetTick(1000);
  StartProgram(-1);
  std::printf("started: resident %ld KiB\n", ResidentKiB());
  Play(host, "title", minutes, nullptr);
  StartProgram(0);
  std::printf("level started: resident %ld KiB\n", ResidentKiB());
  // Walks for three seconds, turns for one, jumps now and then.
  Play(host, "level", minutes, [](HeadlessHost& h, int frame) {
    const int phase = frame % 250;
    h.HoldKey(VK_UP, phase < 190);
    h.HoldKey(VK_LEFT, phase >= 190);
    h.HoldKey(VK_SPACE, frame % 400 == 0);
  });
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  return 0;
}

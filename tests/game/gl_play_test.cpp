// The game with the OpenGL back-end (or, built with VORLIN_PLAY_D3D, the Direct3D one): keys
// held for seconds at several frame rates play the development levels exactly as the
// software build plays them, and the world is drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "content/settings.h"
#include "engine/g3d.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_gl_surface.h"
#include "media/content_path.h"
#include "media/input.h"
#include "support/child.h"
#include "support/temp_dir.h"
#include "tools/sim/sim.h"
#include "world/shell.h"

namespace {

#if VORLIN_PLAY_D3D
#define VORLIN_PLAY_SUITE D3DGame
const GlContextRequest PlayContext{3, 3, true};
constexpr bool HasScreenModeKey = false;
#else
#define VORLIN_PLAY_SUITE GlGame
const GlContextRequest PlayContext{};
constexpr bool HasScreenModeKey = true;
#endif

// vorlin-sim, the software build's simulation, as a program: its JSON end state.
std::string SoftwareEndState(const std::string& level, const std::string& input,
                             const TempDir& dir) {
  const std::string command = std::string(VORLIN_BIN_DIR) + "/vorlin-sim --data " +
                              VORLIN_DATA_DIR + " --level " + level + " --input " + input + " > " +
                              (dir / "soft.json");
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dir / "soft.json");
  std::ostringstream text;
  text << in.rdbuf();
  std::string json = text.str();
  while (!json.empty() && (json.back() == '\n' || json.back() == '\r')) json.pop_back();
  return json;
}

// The GL build's simulation of one level in a child process of its own (a game leaves
// state behind for the next one in the same process): its JSON end state into file. The
// status says what went wrong: 1 the simulation, 2 too few frames presented, 3 a last
// frame with hardly any colours (no world drawn).
int PlayWithOpenGl(const std::string& level, const std::string& script, const std::string& file) {
  return RunInChild([&] {
    int32_t w = 0, h = 0;
    ResolutionSize(Settings{}.Resolution, w, h);
    SdlOffscreenSurface surface(w, h, PlayContext);
    SimOptions o;
    o.Data = VORLIN_DATA_DIR;
    o.Level = level;
    o.Target = &surface;
    std::string error, json;
    if (!ParseInputScript(script, o.Input, error) || !RunSimulation(o, json, error)) return 1;
    G3DStop(&surface);
    std::ofstream(file) << json;
    if (surface.Presents < 300 || surface.Width != w) return 2;
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < surface.Rgb.size(); i += 3)
      colours.insert(surface.Rgb[i] << 16 | surface.Rgb[i + 1] << 8 | surface.Rgb[i + 2]);
    return colours.size() > 200 ? 0 : 3;
  });
}

} // namespace

TEST(VORLIN_PLAY_SUITE, HeldKeysPlayTheDevelopmentLevelsAsTheSoftwareBuildDoes) {
  TempDir dir;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  const std::string script = "120 16 up\n40 33 left\n90 16 up b1\n60 20 right b3\n50 50 down\n";
  std::ofstream(dir / "input.txt") << script;
  for (const char* name : {"LEVEL01.lev", "LEVEL02.lev", "LEVEL03.lev", "LEVEL04.lev"}) {
    SCOPED_TRACE(name);
    const std::string level = std::string(VORLIN_DATA_DIR) + "/LEVEL/" + name;
    ASSERT_EQ(PlayWithOpenGl(level, script, dir / "gl.json"), 0);
    std::ifstream in(dir / "gl.json");
    std::ostringstream gl;
    gl << in.rdbuf();
    EXPECT_EQ(gl.str(), SoftwareEndState(level, dir / "input.txt", dir));
  }
}

// F4 and F6 in play, as a player presses them: each new resolution, full screen and the window
// again keep the world drawn at the view's size. Full screen takes a display mode of the
// view's size (this build's surface becomes that size); the Direct3D-style build has no F6.
TEST(VORLIN_PLAY_SUITE, ResolutionAndScreenModeKeysKeepTheWorldDrawn) {
  TempDir dir;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  struct DisplaySurface : SdlOffscreenSurface {
    using SdlOffscreenSurface::SdlOffscreenSurface;
    void SetFullScreen(bool on, int32_t w, int32_t h) override {
      FullScreen = on;
      Resize(on ? w : 1024, on ? h : 768);
    }
  };
  const int status = RunInChild([&] {
    HeadlessHost host;
    host.SetTick(1000);
    SetContentRoot(VORLIN_DATA_DIR);
    DisplaySurface surface(1024, 768, PlayContext);
    int32_t w = 0, h = 0;
    ResolutionSize(Settings{}.Resolution, w, h);
    StartHeadlessGame(std::string(VORLIN_DATA_DIR) + "/LEVEL/LEVEL01.lev", w, h, true, &surface);
    const auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        host.Advance(16);
        DrawFrame();
      }
    };
    const auto press = [&](int key) {
      host.HoldKey(key, true);
      frames(1);
      host.HoldKey(key, false);
      frames(45); // past the half second the resolution key waits
    };
    // The last frame: the view's size, and the world in it (many colours).
    const auto drawn = [&] {
      std::set<uint32_t> colours;
      for (size_t i = 0; i + 2 < surface.Rgb.size(); i += 3)
        colours.insert(surface.Rgb[i] << 16 | surface.Rgb[i + 1] << 8 | surface.Rgb[i + 2]);
      return surface.Width == GameView.Width && surface.Height == GameView.Height &&
             colours.size() > 200;
    };
    frames(30);
    if (!drawn()) return 1;
    const int32_t height = GameView.Height;
    press(VK_F4);
    const std::string size = std::to_string(GameView.Width) + "x" + std::to_string(GameView.Height);
    if (GameView.Height <= height || StatusText != "RESOLUTION " + size) return 10;
    if (!drawn()) return 20;
    press(VK_F6);
    if (GameView.FullScreen != HasScreenModeKey || surface.FullScreen != HasScreenModeKey)
      return 30;
    if (!drawn()) return 31;
    press(VK_F6);
    if (GameView.FullScreen || surface.FullScreen) return 40;
    return drawn() ? 0 : 41;
  });
  EXPECT_EQ(status, 0);
}

// The game's start on an OpenGL surface, drawn offscreen: the loading card the engine draws
// while the bank loads.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/pcx.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_gl_surface.h"
#include "media/content_path.h"
#include "media/files.h"
#include "support/temp_dir.h"
#include "world/world_sound.h"

TEST(GameOnGl, TheLoadingCardShowsWhileTheGameStarts) {
  TempDir dir;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  SetContentRoot(VORLIN_DATA_DIR);
  HeadlessHost host;
  host.SetTick(20000);
  SdlOffscreenSurface surface(1024, 768);
  static const char window = 0;
  GameSurface = &surface;
  GameWindow = reinterpret_cast<const HostWindow*>(&window);
  WorldG3D = &GameView;
  StartProgram(-1);
  // No game frame yet: the last frame presented is the card, 98 x 78 in the middle of the
  // view, on black.
  ASSERT_GT(surface.Presents, 0);
  ASSERT_EQ(surface.Width, GameView.Width);
  ASSERT_EQ(surface.Height, GameView.Height);
  const int32_t left = (GameView.Width - 98) / 2, top = (GameView.Height - 78) / 2;
  int inside = 0, outside = 0;
  for (int32_t y = 0; y < surface.Height; ++y)
    for (int32_t x = 0; x < surface.Width; ++x) {
      const uint8_t* p = &surface.Rgb[(static_cast<size_t>(y) * surface.Width + x) * 3];
      const bool lit = p[0] + p[1] + p[2] > 0;
      const bool inCard = x >= left && x < left + 98 && y >= top && y < top + 78;
      (inCard ? inside : outside) += lit;
    }
  // Every pixel of the card but its colour 0 shows (within the rounding at its edges).
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(ContentPath("INTERF/LOADING.PCX"), bytes));
  const PcxImage card = DecodePcx(bytes);
  ASSERT_EQ(card.Width, 98);
  ASSERT_EQ(card.Height, 78);
  const auto drawn =
      std::count_if(card.Pixels.begin(), card.Pixels.end(), [](uint8_t c) { return c != 0; });
  EXPECT_NEAR(inside, drawn, drawn / 20);
  EXPECT_EQ(outside, 0);
  GameSurface = nullptr;
  GameWindow = nullptr;
  SetContentRoot(".");
}

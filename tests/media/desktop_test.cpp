#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "media/frame_pacer.h"
#include "media/key_map.h"
#include "media/keys.h"
#include "media/presentation.h"

namespace {

bool Same(const ViewRect& a, const ViewRect& b) {
  return a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H;
}

} // namespace

TEST(Presentation, FramesFitTheirWindowWithTheirAspectKept) {
  struct Case {
    int32_t FrameW, FrameH, AreaW, AreaH;
    bool Sharp;
    ViewRect Want;
  };
  const Case cases[] = {
      {320, 240, 960, 720, false, {0, 0, 960, 720}},       // a whole multiple fills the window
      {320, 240, 1000, 720, false, {20, 0, 960, 720}},     // bars left and right
      {320, 240, 960, 1000, false, {0, 140, 960, 720}},    // bars above and below
      {320, 240, 1000, 800, false, {0, 25, 1000, 750}},    // smooth: as large as fits
      {320, 240, 900, 700, true, {130, 110, 640, 480}},    // sharp: twice, not 2.8 times
      {320, 200, 1920, 1080, true, {160, 40, 1600, 1000}}, // five times
      {1600, 1200, 800, 600, true, {0, 0, 800, 600}},      // too large even once: shrunk
      {320, 240, 0, 600, false, {0, 0, 0, 0}},             // a minimised window
  };
  for (const Case& c : cases) {
    const ViewRect r = FitFrame(c.FrameW, c.FrameH, c.AreaW, c.AreaH, c.Sharp);
    EXPECT_TRUE(Same(r, c.Want)) << c.FrameW << "x" << c.FrameH << " in " << c.AreaW << "x"
                                 << c.AreaH << ": " << r.X << "," << r.Y << " " << r.W << "x"
                                 << r.H;
  }
}

TEST(Presentation, RectanglesOfTheClientAreaScaleWithIt) {
  Presentation p;
  // Unscaled, the game's rectangle stays centred in a window of another size.
  EXPECT_TRUE(Same(MapToDrawable({111, 81, 98, 78}, p, 400, 300), {151, 111, 98, 78}));
  p.Width = 320, p.Height = 240;
  // A picture centred in the game's 320 x 240 lands centred in the scaled frame.
  EXPECT_TRUE(Same(MapToDrawable({111, 81, 98, 78}, p, 1000, 720), {353, 243, 294, 234}));
  EXPECT_TRUE(Same(MapToDrawable({0, 0, 320, 240}, p, 1000, 720), {20, 0, 960, 720}));
}

TEST(Presentation, AFirstWindowTakesThreeQuartersOfTheDesktopInWholeMultiples) {
  int32_t w = 0, h = 0;
  FirstWindowSize(320, 240, 1920, 1080, w, h);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 720);
  FirstWindowSize(320, 240, 3840, 2160, w, h);
  EXPECT_EQ(w, 1920); // six times: the height decides
  EXPECT_EQ(h, 1440);
  FirstWindowSize(320, 240, 640, 480, w, h);
  EXPECT_EQ(w, 320); // at least once
  FirstWindowSize(1600, 1200, 1920, 1080, w, h);
  EXPECT_EQ(h, 810); // larger than the room: fitted into it
  EXPECT_EQ(w, 1080);
}

TEST(FramePacer, CapsTheRateBySleepingAndNeverHurriesAfterALateFrame) {
  HeadlessHost host;
  FramePacer pacer;
  pacer.SetCap(120);
  // Frames that take 2 ms to draw: 120 of them fill a second, the rest of it slept.
  const int32_t start = host.Now;
  for (int i = 0; i < 120; ++i) {
    host.Advance(2);
    pacer.Wait(host);
  }
  EXPECT_NEAR(host.Now - start, 1000, 10);
  EXPECT_NEAR(host.Slept, 1000 - 240, 10);
  // A frame of half a second is not followed by frames without pause.
  host.Advance(500);
  pacer.Wait(host);
  const int32_t slept = host.Slept;
  host.Advance(2);
  pacer.Wait(host);
  EXPECT_GE(host.Slept - slept, 5);
  // No cap: no sleep.
  pacer.SetCap(0);
  const int32_t before = host.Slept;
  for (int i = 0; i < 10; ++i) pacer.Wait(host);
  EXPECT_EQ(host.Slept, before);
}

TEST(FramePacer, VsyncSetsThePaceWithTheCapAsAGuardAboveIt) {
  EXPECT_EQ(EffectiveFrameCap(120, false, 60), 120);
  EXPECT_EQ(EffectiveFrameCap(120, true, 60), 120);
  EXPECT_EQ(EffectiveFrameCap(120, true, 144), 162);
  EXPECT_EQ(EffectiveFrameCap(0, true, 144), 0);
  EXPECT_EQ(EffectiveFrameCap(60, true, 0), 67); // an unknown refresh counts as 60 Hz
}

TEST(KeyMap, NamesReadBackAndOptionKeysHoldNoAction) {
  for (int key = 1; key < 256; ++key) {
    const std::string name = KeyName(key);
    if (!name.empty()) {
      EXPECT_EQ(KeyOfName(name), key) << name;
    }
  }
  EXPECT_EQ(KeyOfName("pageup"), VK_PRIOR);
  EXPECT_EQ(KeyOfName("w"), 'W');
  EXPECT_FALSE(BindableKey(VK_F1));
  EXPECT_FALSE(BindableKey(VK_F12));
  EXPECT_FALSE(BindableKey(VK_LBUTTON));
  EXPECT_FALSE(BindableKey(VK_LSHIFT)); // one side only as the shared Shift
  EXPECT_TRUE(BindableKey(VK_SHIFT));

  const KeyMap defaults = DefaultKeyMap();
  EXPECT_EQ(KeyListText(defaults.Keys[ActLookBack]), "Keypad0,Insert,Delete");
  EXPECT_EQ(KeyListText(defaults.Keys[ActButton2]), "Ctrl");
  ActionKeys keys = defaults.Keys[ActUp];
  EXPECT_TRUE(ParseKeyList(" w , Up ", keys));
  EXPECT_EQ(KeyListText(keys), "W,Up");
  for (const char* bad : {"", "F5", "Nothing", "A,B,C,D", "W,,Up"}) {
    ActionKeys kept = keys;
    EXPECT_FALSE(ParseKeyList(bad, kept)) << bad;
    EXPECT_EQ(kept, keys) << bad;
  }
  EXPECT_TRUE(ParseKeyList("Comma", keys));
  EXPECT_EQ(keys[0], VK_OEM_COMMA);
}

TEST(KeyMap, AKeyTakenFromAnotherActionLeavesItTheKeysGivenUp) {
  KeyMap m = DefaultKeyMap();
  ASSERT_TRUE(BindKey(m, ActButton1, 'W'));
  EXPECT_EQ(KeyListText(m.Keys[ActButton1]), "W");
  // Space to walking forward, then to jumping: walking takes the W that jumping gives up.
  ASSERT_TRUE(BindKey(m, ActUp, VK_SPACE));
  ASSERT_TRUE(BindKey(m, ActButton1, VK_SPACE));
  EXPECT_EQ(KeyListText(m.Keys[ActButton1]), "Space");
  EXPECT_EQ(KeyListText(m.Keys[ActUp]), "W");
  // One of several keys taken: the rest stay.
  ASSERT_TRUE(BindKey(m, ActButton3, VK_INSERT));
  EXPECT_EQ(KeyListText(m.Keys[ActLookBack]), "Keypad0,Delete");
  EXPECT_FALSE(BindKey(m, ActButton4, VK_F3));
  EXPECT_EQ(KeyListText(m.Keys[ActButton4]), "Esc");
  for (const ActionKeys& keys : m.Keys) EXPECT_NE(keys[0], 0);
}

// The game on today's desktops: its window, its pace, the player's keys and controllers.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "content/level_source.h"
#include "content/settings.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/frame_clock.h"
#include "media/input.h"
#include "media/key_map.h"
#include "media/music.h"
#include "support/child.h"
#include "support/temp_dir.h"
#include "world/clip_start.h"
#include "world/hero.h"
#include "world/level.h"
#include "world/shell.h"
#include "world/world_sound.h"

namespace {

// The window the game asks for, as a desktop's window manager would keep it.
struct FakeWindow {
  int32_t Width = 0, Height = 0, Left = 0, Top = 0;
  int32_t DesktopWidth = 1920, DesktopHeight = 1080;
  bool Maximized = false, Centred = false;
  int Resizes = 0;
} Window;

void InstallWindow() {
  Window = FakeWindow{};
  WindowOps.Resize = [](int32_t w, int32_t h) {
    Window.Width = w, Window.Height = h;
    ++Window.Resizes;
  };
  WindowOps.Place = [](int32_t left, int32_t top) { Window.Left = left, Window.Top = top; };
  WindowOps.Position = [](int32_t& left, int32_t& top) { left = Window.Left, top = Window.Top; };
  WindowOps.Size = [](int32_t& w, int32_t& h) { w = Window.Width, h = Window.Height; };
  WindowOps.Normal = [](int32_t& w, int32_t& h, int32_t& left, int32_t& top, bool& maximized) {
    w = Window.Width, h = Window.Height, left = Window.Left, top = Window.Top;
    maximized = Window.Maximized;
  };
  WindowOps.Maximize = [] { Window.Maximized = true; };
  WindowOps.Centre = [] { Window.Centred = true; };
  WindowOps.Desktop = [](int32_t& w, int32_t& h) {
    w = Window.DesktopWidth, h = Window.DesktopHeight;
  };
}

// The whole program on the headless host with a window of the desktop's.
class DesktopTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    SetContentRoot(VORLIN_DATA_DIR);
    static const char window = 0;
    GameSurface = &Surface;
    GameWindow = reinterpret_cast<const HostWindow*>(&window);
    WorldG3D = &GameView;
    Host.SetTick(20000);
    InstallWindow();
  }
  void TearDown() override {
    WindowOps = GameWindowOps{};
    PlayerKeys = DefaultKeyMap();
    GameSurface = nullptr;
    GameWindow = nullptr;
    SetContentRoot(".");
  }
  std::string SettingsFile() const { return Dir / "config/vorlin/vorlin.ini"; }
  void WriteSettings(const std::string& text) {
    std::filesystem::create_directories(Dir / "config/vorlin");
    WriteTextFile(SettingsFile(), text);
  }
  void Frames(int n, int ms = 16) {
    for (int i = 0; i < n; ++i) {
      Host.Advance(ms);
      DrawFrame();
    }
  }
  void Press(int key) {
    Host.HoldKey(key, true);
    Frames(1);
    Host.HoldKey(key, false);
    Frames(15); // past the 200 ms between two keys
  }
  // The game's content with one level only: a long field of grass to walk on, the hero at
  // one end facing the other.
  void UseOpenField() {
    const std::filesystem::path content = Dir / "content";
    std::filesystem::create_directories(content / "LEVEL");
    for (const auto& entry : std::filesystem::directory_iterator(VORLIN_DATA_DIR))
      if (entry.path().filename() != "LEVEL")
        std::filesystem::create_directory_symlink(entry.path(), content / entry.path().filename());
    std::string rows;
    for (int z = 0; z < 16; ++z) rows += "111\n";
    std::string empty;
    for (int z = 0; z < 16; ++z) empty += "...\n";
    const std::string text = "bank \"STANDARD.BNK\"\nsize 3 3 16\nstart 1 1 0 angle 0\n"
                             "exit -1 0 -1\nsky 1\nseed 7\nfog 0 0 0\ndescription \"\"\n"
                             "author \"\"\nkey . 0\nkey 1 1\nlayer 0\n" +
                             rows + "layer 1\n" + empty + "layer 2\n" + empty;
    LevelFile level;
    std::string error;
    ASSERT_TRUE(ParseLevelSource(text, level, error)) << error;
    WriteBytes(content / "LEVEL/FIELD.lev", SerializeLevelFile(level));
    SetContentRoot(content);
  }
  // The first level in play, its welcome cut-scene left out.
  void Play() {
    StartProgram(0);
    ClipPlayer = nullptr;
    Frames(60);
    ASSERT_EQ(Screen, ScreenPlay);
  }
  // How far the hero goes with a key held for ms in frames of frameMs, from the start.
  float Walk(int key, int32_t ms, int32_t frameMs) {
    StartLevel(LevelList.Names[0]);
    Frames(60);
    const float x = Player.X, z = Player.Z;
    Host.HoldKey(key, true);
    Frames(ms / frameMs, frameMs);
    Host.HoldKey(key, false);
    Frames(1);
    return std::hypot(Player.X - x, Player.Z - z);
  }
  TempDir Dir;
  HeadlessHost Host;
  HeadlessSurface Surface;
};

} // namespace

TEST_F(DesktopTest, AFirstStartTakesThreeQuartersOfTheDesktopAndTheWindowIsKept) {
  StartProgram(-1);
  EXPECT_EQ(Window.Width, 960);
  EXPECT_EQ(Window.Height, 720);
  EXPECT_TRUE(Window.Centred);
  // The game draws its 320 x 240 view; the window shows it scaled.
  EXPECT_EQ(ClientWidth, 320);
  EXPECT_EQ(Surface.CurrentPresentation().Width, 320);
  EXPECT_EQ(Surface.CurrentPresentation().Height, 240);
  EXPECT_TRUE(Surface.CurrentPresentation().VSync);
  Frames(10);
  EXPECT_EQ(Surface.W, 320) << "the frame in the game's client area";

  // The player makes the window larger and maximises it; the game ends.
  Window.Width = 1200, Window.Height = 800, Window.Left = 30, Window.Top = 40;
  Window.Maximized = true;
  QuitGame();
  const Settings s = ReadSettingsFile(SettingsFile());
  EXPECT_EQ(s.WindowWidth, 1200);
  EXPECT_EQ(s.WindowHeight, 800);
  EXPECT_EQ(s.Left, 30);
  EXPECT_TRUE(s.Maximized);
  EXPECT_EQ(s.Width, 320) << "what an older game opens";
  EXPECT_EQ(s.FrameCap, 120);
  EXPECT_EQ(s.Keys.size(), size_t{KeyActionCount}) << "every action's keys written out";
}

TEST_F(DesktopTest, TheWindowComesBackWhereItWasAndAnOlderFileStillReads) {
  WriteSettings("[General]\nWindowWidth=1000\nWindowHeight=700\nLeft=50\nTop=60\n"
                "Maximized=True\nSharpPixels=True\n");
  StartProgram(-1);
  EXPECT_EQ(Window.Width, 1000);
  EXPECT_EQ(Window.Left, 50);
  EXPECT_FALSE(Window.Centred);
  EXPECT_TRUE(Window.Maximized);
  EXPECT_TRUE(Surface.CurrentPresentation().Sharp);
  QuitGame();

  // An older game's file: its window was the view, at 640 x 480; the rest of it holds.
  WriteSettings("[General]\nTop=10\nLeft=20\nWidth=640\nHeight=480\nResolution=4\n"
                "MouseMode=1\nMusic=False\n");
  Window = FakeWindow{};
  Window.DesktopWidth = 2560, Window.DesktopHeight = 1440;
  StartProgram(-1);
  EXPECT_EQ(GameView.Width, 640);
  EXPECT_EQ(Window.Width, 1280) << "twice the view fits three quarters of 2560 x 1440";
  EXPECT_EQ(Window.Height, 960);
  EXPECT_FALSE(Window.Centred) << "its window goes where the older game left it";
  EXPECT_EQ(Window.Left, 20);
  EXPECT_EQ(Window.Top, 10);
  EXPECT_EQ(MouseMode, 1);
  EXPECT_FALSE(MusicOn);
  EXPECT_FALSE(Widescreen) << "an older file keeps its 4:3 view";
  Window.Left = 70; // the player moves it
  QuitGame();
  Settings s = ReadSettingsFile(SettingsFile());
  EXPECT_EQ(s.Left, 70);
  EXPECT_EQ(s.Top, 10);

  // A place off this desktop (a larger one's) is not kept: the window is centred.
  WriteSettings("[General]\nTop=10\nLeft=5000\nResolution=4\n");
  Window = FakeWindow{};
  StartProgram(-1);
  EXPECT_TRUE(Window.Centred);
  QuitGame();
}

// The view the game draws for each window it is shown in: as many rows as the resolution
// entry has, the window's shape, an even number of columns; the window's own entry draws
// every pixel of it.
TEST(ViewShape, TheViewTakesTheWindowsShape) {
  struct Case {
    int32_t Resolution;
    bool Wide;
    int32_t WindowW, WindowH, Width, Height;
  };
  const Case cases[] = {
      {2, true, 960, 720, 320, 240},     {2, true, 1920, 1080, 426, 240},
      {2, true, 1920, 1200, 384, 240},   {4, true, 2560, 1080, 1138, 480},
      {2, true, 600, 800, 180, 240},     {2, false, 1920, 1080, 320, 240},
      {1, true, 1920, 1080, 356, 200},   {8, true, 1920, 1080, 2134, 1200},
      {9, true, 1920, 1080, 1920, 1080}, {9, false, 1366, 768, 1366, 768},
      {9, true, 0, 0, 640, 480},         {2, true, 0, 0, 320, 240},
      {9, true, 20000, 900, 8192, 900},
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    ViewSizeFor(c.Resolution, c.Wide, c.WindowW, c.WindowH, w, h);
    EXPECT_EQ(w, c.Width) << c.Resolution << " in " << c.WindowW << "x" << c.WindowH;
    EXPECT_EQ(h, c.Height) << c.Resolution << " in " << c.WindowW << "x" << c.WindowH;
  }
}

// The options menu and the HUD drawn as the game draws them, in windows of several shapes:
// the menu keeps its 4:3 shape in the middle of the view, the status line stays at the
// view's left edge, nothing is stretched.
TEST_F(DesktopTest, TheViewFollowsTheWindowAndTheMenuIsNeverStretched) {
  UseOpenField();
  Play();
  struct Case {
    int32_t WindowW, WindowH, ViewW;
  };
  const Case cases[] = {{960, 720, 320}, {1920, 1080, 426}, {1680, 1050, 384}, {2560, 1080, 568}};
  int menuW = 0, menuH = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.WindowW) + "x" + std::to_string(c.WindowH));
    Window.Width = c.WindowW, Window.Height = c.WindowH; // the player resizes the window
    Frames(2);
    ASSERT_EQ(GameView.Width, c.ViewW);
    ASSERT_EQ(GameView.Height, 240);
    EXPECT_EQ(Surface.CurrentPresentation().Width, c.ViewW) << "the window shows it whole";
    EXPECT_EQ(Surface.W, c.ViewW);
    // The menu alone over a cleared view: where it lands.
    G3DClearScreen(0, GameView);
    OptionsOpen = true;
    DrawHud();
    OptionsOpen = false;
    DrawText("I", 0, LeftMargin(0.01f), 0.01f, GameView);
    G3DShowFrame(GameSurface, false, 0, 0, GameView.Width, GameView.Height, GameView);
    int left = c.ViewW, right = -1, top = 240, bottom = -1, status = c.ViewW;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < c.ViewW; ++x) {
        if (!Surface.Index(x, y)) continue;
        if (y < 10 && x < 10) {
          status = std::min(status, x);
          continue;
        }
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    if (c.ViewW == 320) menuW = right - left + 1, menuH = bottom - top + 1;
    EXPECT_GT(menuW, 200);
    EXPECT_NEAR(right - left + 1, menuW, 1) << "the menu is as wide as in a 4:3 view";
    EXPECT_EQ(bottom - top + 1, menuH);
    EXPECT_NEAR((left + right + 1) / 2.0, c.ViewW / 2.0, 2) << "in the middle";
    EXPECT_EQ(status, 3) << "the status line as far from the left edge as in a 4:3 view";
  }
}

TEST_F(DesktopTest, ANewSettingsFileIsWidescreenAndKeepsIt) {
  Window.DesktopWidth = 1920, Window.DesktopHeight = 1080;
  StartProgram(-1);
  EXPECT_TRUE(Widescreen);
  Window.Width = 1920, Window.Height = 1080; // maximised
  Frames(2);
  EXPECT_EQ(GameView.Width, 426);
  QuitGame();
  const Settings s = ReadSettingsFile(SettingsFile());
  EXPECT_TRUE(s.Widescreen);
  EXPECT_EQ(s.Resolution, 2);
}

TEST_F(DesktopTest, F4CyclesOnToTheWindowsOwnSizeAndRound) {
  WriteSettings("[General]\nResolution=8\nWidescreen=True\n");
  Play();
  Window.Width = 1600, Window.Height = 900;
  Frames(2);
  EXPECT_EQ(GameView.Width, 2134) << "1200 rows at 16:9";
  Press(VK_F4);
  Frames(40);
  EXPECT_EQ(ResolutionIndex, WindowResolution);
  EXPECT_EQ(GameView.Width, 1600);
  EXPECT_EQ(GameView.Height, 900);
  EXPECT_EQ(StatusText, "RESOLUTION 1600x900");
  Window.Width = 1280, Window.Height = 1024;
  Frames(2);
  EXPECT_EQ(GameView.Width, 1280) << "every pixel of the window as it is now";
  EXPECT_EQ(GameView.Height, 1024);
  Press(VK_F4);
  Frames(40);
  EXPECT_EQ(GameView.Height, 120);
  QuitGame();
  EXPECT_EQ(ReadSettingsFile(SettingsFile()).Resolution, 0);
}

TEST_F(DesktopTest, ANewResolutionIsScaledIntoTheSameWindow) {
  Play();
  const int resizes = Window.Resizes;
  Press(VK_F4);
  Frames(40); // F4 holds the option keys for 700 ms
  EXPECT_EQ(GameView.Width, 512);
  EXPECT_EQ(Window.Resizes, resizes) << "the window keeps its size";
  EXPECT_EQ(Surface.CurrentPresentation().Width, 512);
  EXPECT_EQ(Surface.CurrentPresentation().Height, 384);
  // Full screen over the desktop stays full screen through a change of resolution.
  Press(VK_F6);
  ASSERT_TRUE(GameView.FullScreen);
  Press(VK_F4);
  Frames(40);
  EXPECT_TRUE(GameView.FullScreen);
  EXPECT_EQ(GameView.Width, 640);
  Press(VK_F6);
  EXPECT_FALSE(GameView.FullScreen);
  EXPECT_EQ(Window.Resizes, resizes) << "leaving full screen gives the window back as it was";
}

TEST_F(DesktopTest, MouseModeTurnsByTheMovementInALargeWindow) {
  Play();
  Window.Width = 1280, Window.Height = 960; // the player resized it
  const float yaw = Player.Yaw;
  Press(VK_F3);
  ASSERT_EQ(MouseMode, 1);
  EXPECT_EQ(Host.WarpX, 640) << "the pointer goes to the middle of the window as it is";
  EXPECT_EQ(Host.WarpY, 480);
  Host.MoveMouse(640 + 50, 480);
  Frames(1);
  Frames(10); // the warps back turn nothing
  EXPECT_EQ(Player.Yaw, yaw + 15 * 50);
}

TEST_F(DesktopTest, ARemappedKeyWalksTheHeroAlikeAtEveryFrameRate) {
  WriteSettings("[Keys]\nUp=W\nButton1=Keypad5\n");
  UseOpenField();
  Play();
  EXPECT_EQ(KeyListText(PlayerKeys.Keys[ActUp]), "W");
  float walked[3];
  const int32_t rates[3] = {7, 16, 33};
  for (int i = 0; i < 3; ++i) walked[i] = Walk('W', 2000, rates[i]);
  EXPECT_GT(walked[1], 2000.0f);
  for (float d : walked) EXPECT_NEAR(d, walked[1], walked[1] * 0.1f);
  EXPECT_EQ(Walk(VK_UP, 1500, 16), 0.0f) << "the arrow no longer walks";
  // The help names the keys in force, the remapped ones included.
  Press(VK_F1);
  EXPECT_NE(StatusText.find("BUTTON 1=KEYPAD5   BUTTON 2=CTRL"), std::string::npos);
  EXPECT_NE(StatusText.find("FORWARD/BACKWARDS      : W/DOWN\r"), std::string::npos);
  EXPECT_NE(StatusText.find("LOOK UP/DOWN           : BUTTON 2 + W/DOWN\r"), std::string::npos);
  EXPECT_NE(StatusText.find("ROTATE                 : LEFT/RIGHT\r"), std::string::npos);
}

TEST_F(DesktopTest, TheKeysRowAsksForEveryActionAndKeepsTheAnswers) {
  UseOpenField();
  Play();
  Press(VK_ESCAPE);
  Press(VK_UP); // round to the bottom row
  ASSERT_EQ(OptionsRow, 6);
  Press(VK_SPACE);
  ASSERT_TRUE(AskingKeys);
  // One letter an action, from A: forward A, backwards B, ... options H.
  for (int a = 0; a < KeyActionCount; ++a) {
    EXPECT_EQ(AskingAction, a);
    Press(VK_F2); // an option key is not taken
    Press('A' + a);
  }
  EXPECT_FALSE(AskingKeys);
  EXPECT_EQ(StatusText, "KEYS SAVED");
  const Settings s = ReadSettingsFile(SettingsFile());
  bool found = false;
  for (const auto& [action, keys] : s.Keys) found = found || (action == "Button1" && keys == "E");
  EXPECT_TRUE(found);
  Press('H'); // the new options key closes the menu
  EXPECT_FALSE(OptionsOpen);
  EXPECT_GT(Walk('A', 1000, 16), 700.0f);

  // Backspace gives the default keys back, and says so when they cannot be kept.
  Press('H');
  Press('A'); // the new forward key moves up the rows
  Press('E'); // the new jump key chooses
  ASSERT_TRUE(AskingKeys);
  std::filesystem::permissions(Dir / "config/vorlin", std::filesystem::perms(0555));
  const int answer = RunInChild([&] {
    DropRoot();
    Press(VK_BACK);
    return StatusText == "KEYS NOT SAVED" && PlayerKeys.Keys[ActUp][0] == VK_UP ? 0 : 1;
  });
  std::filesystem::permissions(Dir / "config/vorlin", std::filesystem::perms(0755));
  EXPECT_EQ(answer, 0);
}

// Esc leaves the keys row with the keys as they were, at any action; a key pressed and let
// go of within one frame still answers.
TEST_F(DesktopTest, EscCancelsTheKeysRowAndAQuickTapAnswers) {
  UseOpenField();
  Play();
  const KeyMap before = PlayerKeys;
  Press(VK_ESCAPE);
  Press(VK_UP);
  ASSERT_EQ(OptionsRow, 6);
  Press(VK_SPACE);
  ASSERT_TRUE(AskingKeys);
  // Forward: a tap shorter than a frame.
  Host.HoldKey('W', true);
  Host.HoldKey('W', false);
  Frames(1);
  EXPECT_EQ(AskingAction, 1);
  EXPECT_EQ(PlayerKeys.Keys[ActUp][0], 'W');
  Press('S');
  ASSERT_EQ(AskingAction, 2);
  Press(VK_ESCAPE);
  EXPECT_FALSE(AskingKeys);
  EXPECT_TRUE(OptionsOpen) << "back in the menu, Esc not taken as its key too";
  EXPECT_EQ(StatusText, "KEYS UNCHANGED");
  EXPECT_EQ(PlayerKeys.Keys, before.Keys);
  EXPECT_EQ(PlayerKeys.Keys[ActButton4][0], VK_ESCAPE) << "the options key stays bound";
  Press(VK_ESCAPE);
  EXPECT_FALSE(OptionsOpen) << "and Esc still closes the menu";

  // Esc at the last question too.
  Press(VK_ESCAPE);
  Press(VK_UP);
  Press(VK_SPACE);
  for (int a = 0; a + 1 < KeyActionCount; ++a) Press('A' + a);
  ASSERT_EQ(AskingAction, KeyActionCount - 1);
  Press(VK_ESCAPE);
  EXPECT_EQ(PlayerKeys.Keys, before.Keys);
}

TEST_F(DesktopTest, AControllerPluggedInDuringPlayIsPickedUp) {
  UseOpenField();
  Play();
  const float z = Player.Z;
  Host.Stick.Y = 0; // pushed forward
  Frames(30);
  EXPECT_EQ(Player.Z, z) << "nothing plugged in yet";
  Host.PlugJoystick(true);
  Frames(60);
  EXPECT_GT(Player.Z - z, 700.0f);
  Host.PlugJoystick(false);
  Frames(30);
  const float stopped = Player.Z;
  Frames(60);
  EXPECT_LT(Player.Z - stopped, 50.0f) << "pulled out, it walks no more, only slows down";
}

TEST_F(DesktopTest, TheFrameRateLineCountsTheFramesThatCame) {
  Play();
  Frames(100, 10);
  EXPECT_EQ(MeasuredFps, 100);
  Frames(60, 25);
  EXPECT_EQ(MeasuredFps, 40);
}

TEST_F(DesktopTest, PlayRunsAtTheCapAndTheWaitingScreensSlower) {
  static bool focused = true;
  WindowOps.Focused = [] { return focused; };
  Play();
  EXPECT_EQ(FrameCapInEffect(), 120);
  focused = false;
  EXPECT_EQ(FrameCapInEffect(), 30) << "another window has the focus";
  focused = true;
  SetScreen(ScreenTitle);
  EXPECT_EQ(FrameCapInEffect(), 30);
  QuitGame();
  WriteSettings("[General]\nFrameCap=0\n");
  StartProgram(0);
  EXPECT_EQ(FrameCapInEffect(), 0) << "no cap in play";
  QuitGame();
}

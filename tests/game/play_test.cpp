#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "content/level_source.h"
#include "content/settings.h"
#include "engine/pcx.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/input.h"
#include "media/recording.h"
#include "support/child.h"
#include "support/content_fixture.h"
#include "support/temp_dir.h"
#include "support/test_bank.h"
#include "tools/render/scene_script.h"
#include "tools/sim/sim.h"
#include "world/clip_start.h"
#include "world/hero.h"
#include "world/level.h"
#include "world/shell.h"
#include "world/world_sound.h"

namespace {

using GameTest = OnTheContent<>;

// A level in its text form: a floor of grass, the rows of layer 1 given, start at (1, 1, 0)
// facing +z, the exit where given.
std::string WriteLevel(const TempDir& dir, const std::string& name, const std::string& layer1,
                       const std::string& exit,
                       const std::string& layer2 = "...\n...\n...\n...\n...\n",
                       const std::string& extra = "") {
  const std::string text = "bank \"STANDARD.BNK\"\nsize 3 3 5\nstart 1 1 0 angle 0\nexit " + exit +
                           "\nsky 1\nseed 7\nfog 0 0 0\ndescription \"Test\"\nauthor \"\"\n"
                           "key . 0\nkey 1 1\nkey 2 2\nkey L 57\n"
                           "layer 0\n111\n111\n111\n111\n111\nlayer 1\n" +
                           layer1 + "layer 2\n" + layer2 + extra;
  LevelFile level;
  std::string error;
  EXPECT_TRUE(ParseLevelSource(text, level, error)) << error;
  const std::vector<uint8_t> bytes = SerializeLevelFile(level);
  WriteBytes(dir / name, bytes);
  return dir / name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Sim(const std::string& level, const std::string& input, int32_t frames = -1) {
  SimOptions o;
  o.Data = VORLIN_DATA_DIR;
  o.Level = level[0] == '/' ? level : std::string(VORLIN_DATA_DIR) + "/LEVEL/" + level;
  o.Frames = frames;
  std::string error;
  EXPECT_TRUE(ParseInputScript(input, o.Input, error)) << error;
  std::string json;
  EXPECT_TRUE(RunSimulation(o, json, error)) << error;
  return json;
}

} // namespace

TEST_F(GameTest, InputScriptsParseAndRefuseWhatTheyDoNotKnow) {
  std::vector<InputRun> runs;
  std::string error;
  ASSERT_TRUE(ParseInputScript("40 16 up b3\n# a comment\n\n10 90\n", runs, error));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].Up && runs[0].B3 && !runs[0].Down);
  EXPECT_EQ(runs[1].FrameMs, 90);
  EXPECT_FALSE(ParseInputScript("40 16 jump\n", runs, error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  EXPECT_FALSE(ParseInputScript("forty 16\n", runs, error));
  EXPECT_FALSE(ParseInputScript("-3 16\n", runs, error));
}

TEST_F(GameTest, StandingStillTheHeroStaysWhereTheLevelStartsIt) {
  const std::string json = Sim("LEVEL01.lev", "100 16\n");
  EXPECT_NE(json.find("\"frames\":100"), std::string::npos) << json;
  EXPECT_NE(json.find("\"lives\":3"), std::string::npos) << json;
  EXPECT_NE(json.find("\"exit_reached\":false"), std::string::npos) << json;
  EXPECT_NE(json.find("\"cells_changed\":0"), std::string::npos) << json;
  EXPECT_EQ(Player.X, 512.0f * Level.StartX + 256);
  EXPECT_EQ(Player.Z, 512.0f * Level.StartZ + 256);
  EXPECT_EQ(CellOf(Player.Y), Level.StartY);
}

TEST_F(GameTest, ARecordedGameReplaysToTheSameEndState) {
  const std::string path = Dir / "game.rec";
  std::string recorded;
  {
    // Like SDL's, this host takes in its events to answer whether the window has the focus.
    struct FocusPumpingHost : HeadlessHost {
      bool WindowActive(const HostWindow* window) override {
        PumpInput();
        return HeadlessHost::WindowActive(window);
      }
    } host;
    HeadlessSurface surface;
    host.SetTick(5000);
    RecordingHost recorder(host, path, RecordingHeader(0));
    SetHost(&recorder);
    static const char window = 0;
    GameSurface = &surface;
    GameWindow = reinterpret_cast<const HostWindow*>(&window);
    WorldG3D = &GameView;
    StartProgram(0);
    // Walk, turn and jump through a few seconds of uneven frames.
    const int keys[] = {VK_UP, VK_UP, VK_RIGHT, VK_SPACE, VK_UP, VK_LEFT, VK_SHIFT, VK_DOWN};
    for (int frame = 0; frame < 240; ++frame) {
      const int key = keys[(frame / 30) % 8];
      if (frame % 30 == 0) {
        host.QueueKey(keys[((frame / 30) + 7) % 8], false);
        host.QueueKey(key, true);
      }
      host.Advance(10 + frame % 23);
      recorder.MarkFrame();
      DrawFrame();
    }
    recorded = GameEndState(ContentPath(LevelList.Names[Player.LevelIndex]), 240, false);
    SetHost(&host);
    GameSurface = nullptr;
  }
  ASSERT_TRUE(Player.X != 512.0f * Level.StartX + 256 || Player.Z != 512.0f * Level.StartZ + 256)
      << "the hero should have moved";
  std::string replayed, error;
  const std::filesystem::path shots = Dir / "shots";
  std::filesystem::create_directories(shots);
  ASSERT_TRUE(RunReplay(VORLIN_DATA_DIR, path, replayed, error, 60, shots)) << error;
  EXPECT_EQ(replayed, recorded);
  for (const char* shot : {"frame00000.png", "frame00060.png", "frame00180.png"})
    EXPECT_TRUE(std::filesystem::exists(shots / shot)) << shot;

  std::string json;
  WriteBytes(Dir / "junk.rec", {'n', 'o'});
  EXPECT_FALSE(RunReplay(VORLIN_DATA_DIR, Dir / "junk.rec", json, error));
}

TEST_F(GameTest, AScriptRecordedThroughTheGameReplaysToItsExit) {
  SimOptions o;
  o.Data = VORLIN_DATA_DIR;
  o.Level = std::string(VORLIN_DATA_DIR) + "/LEVEL/LEVEL04.lev";
  std::string error, recorded, replayed;
  // The lever at the end of the row, then the exit's door.
  ASSERT_TRUE(ParseInputScript("10 16\n262 16 up\n10 16 b3\n120 16\n42 16 left\n150 16 up\n"
                               "200 16\n",
                               o.Input, error));
  const std::string path = Dir / "level4.rec";
  ASSERT_TRUE(RunRecording(o, path, recorded, error)) << error;
  EXPECT_NE(recorded.find("\"exit_reached\":true"), std::string::npos) << recorded;
  // The game starts at the level's place in the list, with the default settings.
  std::string text;
  ASSERT_TRUE(ReadTextFile(path, text));
  EXPECT_EQ(text.rfind("vorlin-recording 1\nH start 3\nH settings 2 1 0 0 320 240\n", 0), 0u)
      << text.substr(0, 80);
  // It stops at the end of the exit's fade: the replay ends in the same level, at the exit.
  ASSERT_TRUE(RunReplay(VORLIN_DATA_DIR, path, replayed, error)) << error;
  EXPECT_EQ(replayed, recorded);
  EXPECT_EQ(LevelList.Names[Player.LevelIndex], "LEVEL\\LEVEL04.lev");

  // The first level opens with a film: its description shows when the film is over.
  o.Level = std::string(VORLIN_DATA_DIR) + "/LEVEL/LEVEL01.lev";
  o.Input.clear();
  ASSERT_TRUE(ParseInputScript("445 16\n90 16\n", o.Input, error));
  ASSERT_TRUE(RunRecording(o, Dir / "level1.rec", recorded, error)) << error;
  EXPECT_FALSE(ClipPlaying);
  EXPECT_TRUE(LevelTitleOn);
  EXPECT_LT(LevelTitleOffset, 0.1f);

  // A level outside the list cannot be started by the game, and an unwritable file fails.
  const std::string outside = WriteLevel(Dir, "alone.lev", "...\n...\n...\n...\n...\n", "1 1 2");
  o.Level = outside;
  EXPECT_FALSE(RunRecording(o, Dir / "alone.rec", recorded, error));
  EXPECT_NE(error.find("not one of the game's levels"), std::string::npos) << error;
  o.Level = std::string(VORLIN_DATA_DIR) + "/LEVEL/LEVEL04.lev";
  EXPECT_FALSE(RunRecording(o, Dir / "missing/x.rec", recorded, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST_F(GameTest, ReachingTheExitEndsTheLevelAfterTheFade) {
  const std::string level = WriteLevel(Dir, "exit.lev", "...\n...\n...\n...\n...\n", "1 1 2");
  const std::string json = Sim(level, "300 16 up\n");
  EXPECT_NE(json.find("\"exit_reached\":true"), std::string::npos) << json;
  // The fade out takes 17 steps of 40 ms after the hero walked into the exit cell.
  const int32_t frames = std::stoi(json.substr(json.find("\"frames\":") + 9));
  EXPECT_GT(frames, 680 / 16);
  EXPECT_LT(frames, 200);
}

TEST_F(GameTest, DeathsCostLivesUntilTheGameIsOver) {
  const std::string level = WriteLevel(Dir, "lava.lev", "...\n...\n.L.\n...\n...\n", "-1 0 -1");
  // Into the lava and standing still: 2 s later the level starts again with a life less.
  std::string json = Sim(level, "60 16 up\n200 16\n");
  EXPECT_NE(json.find("\"lives\":2"), std::string::npos) << json;
  EXPECT_NE(json.find("\"dying\":false"), std::string::npos) << json;
  EXPECT_EQ(Player.Z, 256.0f); // back at the start
  EXPECT_EQ(StatusText, "2 LIVES LEFT");

  // Walking in again and again: the fourth death ends the game with a fade to the title.
  json = Sim(level, "2000 16 up\n");
  EXPECT_NE(json.find("\"lives\":0"), std::string::npos) << json;
  EXPECT_EQ(Screen, ScreenTitle);
  EXPECT_LT(std::stoi(json.substr(json.find("\"frames\":") + 9)), 2000);
}

TEST_F(GameTest, ASentryTurnsSeesChasesAndKills) {
  // The sentry floats four cells away facing away from the hero.
  const std::string level = WriteLevel(Dir, "sentry.lev", "...\n...\n...\n...\n...\n", "-1 0 -1",
                                       "...\n...\n...\n...\n...\n", "sentry 768 768 2304 0\n");
  std::string json = Sim(level, "15 16\n");
  EXPECT_NE(json.find("\"mode\":2"), std::string::npos) << json; // turning on the spot
  json = Sim(level, "600 16\n");
  EXPECT_NE(json.find("\"lives\":2"), std::string::npos) << json; // killed; the level restarted
}

TEST_F(GameTest, AScriptDropsBlocksWhenTheHeroWalksIn) {
  // Stones hang over the middle of the corridor; the event waits for the hero beside them.
  const std::string level =
      WriteLevel(Dir, "trap.lev", "...\n...\n...\n...\n...\n", "-1 0 -1",
                 "...\n...\n.2.\n...\n...\n", "event 0 behaviour 0 cell 1 1 2\n");
  WriteTextFile(Dir / "trap.scp", "[Behaviour 0]\nName=Trap\n0=WAITFORPLAYER (-1,0,-1),(1,0,-1)\n"
                                  "1=MAKEFALL (0,1,0),(0,1,0)\n");
  std::string json = Sim(level, "40 16\n");
  EXPECT_NE(json.find("\"pc\":0"), std::string::npos) << json; // waiting
  json = Sim(level, "40 16 up\n80 16\n");
  EXPECT_EQ(json.find("\"pc\":0"), std::string::npos) << json; // past the wait
  EXPECT_EQ(GetCell(Level, 1, 2, 2), 0);                       // the stone fell...
  EXPECT_EQ(GetCell(Level, 1, 1, 2), 2);                       // ...onto the floor below it
}

TEST_F(GameTest, ScenesPictureALevelFromItsStart) {
  HeadlessHost host;
  for (const char* level : {"LEVEL/LEVEL01.lev", "LEVEL/LEVEL03.lev"}) {
    IndexedImage frame;
    std::string error;
    ASSERT_TRUE(RunScene(std::string("start 320 240\nlevel ") + level + " start\nrender\nshow\n",
                         frame, error))
        << error;
    // Grass, stone, sky, the hero: a picture of many colours, not a cleared frame.
    std::set<uint8_t> colours(frame.Pixels.begin(), frame.Pixels.end());
    EXPECT_GT(colours.size(), 30u) << level;
  }
  IndexedImage frame;
  std::string error;
  EXPECT_FALSE(RunScene("start 320 240\nlevel LEVEL/NONE.lev start\n", frame, error));
  EXPECT_EQ(error, "line 2: " + LevelFileMessage("LEVEL/NONE.lev"));
}

TEST_F(GameTest, TheFourthDevelopmentLevelsTrapAndSentry) {
  // Walking along the row of the start drops the stones hanging beside it...
  std::string json = Sim("LEVEL04.lev", "30 16\n150 16 up\n100 16\n");
  EXPECT_NE(json.find("\"cells_changed\":4"), std::string::npos) << json;
  EXPECT_EQ(GetCell(Level, 4, 3, 4), 0);
  EXPECT_NE(GetCell(Level, 4, 1, 4), 0);
  // ...and standing there, the sentry that turns on the spot sees the hero, comes and kills.
  json = Sim("LEVEL04.lev", "30 16\n150 16 up\n500 16\n");
  EXPECT_NE(json.find("\"lives\":2"), std::string::npos) << json;
}

namespace {

// The whole program on the headless host: frames of 16 ms, keys held for one frame.
class ProgramTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    static const char window = 0;
    GameSurface = &Surface;
    GameWindow = reinterpret_cast<const HostWindow*>(&window);
    WorldG3D = &GameView;
    Host.SetTick(20000);
  }
  void TearDown() override {
    PlayFile.clear();
    GameSurface = nullptr;
    GameWindow = nullptr;
    GameTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Host.Advance(16);
      DrawFrame();
    }
  }
  void Press(std::initializer_list<int> keys) {
    for (int k : keys) Host.HoldKey(k, true);
    Frames(1);
    for (int k : keys) Host.HoldKey(k, false);
    Frames(15); // past the 200 ms between two keys
  }
  // Frames while a key is held for about ms, then one frame with it released.
  void HoldFor(int key, int ms) {
    Host.HoldKey(key, true);
    Frames(ms / 16);
    Host.HoldKey(key, false);
    Frames(1);
  }
  HeadlessHost Host;
  HeadlessSurface Surface;
};

} // namespace

TEST_F(ProgramTest, ScreensFromThePublisherToTheEndAndBack) {
  StartProgram(-1);
  EXPECT_EQ(Screen, ScreenPublisher);
  Frames(5000 / 16);
  EXPECT_EQ(Screen, ScreenPublisher);
  Frames(10);
  EXPECT_EQ(Screen, ScreenTitle);
  Press({VK_SPACE});
  EXPECT_TRUE(FadeOn);
  Frames(60); // 17 steps of 40 ms, then the first level
  EXPECT_EQ(Screen, ScreenPlay);
  EXPECT_EQ(Player.LevelIndex, 0);
  EXPECT_EQ(Player.Lives, 3);
  for (size_t level = 1; level <= LevelList.Names.size(); ++level) {
    Frames(30);
    Press({VK_CONTROL, VK_MENU, VK_INSERT}); // skips the level
  }
  EXPECT_EQ(Screen, ScreenEnd);
  Frames(100);
  Press({VK_SPACE});
  Frames(60);
  EXPECT_EQ(Screen, ScreenTitle);
  Press({VK_ESCAPE}); // button 4 on the title quits
  Frames(1);
  EXPECT_TRUE(QuitRequested);
}

TEST_F(ProgramTest, TheOptionsMenuRows) {
  StartProgram(0);
  Frames(60);
  Press({VK_ESCAPE});
  ASSERT_TRUE(OptionsOpen);
  EXPECT_EQ(OptionsRow, 0);
  Press({VK_UP});
  EXPECT_EQ(OptionsRow, 6); // round from the top to the bottom, the keys row
  Press({VK_DOWN});
  Press({VK_DOWN});
  Press({VK_DOWN});
  EXPECT_EQ(OptionsRow, 2);
  Press({VK_SPACE}); // save
  EXPECT_FALSE(OptionsOpen);
  EXPECT_EQ(StatusText, "GAME SAVED");

  Press({VK_ESCAPE});
  for (int i = 0; i < 3; ++i) Press({VK_DOWN});
  Press({VK_SPACE}); // camera: stays open
  EXPECT_TRUE(OptionsOpen);
  EXPECT_EQ(Player.CameraDistance, 1024.0f);
  EXPECT_EQ(StatusText, "CAMERA VIEW 2");
  Press({VK_DOWN});
  Press({VK_DOWN});
  Press({VK_SPACE}); // resume
  EXPECT_FALSE(OptionsOpen);

  Player.Lives = 1;
  Press({VK_ESCAPE});
  Press({VK_DOWN});
  Press({VK_SPACE}); // load: the saved lives come back
  EXPECT_EQ(StatusText, "GAME LOADED");
  EXPECT_EQ(Player.Lives, 3);

  Press({VK_ESCAPE});
  Press({VK_SPACE}); // restart
  EXPECT_EQ(StatusText, "LEVEL RESTARTED");
  EXPECT_FALSE(OptionsOpen);

  Press({VK_ESCAPE});
  for (int i = 0; i < 4; ++i) Press({VK_DOWN});
  Press({VK_SPACE}); // quit to the title after the fade
  Frames(60);
  EXPECT_EQ(Screen, ScreenTitle);
}

TEST_F(ProgramTest, AMissingLevelIsNamedAsTheLevelListNamesIt) {
  StartProgram(0);
  Frames(10);
  const int32_t sizeX = Level.SizeX;
  StartLevel("LEVEL\\GONE.lev");
  ASSERT_FALSE(Host.Messages.empty());
  EXPECT_EQ(Host.Messages.back(), "The file LEVEL\\GONE.levis missing or invalid.");
  Frames(10); // the title, rather than a world with no level in it
  EXPECT_EQ(Screen, ScreenTitle);
  EXPECT_EQ(Level.SizeX, sizeX);
}

TEST_F(ProgramTest, TheLoadingPictureShowsWhileTheGameStarts) {
  StartProgram(-1);
  // What the window shows until the first frame: the content's card, in the middle.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(ContentPath("INTERF/LOADING.PCX"), bytes));
  const PcxImage card = DecodePcx(bytes);
  ASSERT_EQ(card.Width, 98);
  ASSERT_EQ(card.Height, 78);
  EXPECT_EQ(Surface.Width, 98);
  EXPECT_EQ(Surface.Height, 78);
  EXPECT_EQ(Surface.Pixels, card.Pixels);
  EXPECT_EQ(Surface.Palette, card.Palette);
  EXPECT_EQ(Surface.X, (ClientWidth - 98) / 2);
  EXPECT_EQ(Surface.Y, (ClientHeight - 78) / 2);
  EXPECT_GE(Surface.Presents, 2); // once more after the window took its size
  Frames(1);                      // the first frame takes its place
  EXPECT_EQ(Surface.Width, GameView.Width);
}

TEST_F(ProgramTest, ASaveThatFailsIsNotShownAsSaved) {
  StartProgram(0);
  Frames(60);
  std::filesystem::permissions(Dir.Path, std::filesystem::perms(0755));
  std::filesystem::create_directories(Dir / "config/vorlin");
  auto save = [&] {
    Press({VK_ESCAPE});
    for (int i = 0; i < 2; ++i) Press({VK_DOWN});
    Press({VK_SPACE});
    return StatusText == "GAME NOT SAVED" ? 0 : StatusText == "GAME SAVED" ? 1 : 2;
  };
  // A full disk, then a settings folder the player may not write.
  EXPECT_EQ(RunInChild([&] {
              LimitFileSize(8);
              return save();
            }),
            0);
  std::filesystem::permissions(Dir / "config/vorlin", std::filesystem::perms(0555));
  EXPECT_EQ(RunInChild([&] {
              DropRoot();
              return save();
            }),
            0);
  std::filesystem::permissions(Dir / "config/vorlin", std::filesystem::perms(0755));
  EXPECT_EQ(save(), 1);
}

// The settings written at quit: a full disk or a folder the player may not write is told
// to the player and on stderr, and the file there keeps what it held.
TEST_F(ProgramTest, SettingsThatCannotBeWrittenAtQuitAreReported) {
  std::filesystem::permissions(Dir.Path, std::filesystem::perms(0755));
  std::filesystem::create_directories(Dir / "config/vorlin");
  const std::string ini = Dir / "config/vorlin/vorlin.ini";
  WriteBytes(ini, {'[', 'G', 'e', 'n', 'e', 'r', 'a', 'l', ']', '\n'});
  const std::string text = "The settings could not be saved to " + ini + ".";
  auto quit = [&] {
    StartProgram(0);
    Frames(10);
    Host.Messages.clear();
    testing::internal::CaptureStderr();
    QuitGame();
    const std::string err = testing::internal::GetCapturedStderr();
    const bool told =
        Host.Messages == std::vector<std::string>{text} && err.find(text) != std::string::npos;
    return told ? 0 : Host.Messages.empty() && err.empty() ? 1 : 2;
  };
  // Room for the captured stderr, not for the settings.
  EXPECT_EQ(RunInChild([&] {
              LimitFileSize(200);
              return quit();
            }),
            0);
  std::filesystem::permissions(Dir / "config/vorlin", std::filesystem::perms(0555));
  EXPECT_EQ(RunInChild([&] {
              DropRoot();
              return quit();
            }),
            0);
  EXPECT_EQ(ReadText(ini), "[General]\n");
  std::filesystem::permissions(Dir / "config/vorlin", std::filesystem::perms(0755));
  EXPECT_EQ(quit(), 1);
  EXPECT_GT(ReadText(ini).size(), 200u);
}

// F8 and F6 act only where the back-end offers a stereoscopic mode and a screen-mode switch;
// the help text names them in every build.
TEST_F(ProgramTest, StereoAndScreenModeKeysFollowTheBuild) {
  StartProgram(0);
  Frames(60);
  // Red-left glasses in both modes: the displaced (left) eye's picture alone, palette entry
  // 16 x 14, is red; the camera's (right) eye's alone, entry 14, blue or green.
  const auto eyes = [&](int right) {
    const auto channel = [&](int index, int c) {
      return int{GameView.MainPalette[c * 256 + index]};
    };
    EXPECT_GT(channel(16 * 14, 0), 100);
    EXPECT_EQ(channel(16 * 14, 1) + channel(16 * 14, 2), 0);
    EXPECT_EQ(channel(14, 0), 0);
    EXPECT_GT(channel(14, right), 100);
  };
  Press({VK_F8});
  EXPECT_EQ(StereoMode, 1);
  EXPECT_EQ(StatusText, "STEREOSCOPIC RED/BLUE MODE");
  eyes(2);
  Press({VK_F8});
  EXPECT_EQ(StatusText, "STEREOSCOPIC RED/GREEN MODE");
  eyes(1);
  Press({VK_F8});
  EXPECT_EQ(StereoMode, 0);
  Press({VK_F6});
  EXPECT_TRUE(GameView.FullScreen);
  Press({VK_F6});
  EXPECT_FALSE(GameView.FullScreen);

  GameView.StereoKey = false; // as the Direct3D build starts its view
  GameView.ScreenModeKey = false;
  Press({VK_F1});
  const std::string help = StatusText;
  EXPECT_NE(help.find("F6 SCREEN MODE"), std::string::npos);
  EXPECT_NE(help.find("F8 STEREOSCOPIC"), std::string::npos);
  Press({VK_F8});
  Press({VK_F6});
  EXPECT_EQ(StereoMode, 0);
  EXPECT_FALSE(GameView.StereoOn);
  EXPECT_FALSE(GameView.FullScreen);
  EXPECT_EQ(StatusText, help) << "nothing said either";
  GameView.StereoKey = GameView.ScreenModeKey = true;
}

TEST_F(ProgramTest, MouseModeTurnsTheHeroByTheMovementMadeAndNothingElse) {
  StartProgram(0);
  ClipPlayer = nullptr; // the first level's welcome cut-scene would hold the hero
  Frames(60);
  Host.MoveMouse(10, 10); // far from the centre
  Frames(1);
  const float yaw = Player.Yaw;
  Press({VK_F3}); // the pointer is brought to the centre: no movement of the player's
  ASSERT_EQ(MouseMode, 1);
  EXPECT_EQ(Player.Yaw, yaw);
  const int32_t cx = MouseCentreX, cy = MouseCentreY;
  EXPECT_EQ(Host.WarpX, cx);

  // 150 pixels to the right: two motions within a frame, one more after the warp back.
  Host.MoveMouse(cx + 40, cy);
  Host.MoveMouse(cx + 100, cy);
  Frames(1);
  Host.MoveMouse(cx + 50, cy);
  Frames(1);
  EXPECT_EQ(Player.Yaw, yaw + 15 * 150);
  Frames(20); // the warps back to the centre turn nothing
  EXPECT_EQ(Player.Yaw, yaw + 15 * 150);

  // Slow movement, a pixel a frame, adds up.
  for (int i = 1; i <= 30; ++i) {
    Host.MoveMouse(cx - 1, cy);
    Frames(1);
  }
  EXPECT_EQ(Player.Yaw, yaw + 15 * 150 - 15 * 30);
}

TEST_F(ProgramTest, EscHeldAsPeoplePressItOpensOrClosesTheMenuOnce) {
  StartProgram(0);
  Frames(60);
  for (int ms : {120, 200, 300}) {
    HoldFor(VK_ESCAPE, ms);
    EXPECT_TRUE(OptionsOpen) << ms;
    Frames(15);
    EXPECT_TRUE(OptionsOpen) << ms;
    HoldFor(VK_ESCAPE, ms);
    EXPECT_FALSE(OptionsOpen) << ms;
    Frames(15);
    EXPECT_FALSE(OptionsOpen) << ms;
  }

  // RESUME with Space closes the menu; the hero does not jump while Space is held on.
  Frames(60);
  ASSERT_TRUE(Player.OnGround);
  HoldFor(VK_ESCAPE, 100);
  Frames(15);
  Press({VK_UP}); // round to the keys row, then up to RESUME
  Press({VK_UP});
  ASSERT_EQ(OptionsRow, 5);
  const float y = Player.Y;
  Host.HoldKey(VK_SPACE, true);
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    EXPECT_LT(Player.Y, y + 20) << "frame " << i;
  }
  EXPECT_FALSE(OptionsOpen);
  // Pressed anew, Space jumps.
  Host.HoldKey(VK_SPACE, false);
  Frames(1);
  Host.HoldKey(VK_SPACE, true);
  Frames(10);
  EXPECT_GT(Player.Y, y + 100);
}

TEST_F(ProgramTest, AHeldButtonLeavesTheTitleAndTheEndScreenWithOneFade) {
  StartProgram(-1);
  SetScreen(ScreenTitle);
  Frames(5);
  Host.HoldKey(VK_SPACE, true);
  int fadesOut = 0;
  bool wasOn = false;
  for (int i = 0; i < 200 && Screen == ScreenTitle; ++i) {
    Frames(1);
    if (FadeOn && FadeStep > 0 && !wasOn) ++fadesOut;
    wasOn = FadeOn && FadeStep > 0;
  }
  EXPECT_EQ(Screen, ScreenPlay);
  EXPECT_EQ(fadesOut, 1);
  Frames(60); // the Space that started the game does not jump in it
  EXPECT_TRUE(Player.OnGround);
  Host.HoldKey(VK_SPACE, false);

  // Esc held on the end screen leads to the title, and does not go on to quit it.
  Player.LevelIndex = static_cast<int32_t>(LevelList.Names.size()) - 1;
  NextLevel();
  ASSERT_EQ(Screen, ScreenEnd);
  Frames(30);
  Host.HoldKey(VK_ESCAPE, true);
  Frames(150);
  EXPECT_EQ(Screen, ScreenTitle);
  EXPECT_FALSE(QuitRequested);
  Host.HoldKey(VK_ESCAPE, false);
  Frames(1);
  Press({VK_ESCAPE});
  EXPECT_TRUE(QuitRequested);
}

TEST_F(ProgramTest, EnterAndAClickStartTheGameToo) {
  for (int key : {VK_RETURN, VK_LBUTTON, VK_RBUTTON}) {
    StartProgram(-1);
    SetScreen(ScreenTitle);
    Frames(5);
    Host.TapKey(key); // pressed and released between two frames
    Frames(1);
    EXPECT_TRUE(FadeOn) << key;
    Frames(60);
    EXPECT_EQ(Screen, ScreenPlay) << key;
    QuitGame();
  }
}

TEST_F(ProgramTest, ALevelThatDoesNotReadLeadsBackToTheTitle) {
  WriteBytes(Dir / "damaged.lev", {'V', 'L', 0, 1, 2});
  const std::string damaged = Dir / "damaged.lev";

  // From the title: one message, and the title again, uncovered.
  StartProgram(-1);
  LevelList.Names[0] = damaged;
  SetScreen(ScreenTitle);
  Frames(5);
  Press({VK_SPACE});
  Frames(120);
  EXPECT_EQ(Screen, ScreenTitle);
  EXPECT_EQ(Host.Messages.size(), 1u);
  EXPECT_FALSE(FadeOn);
  EXPECT_FALSE(FadeDone);

  // From play, on to the next level, on a restart after a death, from the options menu.
  const std::function<void()> routes[] = {
      [] { NextLevel(); },
      [] { KillHero(); },
      [this] {
        Press({VK_ESCAPE});
        Press({VK_SPACE}); // restart
      },
  };
  for (const auto& route : routes) {
    StartProgram(0);
    ClipPlayer = nullptr; // the first level's welcome cut-scene would hold the play
    LevelList.Names = {LevelList.Names[0], damaged};
    Player.LevelIndex = 0;
    Frames(60);
    const size_t messages = Host.Messages.size();
    LevelList.Names[0] = damaged; // the level in play is damaged on disk meanwhile
    route();
    Frames(200);
    EXPECT_EQ(Screen, ScreenTitle);
    EXPECT_EQ(Host.Messages.size(), messages + 1);
    EXPECT_NE(StatusText, "LEVEL RESTARTED");
  }
}

TEST_F(GameTest, TheCommandLineCountsLevelsFromOne) {
  const std::string soft = std::string(VORLIN_BIN_DIR) + "/vorlin-soft";
  if (!std::filesystem::exists(soft)) GTEST_SKIP() << "built without SDL";
  const std::string err = Dir / "err.txt";
  auto run = [&](const std::string& args) {
    const int status = std::system(
        (soft + " --data " + VORLIN_DATA_DIR + " " + args + " >" + err + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  SetContentRoot(VORLIN_DATA_DIR);
  std::vector<std::string> levels;
  ASSERT_TRUE(FindLevels(levels));
  const std::string count = std::to_string(levels.size());
  EXPECT_EQ(run("--level 99"), 2);
  EXPECT_NE(ReadText(err).find("no level 99; the levels are 1 to " + count), std::string::npos)
      << ReadText(err);
  EXPECT_EQ(run("--level " + std::to_string(levels.size() + 1)), 2);
  EXPECT_EQ(run("--level 0"), 2);
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(ReadText(err).find("the first level is 1"), std::string::npos);
}

TEST_F(ProgramTest, ALevelFilePlayedAloneRestartsOnADeathAndEndsTheGameAtItsExit) {
  const std::string lava = WriteLevel(Dir, "lava.lev", "...\n...\n.L.\n...\n...\n", "-1 0 -1");
  PlayFile = lava;
  StartProgram(-1);
  EXPECT_EQ(Screen, ScreenPlay); // no publisher, no title
  HoldFor(VK_UP, 1000);
  Frames(200);
  EXPECT_EQ(Screen, ScreenPlay); // the same file again, a life less
  EXPECT_EQ(Player.Lives, 2);
  EXPECT_EQ(Player.Z, 256.0f);
  Press({VK_ESCAPE}); // load and save have no place in a test play
  Press({VK_DOWN});
  Press({VK_SPACE});
  EXPECT_EQ(StatusText, "NO SAVED GAME IN A TEST PLAY");

  PlayFile = WriteLevel(Dir, "exit.lev", "...\n...\n...\n...\n...\n", "1 1 2");
  StartProgram(-1);
  HoldFor(VK_UP, 1000);
  Frames(60); // the fade out
  EXPECT_TRUE(QuitRequested);

  // A game over ends it too, where the list would go back to the title.
  PlayFile = lava;
  StartProgram(-1);
  for (int i = 0; i < 6 && !QuitRequested; ++i) {
    HoldFor(VK_UP, 1000);
    Frames(150);
  }
  EXPECT_TRUE(QuitRequested);
}

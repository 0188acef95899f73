// Damaged content walked through the programs themselves: every case ends with a clear
// message and a non-zero status, or plays on with a safe default; never a crash or a hang.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "content/settings.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/input.h"
#include "support/temp_dir.h"
#include "world/clip_start.h"
#include "world/level.h"
#include "world/shell.h"
#include "world/world_sound.h"

namespace {

namespace fs = std::filesystem;

// Builds the text from the file's bytes one for one, so embedded zero bytes and any other values
// come through unchanged.
std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> b = ReadBytes(path);
  return {b.begin(), b.end()};
}

// Replaces the first occurrence of what in a text file.
void Edit(const std::string& path, const std::string& what, const std::string& with) {
  // A failing ASSERT in a helper returns from Edit only, so the file is left unwritten and the
  // test goes on, already marked failed.
  std::string text = ReadText(path);
  const size_t at = text.find(what);
  ASSERT_NE(at, std::string::npos) << what << " in " << path;
  WriteTextFile(path, text.replace(at, what.size(), with));
}

// Overwrites bytes in place without changing the file's length; the bound check comes first so
// that copying past the end is never reached.
void Patch(const std::string& path, size_t offset, std::vector<uint8_t> bytes) {
  std::vector<uint8_t> file = ReadBytes(path);
  ASSERT_LE(offset + bytes.size(), file.size());
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
  WriteBytes(path, file);
}

// A level file that claims 1000 x 1000 x 1000 cells and holds the body of one.
void WriteHugeLevel(const std::string& data) {
  // Writes 1000 little-endian into three 4-byte fields at offsets 256, 260 and 264; 1000 is 0x3E8,
  // so each field gets E8 03 00 00. That is 10^9 cells, far above the 16777216 the expected
  // messages cite.
  std::vector<uint8_t> level = ReadBytes(data + "/LEVEL/LEVEL01.lev");
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < 4; ++i) level[256 + 4 * axis + i] = uint8_t(1000 >> (8 * i));
  // Cuts the file to 20000 bytes (or pads it with zeros), far short of a body for 10^9 cells.
  level.resize(20000);
  WriteBytes(data + "/LEVEL/HUGE.lev", level);
}

// The first level naming a bank the content folder does not hold, as LEVEL/NOBANK.lev and
// as the thirteenth level of the list.
void WriteLevelOfAMissingBank(const std::string& data) {
  std::vector<uint8_t> level = ReadBytes(data + "/LEVEL/LEVEL01.lev");
  const std::string bank = "NOWHERE.BNK";
  // The name is written as a one-byte length followed by its characters from offset 1, over
  // whatever name was there.
  level[0] = uint8_t(bank.size());
  std::copy(bank.begin(), bank.end(), level.begin() + 1);
  WriteBytes(data + "/LEVEL/NOBANK.lev", level);
  WriteBytes(data + "/LEVEL/LEVEL13.lev", level);
}

// A header alone: every recording below appends its frames after these lines.
const char* const Recording = "vorlin-recording 1\nH start 0\nH settings 2 1 0 0 320 240\n";

// Frames of 16 ms from the tick first on, wrapping like the counter.
std::string Frames(int count, int32_t first) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    // The sum is taken in uint32_t so it wraps instead of overflowing a signed int; for example,
    // first = 2147480647 and i = 200 give 2147483847, which comes back as -2147483449.
    const int32_t tick = static_cast<int32_t>(static_cast<uint32_t>(first) + 16u * i);
    // Each frame is an F, T and P line; only the sixth frame (i == 5) also carries one K line.
    text += "F\nT " + std::to_string(tick) + "\nP\n" + (i == 5 ? "K 38 1 1\n" : "");
  }
  return text;
}

// The fourth level with a start angle, sentry position and yaw at the ends of their types.
void WriteExtremeLevel(const std::string& data) {
  LevelFile level;
  // Starts from a level that parses, so only the changed fields are out of range.
  ASSERT_TRUE(ParseLevelFile(data + "/LEVEL/LEVEL04.lev", level));
  ASSERT_GE(level.SentryCount, 1);
  level.StartAngle = 2147483647;
  level.Sentries[0] = {3e38f, std::nanf(""), -std::numeric_limits<float>::infinity(),
                       2147483647.0f};
  // Only when there is a second sentry does it get the lowest yaw too.
  if (level.SentryCount > 1) level.Sentries[1].Yaw = -2147483648.0f;
  const std::vector<uint8_t> bytes = SerializeLevelFile(level);
  WriteBytes(data + "/LEVEL/EXTREME.lev", bytes);
}

struct ProgramRun {
  int Status;
  std::string Out; // standard output and error together
};

// Runs a program of the build for at most two minutes (a hang ends as status 137).
ProgramRun RunProgram(const std::string& args) {
  const std::string command =
      "timeout -s KILL 120 " + std::string(VORLIN_BIN_DIR) + "/" + args + " 2>&1";
  // Standard error is merged into the pipe by the command's 2>&1, so Out holds both streams in the
  // order they were written.
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  // timeout itself exits with 137 after killing a hung program, so a hang shows up as a normal
  // exit with that status; -1 is left for a shell that did not exit normally.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

struct Damage {
  const char* What;
  // Prepares the copied content folder before the command runs.
  std::function<void(const std::string& data)> Apply;
  // The command line, with DATA standing for the damaged folder and DIR for the test's.
  std::string Command;
  int Status;
  // The check is a substring search, and searching for "" always succeeds.
  const char* Says; // on standard error or output; "" when nothing in particular
};

std::string Expand(std::string command, const std::string& data, const std::string& dir) {
  // Every occurrence of DATA is replaced first, then every occurrence of DIR.
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"DATA", data}, {"DIR", dir}})
    for (size_t at; (at = command.find(key)) != std::string::npos;)
      command.replace(at, key.size(), value);
  return command;
}

// Ends in LEVEL/ so that each case only appends the file name of its level.
const std::string Sim = "vorlin-sim --data DATA --frames 120 --level DATA/LEVEL/";

const Damage Damages[] = {
    {"a level claiming 1000^3 cells with a short body", WriteHugeLevel,
     "vorlin-level info DATA/LEVEL/HUGE.lev", 1, "than a level may be (16777216 cells"},
    {"the same level played", WriteHugeLevel, Sim + "HUGE.lev", 1,
     "than a level may be (16777216 cells"},
    {"the same level pictured", WriteHugeLevel,
     "vorlin-render DIR/scene --out DIR/out.png --data DATA", 1, "is missing or invalid"},
    {"the same level played alone by the game", WriteHugeLevel,
     "vorlin-soft --data DATA --play DATA/LEVEL/HUGE.lev", 1,
     "than a level may be (16777216 cells"},
    {"a level whose bank cannot be found", WriteLevelOfAMissingBank, Sim + "NOBANK.lev", 1,
     "Its bank NOWHERE.BNK cannot be found."},
    {"the same level played alone by the game", WriteLevelOfAMissingBank,
     "vorlin-soft --data DATA --play DATA/LEVEL/NOBANK.lev", 1,
     "Its bank NOWHERE.BNK cannot be found."},
    {"the same level started by its number", WriteLevelOfAMissingBank,
     "vorlin-soft --data DATA --level 13", 1, "Its bank NOWHERE.BNK cannot be found."},
    {"the same level recorded", WriteLevelOfAMissingBank,
     Sim + "LEVEL13.lev --record DIR/out.rec", 1, "Its bank NOWHERE.BNK cannot be found."},
    {"a named pipe as a level",
     [](const std::string& data) { mkfifo((data + "/LEVEL/PIPE.lev").c_str(), 0644); },
     Sim + "PIPE.lev", 1, "is missing or invalid"},
    {"a bank naming a missing mesh",
     [](const std::string& data) {
       // The new Mesh1 line comes first and the original Mesh1 value is kept under Mesh0.
       Edit(data + "/Standard.bnk", "Mesh1=", "Mesh1=NOWHERE.3DO\nMesh0=");
     },
     Sim + "LEVEL01.lev", 1, "NOWHERE.3DO is missing"},
    {"a level whose angles and sentry lie at the ends of their types", WriteExtremeLevel,
     Sim + "EXTREME.lev", 0, "\"hero\""},
    {"collision overrides near 2^31",
     [](const std::string& data) {
       // Appends three collision lines right after the ladder's mesh entry.
       Edit(data + "/Standard.bnk", "Mesh1=LADDER.3DO",
            "Mesh1=LADDER.3DO\nXmin=2147483000\nYmax=-2147483000\nZmax=2147483647");
     },
     Sim + "LEVEL01.lev", 0, "\"hero\""},
    {"a bank naming missing sounds",
     [](const std::string& data) {
       Edit(data + "/Standard.bnk", "StepSound=WAV/STEP.WAV", "StepSound=WAV/NOWHERE.WAV");
     },
     Sim + "LEVEL01.lev", 0, "\"hero\""},
    {"a bank naming a mesh above the content folder",
     [](const std::string& data) {
       // A Windows-style path climbing two folders up must be refused, not followed.
       Edit(data + "/Standard.bnk", "Hero=HERO.3DO", "Hero=..\\..\\HERO.3DO");
     },
     Sim + "LEVEL01.lev", 1, "is missing"},
    {"a bank naming a mesh by an absolute path",
     [](const std::string& data) {
       Edit(data + "/Standard.bnk", "Hero=HERO.3DO", "Hero=" + data + "/3DO/HIGH/HERO.3DO");
     },
     Sim + "LEVEL01.lev", 1, "is missing"},
    {"a bank naming a mesh with backslashes and another case",
     [](const std::string& data) {
       // Unlike the two cases above, backslashes and another case within the content folder still
       // find the mesh and the game plays on.
       Edit(data + "/Standard.bnk", "Hero=HERO.3DO", "Hero=.\\hero.3do");
     },
     Sim + "LEVEL01.lev", 0, "\"hero\""},
    {"a texture list naming a missing picture",
     [](const std::string& data) {
       Edit(data + "/TEXTURE/WORLD.TXT", "0=TEXTURE/STONE.PCX", "0=TEXTURE/NOWHERE.PCX");
     },
     Sim + "LEVEL01.lev", 1, "G3D: The PCX file TEXTURE/NOWHERE.PCX is missing"},
    {"a texture list naming a zero-byte picture",
     [](const std::string& data) { WriteBytes(data + "/TEXTURE/GRASS.PCX", {}); },
     Sim + "LEVEL01.lev", 0, "\"hero\""},
    {"a picture with absurd dimensions",
     [](const std::string& data) {
       // Four 0xFF bytes at offset 8; the case expects play to go on with status 0.
       Patch(data + "/INTERF/LOGO.PCX", 8, {0xFF, 0xFF, 0xFF, 0xFF});
     },
     Sim + "LEVEL01.lev", 0, "\"hero\""},
    {"a sound whose data size lies",
     [](const std::string& data) {
       // Writes four bytes at offset 40; the game must still play on.
       Patch(data + "/WAV/STEP.WAV", 40, {0xF0, 0xFF, 0xFF, 0x7F});
     },
     Sim + "LEVEL01.lev", 0, "\"hero\""},
    {"a truncated recording",
     [](const std::string& data) {
       // The ticks start 3000 below INT32_MAX, so they wrap during the 400 frames.
       const std::string text = Recording + Frames(400, 2147483647 - 3000);
       // Keeps half the text plus three characters, so the recording stops partway through.
       WriteTextFile(data + "/game.rec", text.substr(0, text.size() / 2 + 3));
     },
     "vorlin-sim --data DATA --replay DATA/game.rec", 1, "is cut short"},
    {"a recording made with other content",
     [](const std::string& data) {
       // With the first level gone, the levels are not the ones the recording was made with.
       fs::remove(data + "/LEVEL/LEVEL01.lev");
       WriteTextFile(data + "/game.rec", std::string("vorlin-recording 1\nH start 3\n"
                                                     "H settings 2 1 0 0 320 240\n") +
                                             Frames(300, -2147483000));
     },
     "vorlin-sim --data DATA --replay DATA/game.rec", 1, "went out of step with the game"},
};

// Lets googletest print a case by its description rather than by its bytes.
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.What;
}

class DamagedInput : public ::testing::TestWithParam<Damage> {};

} // namespace

TEST_P(DamagedInput, IsReportedOrPlaysOnSafely) {
  const Damage& d = GetParam();
  TempDir dir;
  // Each case works on its own full copy of the content, so one case's damage never reaches
  // another.
  const std::string data = dir / "data";
  fs::copy(VORLIN_DATA_DIR, data, fs::copy_options::recursive);
  // Only the render case reads this scene, but writing it for every case keeps the set-up the
  // same.
  WriteTextFile(dir / "scene", "start 64 48\nlevel LEVEL/HUGE.lev start\nshow\n");
  // Points the settings folder into the temporary directory; setenv changes it for the whole
  // process and leaves it set after the test.
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  d.Apply(data);
  const ProgramRun r = RunProgram(Expand(d.Command, data, dir.Path.string()));
  EXPECT_EQ(r.Status, d.Status) << d.What << "\n" << r.Out;
  EXPECT_NE(r.Out.find(d.Says), std::string::npos) << d.What << "\n" << r.Out;
}

INSTANTIATE_TEST_SUITE_P(Programs, DamagedInput, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

namespace {

// The game itself on the test host, over a copy of the content.
class DamagedGame : public ::testing::Test {
protected:
  // Every global the game reads is pointed at this fixture's objects before any test calls
  // StartProgram.
  void SetUp() override {
    fs::copy(VORLIN_DATA_DIR, Data, fs::copy_options::recursive);
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    fs::create_directories(Dir / "config/vorlin");
    SetContentRoot(Data);
    // The char is only there for its address, giving GameWindow a non-null value that is never
    // read as a window.
    static const char window = 0;
    GameSurface = &Surface;
    GameWindow = reinterpret_cast<const HostWindow*>(&window);
    WorldG3D = &GameView;
    Host.SetTick(20000);
  }
  // Clears the pointers into this fixture's members, which die with it, and sets the content root
  // back to ".".
  void TearDown() override {
    GameSurface = nullptr;
    GameWindow = nullptr;
    SetContentRoot(".");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Each frame advances the host clock 16 ms before drawing.
      Host.Advance(16);
      DrawFrame();
    }
  }
  void Press(int key) {
    Host.HoldKey(key, true);
    Frames(1);
    Host.HoldKey(key, false);
    // Fifteen frames of 16 ms after the release leave 240 ms before the next key.
    Frames(15);
  }
  // Dir must be declared before Data, whose initialiser reads it.
  TempDir Dir;
  std::string Data = Dir / "data";
  HeadlessHost Host;
  HeadlessSurface Surface;
};

} // namespace

TEST_F(DamagedGame, GarbageSettingsAndASavedGameTamperedWithGiveTheDefaults) {
  WriteTextFile(Dir / "config/vorlin/vorlin.ini",
                "[General]\nWidth=-40\nHeight=99999999\nTop=x\nResolution=77\nMouseMode=250\n"
                "Texture=\x01\xff\n[Save]\nIndex=\x7f\x01-9-\n");
  // Every entry is garbage, so the expected values below are what the game falls back on.
  StartProgram(0);
  Frames(30);
  EXPECT_EQ(ClientWidth, 320);
  EXPECT_EQ(ClientHeight, 240);
  EXPECT_EQ(GameView.Width, 320);
  // The out-of-range mode is taken modulo 3: 250 % 3 = 1.
  EXPECT_EQ(MouseMode, 250 % 3);
  // Lowered before the load, so that the 3 checked afterwards can only come from the load.
  Player.Lives = 1;
  Press(VK_ESCAPE);
  Press(VK_DOWN);
  Press(VK_SPACE); // load
  EXPECT_EQ(StatusText, "GAME LOADED");
  EXPECT_EQ(Player.LevelIndex, 0);
  EXPECT_EQ(Player.Lives, 3);
  EXPECT_EQ(Screen, ScreenPlay);
}

TEST_F(DamagedGame, ANamedPipeForTheSettingsOrALevelDoesNotStopTheGame) {
  ASSERT_EQ(mkfifo((Dir / "config/vorlin/vorlin.ini").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((Data + "/LEVEL/LEVEL00.lev").c_str(), 0644), 0);
  // SIGALRM's default action ends the process, so a read that blocks on a pipe fails the run
  // within 60 s.
  alarm(60);       // waiting on a pipe would end the test here
  StartProgram(0); // the pipe sorts first in the level list
  Frames(30);
  alarm(0);
  ASSERT_FALSE(Host.Messages.empty());
  EXPECT_EQ(Host.Messages.back(), "The file LEVEL\\LEVEL00.levis missing or invalid.");
  EXPECT_EQ(ClientWidth, 320);
}

TEST_F(DamagedGame, ADamagedLevelIsReportedAndTheGameGoesOn) {
  WriteHugeLevel(Data);
  // As LEVEL02 it is the level the game moves on to after the first.
  fs::rename(Data + "/LEVEL/HUGE.lev", Data + "/LEVEL/LEVEL02.lev");
  StartProgram(0);
  ClipPlayer = nullptr; // the first level's welcome cut-scene would hold the play
  Frames(30);
  // The exit is moved to the hero's own cell so the level ends at once.
  Level.ExitX = CellOf(Player.X); // the exit under the hero: on to the damaged level
  Level.ExitY = CellOf(Player.Y);
  Level.ExitZ = CellOf(Player.Z);
  // 200 frames of 16 ms, 3.2 s, for the switch to the damaged level and its message.
  Frames(200);
  ASSERT_FALSE(Host.Messages.empty());
  EXPECT_NE(Host.Messages.back().find("LEVEL02.levis missing or invalid. Its grid of 1000 x"),
            std::string::npos)
      << Host.Messages.back();
  EXPECT_NE(Screen, ScreenNone);
}

TEST_F(DamagedGame, AMissingMeshEndsTheGameWithTheEnginesMessage) {
  Edit(Data + "/Standard.bnk", "Hero=HERO.3DO", "Hero=GONE.3DO");
  try {
    // The engine's error must come out as a HostFatalError thrown from StartProgram; returning
    // normally fails the test.
    StartProgram(-1);
    FAIL() << "the game started without its hero";
  } catch (const HostFatalError& e) {
    EXPECT_EQ(std::string(e.what()), "G3D: The 3D file 3DO/HIGH/GONE.3DO is missing");
  }
}

// The game's builds as programs: one body under each name, and the OpenGL build's way out
// when it gets no context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

struct ProgramRun {
  int Status; // -1 when the program did not end by itself (a crash)
  std::string Output;
};

ProgramRun Program(const std::string& command, const TempDir& dir) {
  const std::string log = dir / "log.txt";
  const int status = std::system((command + " > " + log + " 2>&1").c_str());
  std::ifstream in(log);
  std::ostringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

} // namespace

TEST(GameBuilds, EachBuildNamesItself) {
  TempDir dir;
  for (const std::string name : {"vorlin-soft", "vorlin-gl", "vorlin-d3d"}) {
    const std::string bin = std::string(VORLIN_BIN_DIR) + "/" + name;
    const ProgramRun version = Program(bin + " --version", dir);
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Output.rfind(name + " ", 0), 0u) << version.Output;
    const ProgramRun help = Program(bin + " --help", dir);
    EXPECT_EQ(help.Output.rfind("usage: " + name + " [options]", 0), 0u) << help.Output;
    const ProgramRun bad = Program(bin + " --nonsense", dir);
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Output.rfind(name + ": bad argument '--nonsense'", 0), 0u) << bad.Output;
  }
}

// SDL's dummy video driver has no OpenGL at all.
TEST(GameBuilds, WithoutOpenGLTheGlBuildsSaySoInOneLineAndEnd) {
  TempDir dir;
  for (const std::string name : {"vorlin-gl", "vorlin-d3d"}) {
    const ProgramRun run =
        Program("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(VORLIN_BIN_DIR) + "/" +
                    name + " --data " VORLIN_DATA_DIR,
                dir);
    EXPECT_EQ(run.Status, 3);
    ASSERT_FALSE(run.Output.empty());
    EXPECT_EQ(run.Output.find('\n'), run.Output.size() - 1) << run.Output;
    EXPECT_EQ(run.Output.rfind(name + ": OpenGL does not work here", 0), 0u) << run.Output;
    EXPECT_NE(run.Output.find("play vorlin-soft instead"), std::string::npos);
  }
}

// Mesa draws on the processor when asked to: the game's OpenGL build then leaves the window
// to the software build when the launcher wants graphics hardware, and plays otherwise.
TEST(GameBuilds, WithHardwareGlTheGlBuildsEndWhereOpenGLRunsOnTheProcessor) {
  TempDir dir;
  for (const std::string name : {"vorlin-gl", "vorlin-d3d"}) {
    const ProgramRun run =
        Program("LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy " + std::string(VORLIN_BIN_DIR) +
                    "/" + name + " --hardware-gl --data " VORLIN_DATA_DIR,
                dir);
    if (run.Output.find("OpenGL does not work here") != std::string::npos)
      GTEST_SKIP() << "no OpenGL on this display: " << run.Output;
    EXPECT_EQ(run.Status, 3) << run.Output;
    EXPECT_EQ(run.Output,
              name + ": OpenGL runs on the processor here; playing vorlin-soft instead\n");
  }
}

// The launcher tries the OpenGL build first, asking for graphics hardware, and falls back to
// the software build with the player's arguments only when the OpenGL build could not start.
TEST(GameBuilds, TheLauncherFallsBackToTheSoftwareBuildOnlyOnStatus3) {
  TempDir dir;
  const std::string bin = dir / "bin";
  ASSERT_EQ(std::system(
                ("mkdir -p " + bin + " && cp " VORLIN_TESTS_DIR "/../game/vorlin " + bin).c_str()),
            0);
  const auto stub = [&](const std::string& name, int status) {
    std::ofstream out(bin + "/" + name);
    out << "#!/bin/sh\necho \"" << name << " $*\" >> " << (dir / "ran.txt") << "\nexit " << status
        << "\n";
    out.close();
    ASSERT_EQ(std::system(("chmod +x " + bin + "/" + name).c_str()), 0);
  };
  const auto ran = [&] {
    std::ifstream in(dir / "ran.txt");
    std::ostringstream text;
    text << in.rdbuf();
    std::remove((dir / "ran.txt").c_str());
    return text.str();
  };
  struct Case {
    int GlStatus; // -1: no OpenGL build installed
    int Status;
    std::string Ran;
  };
  const Case cases[] = {
      {0, 0, "vorlin-gl --hardware-gl --level 2\n"},
      {3, 0, "vorlin-gl --hardware-gl --level 2\nvorlin-soft --level 2\n"},
      {1, 1, "vorlin-gl --hardware-gl --level 2\n"},
      {-1, 0, "vorlin-soft --level 2\n"},
  };
  stub("vorlin-soft", 0);
  for (const Case& c : cases) {
    std::remove((bin + "/vorlin-gl").c_str());
    if (c.GlStatus >= 0) stub("vorlin-gl", c.GlStatus);
    const ProgramRun run = Program(bin + "/vorlin --level 2", dir);
    EXPECT_EQ(run.Status, c.Status) << c.GlStatus;
    EXPECT_EQ(ran(), c.Ran) << c.GlStatus;
  }
}

namespace {

// The first frames of a recorded solution, a whole recording of its own.
std::string FirstFrames(const std::string& recording, int frames) {
  std::ifstream in(recording);
  std::string text, line;
  int seen = 0;
  while (std::getline(in, line) && !(line == "F" && ++seen > frames)) text += line + "\n";
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The command that runs a build on this machine's display: the software build on SDL's dummy
// driver, the OpenGL ones on the display the tests run on.
std::string GameCommand(const std::string& name, const TempDir& dir) {
  return "XDG_CONFIG_HOME=" + (dir / "config") + " SDL_AUDIODRIVER=dummy " +
         (name == "vorlin-soft" ? "SDL_VIDEODRIVER=dummy " : "") + VORLIN_BIN_DIR "/" + name +
         " --data " VORLIN_DATA_DIR;
}

} // namespace

// Every build plays a recording as fast as it draws and sums it up in one line, with a row
// of the frame log for each recorded frame.
TEST(GameBuilds, TimedemoPlaysTheRecordingBackToBackAndSumsItUp) {
  TempDir dir;
  constexpr int Frames = 150;
  WriteTextFile(dir / "first.rec", FirstFrames(VORLIN_TESTS_DIR "/replays/LEVEL01.rec", Frames));
  const std::regex summary("first\\.rec: 150 frames, [0-9.]+ s, [0-9.]+ fps; frame time median "
                           "[0-9.]+ ms, 99th percentile [0-9.]+ ms, worst [0-9.]+ ms");
  for (const std::string name : {"vorlin-soft", "vorlin-gl", "vorlin-d3d"}) {
    const std::string log = dir / (name + ".csv");
    const ProgramRun run = Program(
        GameCommand(name, dir) + " --timedemo " + (dir / "first.rec") + " --frame-log " + log, dir);
    if (name != "vorlin-soft" && run.Status == 3) {
      std::printf("%s skipped, no OpenGL here: %s", name.c_str(), run.Output.c_str());
      continue;
    }
    ASSERT_EQ(run.Status, 0) << name << "\n" << run.Output;
    const std::vector<std::string> out = Lines(run.Output);
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [&](const std::string& l) { return std::regex_match(l, summary); }),
              1)
        << name << "\n"
        << run.Output;

    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<std::string> rows = Lines(text.str());
    ASSERT_EQ(rows.size(), Frames + 1u) << name;
    EXPECT_EQ(rows[0], "frame,time_ms,frame_ms,work_ms,cpu_ms,world_ms,queue_ms,draw_ms,"
                       "present_ms,sound_ms,load_ms,level");
    // The level is played from the first frame; its stages fit in each frame's work.
    for (size_t i = 1; i < rows.size(); ++i) {
      std::istringstream row(rows[i]);
      std::vector<double> v;
      for (std::string cell; std::getline(row, cell, ',');) v.push_back(std::stod(cell));
      ASSERT_EQ(v.size(), 12u) << rows[i];
      EXPECT_EQ(v[0], static_cast<double>(i));
      EXPECT_EQ(v[11], 1) << name << " frame " << i;
      EXPECT_LE(v[5] + v[6] + v[7] + v[8] + v[9] + v[10], v[3] + 0.01) << rows[i];
      EXPECT_GE(v[2], v[3] - 0.01) << rows[i];
    }
  }
}

// A recording the game cannot play as it was recorded gives no figures.
TEST(GameBuilds, TimedemoRefusesWhatReplayRefuses) {
  TempDir dir;
  std::string recording = FirstFrames(VORLIN_TESTS_DIR "/replays/LEVEL01.rec", 120);
  WriteTextFile(dir / "cut.rec", recording.substr(0, recording.size() - 3));
  // The 60th frame asks for the clock and finds a joystick record: another game.
  size_t at = 0;
  for (int f = 0; f < 60; ++f) at = recording.find("\nF\n", at) + 1;
  const size_t tick = recording.find("\nT ", at) + 1;
  recording.replace(tick, recording.find('\n', tick) - tick, "J 1 0 0 0");
  WriteTextFile(dir / "other.rec", recording);
  WriteTextFile(dir / "none.rec", "not a recording\n");
  struct Case {
    std::string File, Says;
  };
  const Case cases[] = {
      {"cut.rec", "is cut short: its last line is incomplete"},
      {"other.rec", "went out of step with the game at frame 61 of 120"},
      {"none.rec", "is no recording"},
  };
  for (const Case& c : cases) {
    const ProgramRun run =
        Program(GameCommand("vorlin-soft", dir) + " --timedemo " + (dir / c.File), dir);
    EXPECT_EQ(run.Status, 1) << c.File << "\n" << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << c.File << "\n" << run.Output;
    EXPECT_EQ(run.Output.find("fps"), std::string::npos) << c.File << "\n" << run.Output;
  }
}

// The editor's GL builds end the same way, before any window shows, so that ./play --editor
// can start the software build; Qt's offscreen platform without a display has no OpenGL.
TEST(EditorBuilds, WithoutOpenGLTheGlBuildsSaySoAndEnd) {
  TempDir dir;
  for (const std::string name : {"vorlin-editor-gl", "vorlin-editor-d3d"}) {
    const std::string bin = std::string(VORLIN_BIN_DIR) + "/" + name;
    if (access(bin.c_str(), X_OK) != 0) GTEST_SKIP() << "no Qt here: " << name << " not built";
    const ProgramRun run =
        Program("env -u DISPLAY QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy " + bin +
                    " --data " VORLIN_DATA_DIR,
                dir);
    EXPECT_EQ(run.Status, 3) << run.Output;
    EXPECT_NE(run.Output.find(name + ": OpenGL does not work here"), std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("use vorlin-editor-soft instead"), std::string::npos);
  }
}

// SIGTERM ends a running editor, as it ends any program that does not ask to stay: the
// sound library must not take the signal for a quit event of its own that Qt never reads.
TEST(EditorBuilds, ARunningEditorEndsOnSigterm) {
  TempDir dir;
  const std::string bin = std::string(VORLIN_BIN_DIR) + "/vorlin-editor-soft";
  if (access(bin.c_str(), X_OK) != 0) GTEST_SKIP() << "no Qt here: vorlin-editor-soft not built";
  const std::string script =
      "QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + (dir / "config") + " " +
      bin +
      " --data " VORLIN_DATA_DIR " " VORLIN_DATA_DIR "/LEVEL/LEVEL02.lev & pid=$!\n"
      "sleep 8\n"
      "kill -0 $pid || { echo 'the editor ended by itself'; exit 1; }\n"
      "kill -TERM $pid\n"
      "for i in $(seq 100); do kill -0 $pid 2>/dev/null || exit 0; sleep 0.1; done\n"
      "kill -KILL $pid; echo 'the editor outlived SIGTERM'; exit 1\n";
  {
    std::ofstream out(dir / "run.sh");
    out << script;
  }
  const ProgramRun run = Program("bash " + (dir / "run.sh"), dir);
  EXPECT_EQ(run.Status, 0) << run.Output;
}

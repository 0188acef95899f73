// Crash reports: the game and the editor crashed on purpose leave a report with what a
// developer needs, say where it is, and their next start says so once.
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int Signal = 0; // the signal that ended it; 0 when it exited
  int Status = -1;
  std::string Err; // standard error
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program of the build headless, with the settings given in its environment, and no
// core file left behind.
ProgramRun RunProgram(const std::string& env, const std::string& program, const std::string& args,
                      const TempDir& dir) {
  const std::string err = dir / "stderr.txt";
  const std::string command = "ulimit -c 0; env -u XDG_STATE_HOME SDL_VIDEODRIVER=dummy "
                              "SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen " +
                              env + " timeout -s KILL 120 " VORLIN_BIN_DIR "/" + program + " " +
                              args + " > /dev/null 2> " + err;
  // The shell gives a program killed by a signal the status 128 + the signal.
  const int status = std::system(command.c_str());
  ProgramRun r;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code > 128)
    r.Signal = code - 128;
  else
    r.Status = code;
  r.Err = ReadText(err);
  return r;
}

// The path after "a report is in " on its line; "" when there is none.
std::string ReportPath(const std::string& err, const std::string& intro) {
  const size_t at = err.find(intro);
  if (at == std::string::npos) return "";
  const size_t start = at + intro.size();
  return err.substr(start, err.find('\n', start) - start);
}

struct Crash {
  const char* Program;
  const char* How; // VORLIN_CRASH_TEST
  int Signal;      // that ends the program
  const char* Cause;
  bool StateHome; // the reports under $XDG_STATE_HOME, else under $HOME/.local/state
};

const Crash Crashes[] = {
    {"vorlin-soft", "signal", SIGSEGV, "SIGSEGV (invalid memory access)", true},
    {"vorlin-soft", "exception", SIGABRT,
     "uncaught exception std::runtime_error: a crash on purpose", false},
    {"vorlin-editor-soft", "signal", SIGSEGV, "SIGSEGV (invalid memory access)", false},
    {"vorlin-editor-soft", "exception", SIGABRT,
     "uncaught exception std::runtime_error: a crash on purpose", true},
};

void PrintTo(const Crash& c, std::ostream* os) {
  *os << c.Program << " " << c.How;
}

class CrashReport : public ::testing::TestWithParam<Crash> {};

} // namespace

TEST_P(CrashReport, IsWrittenNamedAndMentionedOnceAtTheNextStart) {
  const Crash& c = GetParam();
  TempDir dir;
  const std::string folder =
      c.StateHome ? dir / "state/vorlin/crashes" : dir / "home/.local/state/vorlin/crashes";
  const std::string env =
      "HOME=" + (dir / "home") + (c.StateHome ? " XDG_STATE_HOME=" + (dir / "state") : "");
  const std::string args = "--data " VORLIN_DATA_DIR " 'a b'";

  const ProgramRun crash = RunProgram(env + " VORLIN_CRASH_TEST=" + c.How, c.Program, args, dir);
  EXPECT_EQ(crash.Signal, c.Signal) << crash.Err;
  const std::string said = std::string(c.Program) + ": crashed: " + c.Cause + "; a report is in ";
  const std::string path = ReportPath(crash.Err, said);
  ASSERT_FALSE(path.empty()) << crash.Err;
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder));

  const std::string report = ReadText(path);
  for (const std::string& line :
       {std::string("program: ") + c.Program + " " VORLIN_VERSION "\n", std::string("build: "),
        std::string("command line: ") + VORLIN_BIN_DIR "/" + c.Program + " --data " +
            VORLIN_DATA_DIR + " 'a b'\n",
        std::string("cause: ") + c.Cause + "\n",
        std::string("last lines on standard error:\n") + c.Program +
            ": crashing on purpose (VORLIN_CRASH_TEST=" + c.How + ")\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\nin\n" << report;
  // The program's own functions are named in the backtrace.
  EXPECT_NE(report.find("(main+"), std::string::npos) << report;

  // The next start names the report once, and leaves its backtrace readable.
  const ProgramRun next = RunProgram(env, c.Program, "--version", dir);
  EXPECT_EQ(ReportPath(next.Err, "an earlier run crashed; its report is in "), path) << next.Err;
  EXPECT_NE(ReadText(path).find("(StartCrashReports(char const*, char const*, int, char**)+"),
            std::string::npos)
      << ReadText(path);
  const ProgramRun again = RunProgram(env, c.Program, "--version", dir);
  EXPECT_EQ(again.Status, 0);
  EXPECT_EQ(again.Err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, CrashReport, ::testing::ValuesIn(Crashes), [](const auto& info) {
  std::string name = std::string(info.param.Program) + "_" + info.param.How;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
});

// The installed game: what cmake --install puts where, and the game started from its desktop
// entry's command, headless, finding its content and keeping its settings in the user's
// configuration folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ShellRun {
  int Status; // -1 when the program did not end by itself
  std::string Output;
};

ShellRun Shell(const std::string& command, const TempDir& dir) {
  const std::string log = dir / "log.txt";
  const int status = std::system((command + " > " + log + " 2>&1").c_str());
  std::ifstream in(log);
  std::ostringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// The value of KEY= in a desktop entry; "" when absent.
std::string EntryValue(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

// One installation for every case: installing is the slow part.
class Installed : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = new TempDir;
    Prefix = *Dir / "prefix";
    const ShellRun install = Shell(
        std::string(VORLIN_CMAKE) + " --install " VORLIN_BUILD_DIR " --prefix " + Prefix, *Dir);
    InstallStatus = install.Status;
    InstallOutput = install.Output;
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override { ASSERT_EQ(InstallStatus, 0) << InstallOutput; }

  // A headless start from a folder of its own with no content in it, with the installed
  // programs on the PATH and a configuration folder of its own.
  ShellRun Start(const std::string& command) {
    const std::string work = *Dir / "work";
    fs::create_directories(work);
    return Shell("cd " + work + " && env PATH=" + Prefix + "/games:" + Prefix + "/bin:$PATH HOME=" +
                     (*Dir / "home") + " XDG_CONFIG_HOME=" + (*Dir / "config") +
                     " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + command,
                 *Dir);
  }

  static inline TempDir* Dir = nullptr;
  static inline std::string Prefix;
  static inline int InstallStatus = -1;
  static inline std::string InstallOutput;
};

TEST_F(Installed, PutsEachPartInItsUsualPlace) {
  for (const char* file : {"games/vorlin", "games/vorlin-soft", "games/vorlin-editor-soft",
                           "bin/vorlin-level", "bin/vorlin-render", "bin/vorlin-sim",
                           "share/vorlin/Standard.bnk", "share/applications/vorlin.desktop"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(Prefix) / file)) << file;
  EXPECT_FALSE(fs::exists(fs::path(Prefix) / "share/vorlin/.built"));

  // The entry names an installed program and an installed icon of the size its folder says.
  const std::string entry = Prefix + "/share/applications/vorlin.desktop";
  EXPECT_EQ(EntryValue(entry, "Type"), "Application");
  const std::string exec = EntryValue(entry, "Exec");
  EXPECT_TRUE(fs::is_regular_file(fs::path(Prefix) / "games" / exec.substr(0, exec.find(' '))))
      << exec;
  const std::string icon =
      Prefix + "/share/icons/hicolor/128x128/apps/" + EntryValue(entry, "Icon") + ".png";
  const std::vector<uint8_t> png = ReadBytes(icon);
  ASSERT_GE(png.size(), 24u) << icon;
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  const auto be32 = [&](size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
           png[at + 3];
  };
  EXPECT_EQ(be32(16), 128u);
  EXPECT_EQ(be32(20), 128u);
}

TEST_F(Installed, TheDesktopEntryStartsTheGameWithItsContentAndTheUsersSettings) {
  const std::string exec = EntryValue(Prefix + "/share/applications/vorlin.desktop", "Exec");
  ASSERT_FALSE(exec.empty());
  const ShellRun version = Start(exec + " --version");
  EXPECT_EQ(version.Status, 0) << version.Output;
  EXPECT_EQ(version.Output.rfind("vorlin ", 0), 0u) << version.Output;

  // A real start, headless, ended as a desktop ends a program: the game keeps its settings
  // in the player's configuration folder, not in the installed content or the current folder.
  const ShellRun game = Start("timeout --preserve-status -s INT 6 " + exec);
  EXPECT_EQ(game.Status, 0) << game.Output;
  EXPECT_TRUE(fs::is_regular_file(*Dir / "config/vorlin/vorlin.ini")) << game.Output;
  EXPECT_FALSE(fs::exists(Prefix + "/share/vorlin/vorlin.ini"));
  EXPECT_FALSE(fs::exists(*Dir / "work/vorlin.ini"));
}

// A program away from its content does not take a content folder from the current folder.
TEST_F(Installed, AGameAwayFromItsContentSaysWhereItLookedAndEnds) {
  const std::string lone = *Dir / "lone/bin";
  fs::create_directories(lone);
  fs::copy_file(Prefix + "/games/vorlin-soft", lone + "/vorlin-soft");
  fs::create_directories(*Dir / "work");
  fs::create_directory_symlink(Prefix + "/share/vorlin", *Dir / "work/data");
  const ShellRun run = Start(lone + "/vorlin-soft");
  EXPECT_EQ(run.Status, 1) << run.Output;
  EXPECT_NE(run.Output.find("vorlin-soft: no game content in " + (*Dir / "lone/data") + " or " +
                            (*Dir / "lone/share/vorlin")),
            std::string::npos)
      << run.Output;
}

} // namespace

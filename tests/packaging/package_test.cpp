// The Debian package and the desktop files in it: the entries, the MIME type and the AppStream
// metadata pass their validators; where the test runs as root, the package made by CPack
// installs with dpkg, runs, and leaves nothing behind when removed.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ShellRun {
  int Status;
  std::string Output; // standard output and error together
};

ShellRun Shell(const std::string& command) {
  TempDir dir;
  const std::string log = dir / "log.txt";
  const int status = std::system(("(" + command + ") > " + log + " 2>&1").c_str());
  std::ifstream in(log);
  std::ostringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

bool Have(const std::string& program) {
  return Shell("command -v " + program).Status == 0;
}

const std::string Source = VORLIN_ROOT_DIR;

} // namespace

TEST(DesktopFiles, TheEntriesAndTheMetadataPassTheirValidators) {
  if (!Have("desktop-file-validate") || !Have("appstreamcli"))
    GTEST_SKIP() << "desktop-file-validate or appstreamcli is missing (scripts/deps installs them)";
  const ShellRun entries = Shell("desktop-file-validate " + Source + "/game/vorlin.desktop " +
                                 Source + "/packaging/vorlin-editor.desktop");
  EXPECT_EQ(entries.Status, 0) << entries.Output;
  EXPECT_EQ(entries.Output, "");
  // Pedantic, and offline: the screenshots' addresses are not fetched.
  const ShellRun metadata = Shell("appstreamcli validate --no-net --pedantic " VORLIN_METAINFO);
  EXPECT_EQ(metadata.Status, 0) << metadata.Output;
}

// The MIME database built from the type alone knows level files by name and by content, and
// the content rule holds for every level the game ships.
TEST(DesktopFiles, LevelFilesAreKnownByNameAndByTheirFirstBytes) {
  if (!Have("update-mime-database"))
    GTEST_SKIP() << "update-mime-database is missing (scripts/deps installs shared-mime-info)";
  TempDir dir;
  fs::create_directories(dir / "mime/packages");
  fs::copy_file(Source + "/packaging/vorlin.xml", dir / "mime/packages/vorlin.xml");
  // The folder stands for the system's share/ folder.
  const ShellRun update =
      Shell("env XDG_DATA_HOME=" + dir.Path.string() + " update-mime-database " + (dir / "mime"));
  ASSERT_EQ(update.Status, 0) << update.Output;
  EXPECT_EQ(update.Output, "");
  const std::vector<uint8_t> globs = ReadBytes(dir / "mime/globs2");
  EXPECT_NE(std::string(globs.begin(), globs.end()).find(":application/x-vorlin-level:*.lev"),
            std::string::npos);
  const std::vector<uint8_t> magic = ReadBytes(dir / "mime/magic");
  EXPECT_NE(std::string(magic.begin(), magic.end()).find("[50:application/x-vorlin-level]"),
            std::string::npos);

  int levels = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(VORLIN_DATA_DIR "/LEVEL")) {
    if (e.path().extension() != ".lev") continue;
    const std::vector<uint8_t> bytes = ReadBytes(e.path().string());
    ASSERT_GE(bytes.size(), 13u) << e.path();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 13), "\x0cSTANDARD.BNK") << e.path();
    ++levels;
  }
  EXPECT_GE(levels, 1);
}

// Builds the package from this build, installs it, uses it and removes it. Only as root, on a
// machine with dpkg where no vorlin package is installed already.
TEST(DebianPackage, InstallsRunsAndRemovesWithoutATrace) {
#ifdef VORLIN_SANITIZED
  GTEST_SKIP() << "a sanitized build is not packaged";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "installing a package needs root; run the tests as root";
  if (!Have("dpkg") || !Have("dpkg-shlibdeps") || !Have("man"))
    GTEST_SKIP() << "dpkg, dpkg-dev or man-db is missing (scripts/deps installs them)";
  if (Shell("dpkg-query -W -f='${db:Status-Status}' vorlin").Output == "installed")
    GTEST_SKIP() << "a vorlin package is installed here already; the test would remove it";
  const auto start = std::chrono::steady_clock::now();
  TempDir dir;

  const ShellRun pack =
      Shell(std::string(VORLIN_CPACK) +
            " -G DEB --config " VORLIN_BUILD_DIR "/CPackConfig.cmake -B " + (dir / "package"));
  ASSERT_EQ(pack.Status, 0) << pack.Output;
  std::string deb;
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "package"))
    if (e.path().extension() == ".deb") deb = e.path().string();
  ASSERT_FALSE(deb.empty()) << pack.Output;

  const ShellRun fields = Shell("dpkg-deb -f " + deb + " Package Version Section Depends");
  EXPECT_NE(fields.Output.find("Package: vorlin\n"), std::string::npos) << fields.Output;
  EXPECT_NE(fields.Output.find("Version: " VORLIN_VERSION "\n"), std::string::npos);
  EXPECT_NE(fields.Output.find("Section: games\n"), std::string::npos);
  for (const char* needed : {"libc6", "libsdl2-2.0-0", "libqt6widgets6", "timgm6mb-soundfont"})
    EXPECT_NE(fields.Output.find(needed), std::string::npos) << needed << "\n" << fields.Output;

  // Errors fail; warnings are for the reader.
  if (Have("lintian")) {
    const ShellRun lint = Shell("lintian --fail-on error " + deb);
    EXPECT_EQ(lint.Status, 0) << lint.Output;
  }

  // Whatever fails from here on, the machine is left without the package.
  struct Purge {
    ~Purge() { Shell("dpkg --purge vorlin"); }
  } purge;

  // Whatever the machine's dpkg leaves out (a container's documentation), this package's
  // manual pages are installed.
  const ShellRun install = Shell("dpkg --path-include='/usr/share/man/*/vorlin*' -i " + deb);
  ASSERT_EQ(install.Status, 0) << install.Output;
  const ShellRun files = Shell("dpkg -L vorlin");
  std::set<std::string> owned;
  std::istringstream list(files.Output);
  for (std::string line; std::getline(list, line);)
    if (fs::is_regular_file(line) || fs::is_symlink(line)) owned.insert(line);
  EXPECT_TRUE(owned.count("/usr/share/applications/vorlin-editor.desktop"));
  EXPECT_TRUE(owned.count("/usr/share/mime/packages/vorlin.xml"));

  const ShellRun version = Shell("/usr/games/vorlin --version");
  EXPECT_EQ(version.Status, 0) << version.Output;
  EXPECT_EQ(version.Output, "vorlin " VORLIN_VERSION "\n");

  // A solution recorded and replayed by the installed vorlin-sim on the installed content.
  const std::string sim =
      "env SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + (dir / "config") + " /usr/bin/vorlin-sim ";
  const ShellRun recorded =
      Shell(sim + "--level /usr/share/vorlin/LEVEL/LEVEL01.lev --input " + Source +
            "/tests/replays/LEVEL01.txt --record " + (dir / "LEVEL01.rec"));
  EXPECT_EQ(recorded.Status, 0) << recorded.Output;
  EXPECT_NE(recorded.Output.find("\"exit_reached\":true"), std::string::npos) << recorded.Output;
  const ShellRun replayed = Shell(sim + "--replay " + (dir / "LEVEL01.rec"));
  EXPECT_EQ(replayed.Status, 0) << replayed.Output;
  EXPECT_NE(replayed.Output.find("\"exit_reached\":true"), std::string::npos) << replayed.Output;

  // The trigger of shared-mime-info took the type in.
  EXPECT_TRUE(fs::exists("/usr/share/mime/application/x-vorlin-level.xml"));

  const ShellRun page = Shell("MANPAGER=cat MANWIDTH=80 man vorlin");
  EXPECT_EQ(page.Status, 0) << page.Output;
  EXPECT_NE(page.Output.find("start the Vorlin game or its level editor"), std::string::npos)
      << page.Output;

  const ShellRun remove = Shell("dpkg --purge vorlin");
  EXPECT_EQ(remove.Status, 0) << remove.Output;
  EXPECT_NE(Shell("dpkg-query -W vorlin").Status, 0) << "dpkg still knows the package";
  for (const std::string& file : owned) EXPECT_FALSE(fs::exists(file)) << file << " is left";
  EXPECT_FALSE(fs::exists("/usr/share/vorlin"));
  EXPECT_FALSE(fs::exists("/usr/share/mime/application/x-vorlin-level.xml"));
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("built, installed, used and removed the package in %lld s\n",
              static_cast<long long>(seconds));
}

// The recorded solutions of the level set, replayed headless: each ends its own level
// through the exit, with the hero alive. A replay that stops short after a change to the
// world is a change of behaviour to look at, not a file to record again.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/settings.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "media/content_path.h"
#include "media/recording.h"
#include "support/content_fixture.h"
#include "support/temp_dir.h"
#include "tools/sim/sim.h"
#include "world/level.h"
#include "world/shell.h"

namespace {

const std::filesystem::path Replays = VORLIN_ROOT_DIR "/tests/replays";

// The recordings by name ("LEVEL01"), sorted.
std::vector<std::string> Recordings() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Replays, ec))
    if (entry.path().extension() == ".rec") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The level a recording starts the game at: its place in the level list, -1 without one.
int32_t RecordedStart(const std::string& path) {
  HeadlessHost inner;
  ReplayHost replay(inner, path);
  int32_t start = -1;
  for (const std::string& line : replay.Header)
    if (line.rfind("start ", 0) == 0) start = std::atoi(line.c_str() + 6);
  return start;
}

using SolutionReplay = OnTheContent<::testing::TestWithParam<std::string>>;

TEST_P(SolutionReplay, EndsItsLevelThroughTheExitWithTheHeroAlive) {
  const std::string name = GetParam();
  const std::string path = (Replays / (name + ".rec")).string();
  const std::string level = "LEVEL\\" + name + ".lev";

  // A recording starts at a place in the list: with another set of levels it would play
  // another level, and may even finish it.
  std::vector<std::string> levels;
  ASSERT_TRUE(FindLevels(levels));
  const auto at = std::find(levels.begin(), levels.end(), level);
  ASSERT_NE(at, levels.end()) << name << ".rec: the set has no level " << level;
  const int32_t start = RecordedStart(path);
  const int32_t wanted = static_cast<int32_t>(at - levels.begin());
  ASSERT_EQ(start, wanted) << name << ".rec starts the game at level " << start + 1
                           << " of the list ("
                           << (start >= 0 && start < static_cast<int32_t>(levels.size())
                                   ? levels[start]
                                   : "the list has " + std::to_string(levels.size()) + " levels")
                           << "), but " << level << " is level " << wanted + 1
                           << ": it was recorded with another set of levels";

  std::string json, error;
  ASSERT_TRUE(RunReplay(VORLIN_DATA_DIR, path, json, error)) << error;
  ASSERT_GE(Player.LevelIndex, 0);
  ASSERT_LT(Player.LevelIndex, static_cast<int32_t>(LevelList.Names.size()));
  EXPECT_EQ(LevelList.Names[Player.LevelIndex], level) << "the replay ended in another level";
  EXPECT_NE(json.find("\"exit_reached\":true"), std::string::npos)
      << name << " did not end through its exit: " << json;
  EXPECT_FALSE(Player.Dying) << json;

  // The world does not depend on the view's shape: in a 16:9 window (16:10 for every
  // other level), where the view is wider and sees more, the game ends the same.
  static bool nine = false;
  nine = name.back() % 2 == 0;
  WindowOps.Size = [](int32_t& w, int32_t& h) { w = nine ? 1920 : 1680, h = nine ? 1080 : 1050; };
  std::string shaped;
  EXPECT_TRUE(RunReplay(VORLIN_DATA_DIR, path, shaped, error)) << error;
  EXPECT_EQ(GameView.Width, nine ? 426 : 384);
  EXPECT_EQ(shaped, json) << "in a " << (nine ? "16:9" : "16:10") << " window";
  WindowOps = GameWindowOps{};
}

INSTANTIATE_TEST_SUITE_P(LevelSet, SolutionReplay, ::testing::ValuesIn(Recordings()),
                         [](const auto& info) { return info.param; });

// Every level of the set has its solution: the script it was recorded from and the recording.
TEST(LevelSetSolutions, EveryLevelHasARecordedSolution) {
  SetContentRoot(VORLIN_DATA_DIR);
  std::vector<std::string> levels;
  ASSERT_TRUE(FindLevels(levels));
  SetContentRoot(".");
  const std::vector<std::string> recorded = Recordings();
  for (std::string level : levels) {
    level = level.substr(level.find('\\') + 1);
    const std::string name = level.substr(0, level.size() - 4);
    EXPECT_TRUE(std::find(recorded.begin(), recorded.end(), name) != recorded.end())
        << level << " has no recording " << name << ".rec in tests/replays";
    EXPECT_TRUE(std::filesystem::exists(Replays / (name + ".txt")))
        << level << " has no input script " << name << ".txt in tests/replays";
  }
}

} // namespace

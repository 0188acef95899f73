// The recorded solutions of the level set, replayed headless: each ends its own level
// through the exit, with the hero alive. A replay that stops short after a change to the
// world is a change of behaviour to look at, not a file to record again.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/settings.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "media/numbers.h"
#include "media/recording.h"
#include "support/content_fixture.h"
#include "support/temp_dir.h"
#include "tools/sim/sim.h"
#include "world/clip_start.h"
#include "world/collision.h"
#include "world/events.h"
#include "world/key_pushes.h"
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

// Whether a solid cube stands between the camera and the hero: the player sees walls then.
bool HeroHidden() {
  const float dx = Player.X - Player.CameraX, dy = Player.Y - Player.CameraY;
  const float dz = Player.Z - Player.CameraZ;
  const int32_t steps = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy + dz * dz) / 64) + 1;
  const int32_t hero[3] = {Trunc(Player.X) / 512, Trunc(Player.Y) / 512, Trunc(Player.Z) / 512};
  for (int32_t i = 1; i < steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    const int32_t x = Trunc(Player.CameraX + dx * t) / 512,
                  y = Trunc(Player.CameraY + dy * t) / 512;
    const int32_t z = Trunc(Player.CameraZ + dz * t) / 512;
    if (x == hero[0] && y == hero[1] && z == hero[2]) continue;
    const BlocStuff& b = BlocAt(GetCell(Level, x, y, z));
    if (!b.Empty && b.Cube && b.Transparency == 0) return true;
  }
  return false;
}

// Whether a behaviour of the level puts the object into a cell: a way back for a key.
bool PutBack(uint16_t object) {
  for (const BehaviourTypeStuff& b : Level.Behaviours)
    for (const CommandStuff& c : b.Commands)
      if (c.Op == OpPutObject && c.A7 == object) return true;
  return false;
}

// What a solution asks of a player's nerves: the longest time the camera lost the hero in
// play (films and fades aside), and what a countdown had left as the level ended.
struct Danger {
  int32_t LongestHiddenMs = 0, HiddenMs = 0, HiddenUntil = 0, Frame = 0;
  int32_t TimeLeft = -1;     // as the level ends, -1 with no countdown; 0 once one ran out
  int32_t StrandedKeys = -1; // keys a push strands and no script puts back, at the start

  void Watch() {
    if (StrandedKeys < 0 && !Level.Cells.empty()) {
      StrandedKeys = 0;
      for (const KeyDeadEnd& k : KeyDeadEnds(Level, Level.StartX, Level.StartY, Level.StartZ))
        StrandedKeys += !PutBack(GetCell(Level, k.KeyX, k.KeyY, k.KeyZ));
    }
    if (TimeLeft != 0 && !FadeOn && (Level.TimerOn || TimeLeft > 0))
      TimeLeft = Level.TimerOn ? Level.TimerLeft : 0;
    ++Frame;
    if (ClipPlaying || FadeOn || Player.Dying || !HeroHidden()) {
      HiddenMs = 0;
      return;
    }
    HiddenMs += FrameDelta;
    if (HiddenMs > LongestHiddenMs) LongestHiddenMs = HiddenMs, HiddenUntil = Frame;
  }
};

using SolutionReplay = OnTheContent<::testing::TestWithParam<std::string>>;

// The solution also keeps its dangers fair: the camera never loses the hero for more than a
// second, a countdown it starts has at least 8 s left at the exit, and no key block of the
// level can be pushed where it never reaches its sensor unless the level's script puts it back.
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
  Danger danger;
  ASSERT_TRUE(RunReplay(VORLIN_DATA_DIR, path, json, error, 0, "", [&] { danger.Watch(); }))
      << error;
  ASSERT_GE(Player.LevelIndex, 0);
  ASSERT_LT(Player.LevelIndex, static_cast<int32_t>(LevelList.Names.size()));
  EXPECT_EQ(LevelList.Names[Player.LevelIndex], level) << "the replay ended in another level";
  EXPECT_NE(json.find("\"exit_reached\":true"), std::string::npos)
      << name << " did not end through its exit: " << json;
  EXPECT_FALSE(Player.Dying) << json;
  EXPECT_LE(danger.LongestHiddenMs, 1000)
      << name << ": the camera lost the hero up to frame " << danger.HiddenUntil;
  if (danger.TimeLeft >= 0) {
    EXPECT_GE(danger.TimeLeft, 8000) << name << ": the countdown ran too close";
  }
  EXPECT_EQ(danger.StrandedKeys, 0) << name << ": a key block can be pushed into a dead end";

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

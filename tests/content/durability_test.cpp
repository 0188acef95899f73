// The game's writers killed at random moments: the file always reads whole, old or new.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "content/settings.h"
#include "support/temp_dir.h"
#include "world/level.h"

namespace {

// Two versions of what a writer writes, one much longer than the other.
struct Writer {
  const char* Name;
  std::function<bool(const std::string& path, int version)> Write;
};

LevelStuff LevelOfSize(int32_t side, uint16_t bloc) {
  LevelStuff level;
  AllocateGrid(level, side, 4, side);
  for (uint16_t& c : level.Cells) c = bloc;
  level.Description = "version " + std::to_string(bloc);
  return level;
}

const Writer Writers[] = {
    {"settings",
     [](const std::string& path, int version) {
       Settings s;
       s.Width = version ? 640 : 800;
       s.NickName = std::string(version ? 20000 : 3, 'n');
       return WriteSettingsFile(path, s);
     }},
    {"saved game",
     [](const std::string& path, int version) {
       return SaveGame(path, version ? 7 : 1234, version ? 3 : 99);
     }},
    {"level",
     [](const std::string& path, int version) {
       static const LevelStuff levels[2] = {LevelOfSize(4, 1), LevelOfSize(60, 2)};
       return WriteLevel(path, levels[version]);
     }},
};

// Kills a child that writes the two versions in turn, again and again, at moments drawn from
// the generator; after each kill the file must be one of the two versions, byte for byte.
void KillWhileWriting(const Writer& w, std::mt19937& random) {
  TempDir dir;
  const std::string path = dir / "file";
  std::vector<uint8_t> versions[2];
  for (int v = 0; v < 2; ++v) {
    const std::string copy = dir / (v ? "v1" : "v0");
    ASSERT_TRUE(w.Write(copy, v));
    versions[v] = ReadBytes(copy);
  }
  ASSERT_TRUE(w.Write(path, 0));
  std::uniform_int_distribution<int> delay(0, 4000);
  for (int round = 0; round < 25; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      for (int v = 1;; v ^= 1) w.Write(path, v);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::vector<uint8_t> now = ReadBytes(path);
    ASSERT_TRUE(now == versions[0] || now == versions[1])
        << w.Name << ": round " << round << " left " << now.size() << " bytes";
  }
  // The temporary file a kill left behind is taken over by the next write: nothing is left
  // beside the file and the two copies.
  ASSERT_TRUE(w.Write(path, 1));
  EXPECT_EQ(ReadBytes(path), versions[1]);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 3) << w.Name;
}

} // namespace

TEST(Durability, AWriterKilledAtAnyMomentLeavesTheOldFileOrTheNew) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  for (const Writer& w : Writers) KillWhileWriting(w, random);
}

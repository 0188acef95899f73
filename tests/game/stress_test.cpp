// The stress level of the performance suite: its kept text is its generator's, and its
// first 600 frames end in the state recorded in tests/fixtures/stress_600.txt.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "bench/stress_level.h"
#include "media/numbers.h"
#include "support/temp_dir.h"
#include "tools/sim/sim.h"
#include "world/level.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// FNV-1a over the exact bytes of everything that moves: a single changed bit of a
// position, a cell or the random generator shows.
struct Digest {
  uint64_t Hash = 1469598103934665603ull;
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) Hash = (Hash ^ bytes[i]) * 1099511628211ull;
  }
  template <typename T> void Add(const T& value) { Add(&value, sizeof value); }
};

std::string WorldDigest() {
  Digest d;
  const PlayerStuff& p = Player;
  for (float v : {p.X, p.Y, p.Z, p.Yaw, p.Pitch, p.Roll, p.VelX, p.VelY, p.VelZ, p.YawSpeed,
                  p.FallSpeed, p.CameraX, p.CameraY, p.CameraZ, p.CameraYaw, p.CameraPitch})
    d.Add(v);
  d.Add(Level.Cells.data(), Level.Cells.size() * sizeof(uint16_t));
  d.Add(Level.MoverLast);
  for (int32_t i = 0; i <= Level.MoverLast && i < ListSlots; ++i) {
    const MoverStuff& m = Level.Movers[i];
    for (float v : {m.X, m.Y, m.Z, m.VelX, m.VelY, m.VelZ}) d.Add(v);
    d.Add(m.Bloc);
    d.Add(m.Kind);
  }
  d.Add(Level.HoleLast);
  for (int32_t i = 1; i < SentrySlots; ++i) {
    const SentryStuff& s = Level.Sentries[i];
    for (float v : {s.X, s.Y, s.Z, s.Yaw, s.Pitch, s.Spread, s.GoalX, s.GoalY, s.GoalZ, s.TargetYaw,
                    s.TargetPitch})
      d.Add(v);
    d.Add(s.Mode);
    d.Add(s.Stuck);
  }
  for (const EventStuff& e : Level.Events)
    for (int32_t v : {e.X, e.Y, e.Z, e.Pc, e.StepTick, int32_t{e.MoveState}}) d.Add(v);
  for (const BlocStuff& b : Level.Blocs)
    for (int32_t v : {b.XMin, b.XMax, b.YMin, b.ZMin, b.ZMax, b.YMax1, b.YMax2, b.YMax3, b.YMax4})
      d.Add(v);
  d.Add(RandomState());
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.Hash));
  return text;
}

TEST(StressLevel, KeptTextIsTheGeneratorsOwn) {
  EXPECT_TRUE(StressLevelSource(100) == ReadText(VORLIN_ROOT_DIR "/bench/levels/STRESS.txt"))
      << "bench/levels/STRESS.txt differs from vorlin-stress-level 100";
  EXPECT_EQ(StressLevelScript(), ReadText(VORLIN_ROOT_DIR "/bench/levels/STRESS.scp"));
}

// The stress level played from a fresh program: the input below, its end state as JSON
// and the digest of the world.
std::string PlayStressLevel() {
  SimOptions o;
  o.Data = VORLIN_DATA_DIR;
  o.Level = VORLIN_STRESS_DIR "/STRESS.lev";
  std::string error, json;
  if (!ParseInputScript("100 16 up\n60 16 left\n80 33 up\n50 10 right up\n100 16 down\n"
                        "60 25 b1 up\n150 16 up left\n",
                        o.Input, error) ||
      !RunSimulation(o, json, error))
    return error;
  return json + "\ndigest " + WorldDigest() + "\n";
}

// The hero walks, turns and jumps in its room at four frame rates while 255 sentries roam
// and 255 scripts drop stones and slide crates around it. The level is played by this test
// run again alone in a new process: the recording began in a fresh program, and some state
// runs on from level to level in one (the objects' animations, the sentries' last moves).
TEST(StressLevel, First600FramesEndInTheRecordedState) {
  if (const char* out = std::getenv("VORLIN_STRESS_STATE")) {
    std::ofstream(out, std::ios::binary) << PlayStressLevel();
    return;
  }
  TempDir dir;
  const std::string out = dir / "state.txt";
  const std::string command = "VORLIN_STRESS_STATE='" + out + "' /proc/" +
                              std::to_string(getpid()) +
                              "/exe --gtest_filter=StressLevel.First600FramesEndInTheRecordedState"
                              " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string state = ReadText(out);
  EXPECT_EQ(state, ReadText(VORLIN_TESTS_DIR "/fixtures/stress_600.txt"))
      << "the end state now, for tests/fixtures/stress_600.txt when a rule change is meant:\n"
      << state;
}

} // namespace

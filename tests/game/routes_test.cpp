// The development levels and the middle of the set played as a player plays them: each
// intended route reaches its exit, and the short cuts around a level's puzzle do not.
#include <algorithm>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "media/content_path.h"
#include "media/files.h"
#include "support/temp_dir.h"
#include "tools/sim/sim.h"
#include "world/level.h"
#include "world/shell.h"

namespace {

// The solutions recorded for the levels, as scripts without their comments. Turns are held
// for a counted number of frames; a quarter turn is about 41 frames of 16 ms. Waits give
// doors, levers, pushed blocks and films the time they take.
std::string Route(const std::string& level) {
  std::string text, route, line;
  EXPECT_TRUE(ReadTextFile(VORLIN_ROOT_DIR "/tests/replays/" + level + ".txt", text)) << level;
  std::istringstream lines(text);
  while (std::getline(lines, line)) {
    line.erase(std::min(line.find('#'), line.size()));
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) route += line + "\n";
  }
  return route;
}

struct Ending {
  bool Exit = false;
  int32_t Lives = 0;
  float Z = 0; // in cells
};

Ending Play(const std::string& level, const std::string& input) {
  SimOptions o;
  o.Data = VORLIN_DATA_DIR;
  o.Level = std::string(VORLIN_DATA_DIR) + "/LEVEL/" + level;
  std::string error, json;
  EXPECT_TRUE(ParseInputScript(input, o.Input, error)) << error;
  EXPECT_TRUE(RunSimulation(o, json, error)) << error;
  Ending e;
  e.Exit = json.find("\"exit_reached\":true") != std::string::npos;
  e.Lives = Player.Lives;
  e.Z = Player.Z / 512;
  return e;
}

class RouteTest : public ::testing::Test {
protected:
  void SetUp() override { setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1); }
  void TearDown() override { SetContentRoot("."); }
  TempDir Dir;
};

// The route without the step that opens the way: everything up to it, then on as before.
std::string Without(std::string route, const std::string& step) {
  const size_t at = route.find(step);
  EXPECT_NE(at, std::string::npos) << step;
  route.replace(at, step.size(), "5 16\n");
  return route;
}

} // namespace

TEST_F(RouteTest, EachDevelopmentLevelIsFinishedByItsIntendedRoute) {
  for (const char* level : {"LEVEL01", "LEVEL02", "LEVEL03", "LEVEL04"}) {
    const Ending e = Play(std::string(level) + ".lev", Route(level));
    EXPECT_TRUE(e.Exit) << level;
    EXPECT_EQ(e.Lives, 3) << level;
  }
}

TEST_F(RouteTest, TheWaysRoundThePuzzlesAreClosed) {
  // The first level's ring is two blocks high: jumping at it from the ledge stays outside.
  const std::string first = Route("LEVEL01");
  const std::string toLedge = first.substr(0, first.find("41 16 right\n20 16\n30 16 up\n"));
  Ending e = Play("LEVEL01.lev", toLedge + "60 16 up b1\n200 16 up\n");
  EXPECT_FALSE(e.Exit);
  EXPECT_LT(e.Z, 6.0f); // the ledge, outside the wall
  // The lever's door and the sensor's door stay shut until the lever or the key acts.
  e = Play("LEVEL02.lev", Without(Route("LEVEL02"), "5 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  EXPECT_LT(e.Z, 5.5f); // before the door, halfway through its cell
  e = Play("LEVEL03.lev", Without(Without(Route("LEVEL03"), "5 16 b3\n"), "5 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  EXPECT_LT(e.Z, 6.5f); // before the door, halfway through its cell
  e = Play("LEVEL04.lev", Without(Route("LEVEL04"), "10 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  // The third level's spring throws the hero against the cave's roof, not over its wall.
  e = Play("LEVEL03.lev", "10 16\n240 16 up\n42 16 left\n400 16 up\n");
  EXPECT_LT(e.Z, 6.0f);
}

TEST_F(RouteTest, TheOrchardAndTheRockfallOpenOnlyTheirIntendedWays) {
  auto withoutLast = [](std::string route, const std::string& step) {
    const size_t at = route.rfind(step);
    EXPECT_NE(at, std::string::npos) << step;
    route.replace(at, step.size(), "5 16\n");
    return route;
  };
  // The orchard: without the crate under the loft its ingot stays up there and the gold door
  // shut; without the earth dug the yard's hedges keep the hero out.
  const std::string orchard = Route("LEVEL05");
  Ending e = Play("LEVEL05.lev", Without(Without(orchard, "5 16 b3\n"), "5 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  e = Play("LEVEL05.lev", withoutLast(orchard, "5 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  EXPECT_LT(e.Z, 7.0f); // north of the yard's hedge
  // The rockfall: the sand is the way into the gallery, and its door and the gate's ladder
  // stay shut behind it until the lever is thrown.
  const std::string rockfall = Route("LEVEL06");
  e = Play("LEVEL06.lev", Without(rockfall, "5 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  e = Play("LEVEL06.lev", withoutLast(rockfall, "5 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  EXPECT_GT(e.Z, 8.0f); // south of the gallery's door
  EXPECT_EQ(e.Lives, 3);
}

TEST_F(RouteTest, AWrongPushInTheSensorWorksIsUndoneByThePlateByTheStart) {
  const std::string route = Route("LEVEL11");
  // Up to the first key on its sensor, as the solution goes.
  const std::string firstKey = "5 16 b3\n120 16\n";
  const size_t done = route.find(firstKey, route.find(firstKey) + 1) + firstKey.size();
  // The rest of the solution from the start cell, once the spike cart is clear.
  const std::string fromStart = "60 16\n" + route.substr(route.find("255 16\n") + 7);
  // The mistake: the second key pushed south, against the wall in front of the door.
  const std::string mistake = route.substr(0, done) +
                              "41 16 right\n15 16\n87 16 up\n15 16\n41 16 left\n15 16\n"
                              "29 16 up\n20 16\n5 16 b3\n120 16\n";
  // Back past the spike cart to the plate beside the start, and onto the start again.
  const std::string toThePlate = "41 16 right\n15 16\n41 16 right\n15 16\n55 16 up\n15 16\n"
                                 "41 16 right\n15 16\n170 16 up\n15 16\n41 16 left\n15 16\n"
                                 "60 16\n116 16 up\n15 16\n41 16 right\n15 16\n29 16 up\n150 16\n";
  const std::string toTheStart =
      "41 16 left\n15 16\n41 16 left\n15 16\n29 16 up\n15 16\n41 16 left\n15 16\n16 16 up\n15 16\n";
  // The same moves without the step onto the plate leave the second key by the wall.
  Ending e = Play("LEVEL11.lev", mistake + toThePlate.substr(0, toThePlate.rfind("29 16 up")) +
                                     "150 16\n" + toTheStart + fromStart);
  EXPECT_FALSE(e.Exit);
  e = Play("LEVEL11.lev", mistake + toThePlate + toTheStart + fromStart);
  EXPECT_TRUE(e.Exit);
  EXPECT_EQ(e.Lives, 3);
}

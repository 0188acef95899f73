// The development levels played as a player plays them: each intended route reaches its
// exit, and the short cuts around a level's puzzle do not.
#include <string>

#include <gtest/gtest.h>

#include "media/content_path.h"
#include "support/temp_dir.h"
#include "tools/sim/sim.h"
#include "world/level.h"
#include "world/shell.h"

namespace {

// Turns are held for a counted number of frames; a quarter turn is about 41 frames of
// 16 ms. Waits give doors, levers and pushed blocks the time their animations take.
const char* const FirstLevel = // four ingots along the way, the ladder, the gold door
    "10 16\n41 16 right\n20 16\n200 16 up\n20 16\n41 16 left\n20 16\n"
    "200 16 up\n20 16\n"                      // the ingots, the ladder, onto the ledge
    "41 16 right\n20 16\n30 16 up\n20 16\n"   // along the ledge to the door
    "41 16 left\n20 16\n110 16 up\n20 16\n"   // through it
    "41 16 right\n20 16\n60 16 up\n100 16\n"; // to the gate
const char* const SecondLevel = // the lever behind the crate opens the door in the wall
    "10 16\n29 16 up\n42 16 right\n144 16 up\n42 16 right\n"
    "5 16 b3\n150 16\n"
    "42 16 right\n58 16 up\n39 16 right\n150 16 up\n42 16 left\n50 16 up\n100 16\n";
const char* const ThirdLevel = // the key pushed twice onto its sensor, beside the door
    "10 16\n144 16 up\n42 16 left\n40 16 up\n"
    "5 16 b3\n150 16\n32 16 up\n5 16 b3\n150 16\n"
    "42 16 left\n58 16 up\n42 16 right\n124 16 up\n42 16 right\n140 16 up\n100 16\n";
const char* const FourthLevel = // the lever at the end of the row opens the exit's door
    "10 16\n262 16 up\n10 16 b3\n120 16\n42 16 left\n150 16 up\n100 16\n";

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
  const std::pair<const char*, const char*> routes[] = {{"LEVEL01.lev", FirstLevel},
                                                        {"LEVEL02.lev", SecondLevel},
                                                        {"LEVEL03.lev", ThirdLevel},
                                                        {"LEVEL04.lev", FourthLevel}};
  for (const auto& [level, route] : routes) {
    const Ending e = Play(level, route);
    EXPECT_TRUE(e.Exit) << level;
    EXPECT_EQ(e.Lives, 3) << level;
  }
}

TEST_F(RouteTest, TheWaysRoundThePuzzlesAreClosed) {
  // The first level's ring is two blocks high: jumping at it from the ledge stays outside.
  const std::string toLedge =
      "10 16\n41 16 right\n20 16\n200 16 up\n20 16\n41 16 left\n20 16\n200 16 up\n20 16\n";
  Ending e = Play("LEVEL01.lev", toLedge + "60 16 up b1\n200 16 up\n");
  EXPECT_FALSE(e.Exit);
  EXPECT_LT(e.Z, 6.0f); // the ledge, outside the wall
  // The lever's door and the sensor's door stay shut until the lever or the key acts.
  e = Play("LEVEL02.lev", Without(SecondLevel, "5 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  EXPECT_LT(e.Z, 5.5f); // before the door, halfway through its cell
  e = Play("LEVEL03.lev", Without(Without(ThirdLevel, "5 16 b3\n"), "5 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  EXPECT_LT(e.Z, 6.0f);
  e = Play("LEVEL04.lev", Without(FourthLevel, "10 16 b3\n"));
  EXPECT_FALSE(e.Exit);
  // The third level's spring throws the hero against the cave's roof, not over its wall.
  e = Play("LEVEL03.lev", "10 16\n240 16 up\n42 16 left\n400 16 up\n");
  EXPECT_LT(e.Z, 6.0f);
}

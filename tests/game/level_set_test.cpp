// The level set as a whole: between them the levels show every object a builder can
// place and every sky, and each says what it is and who made it.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "content/profile.h"
#include "content/scripts.h"
#include "content/settings.h"
#include "media/content_path.h"
#include "world/events.h"
#include "world/level.h"

namespace {

class LevelSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetContentRoot(VORLIN_DATA_DIR);
    ASSERT_TRUE(FindLevels(Names));
    ASSERT_FALSE(Names.empty());
  }
  void TearDown() override { SetContentRoot("."); }
  std::vector<std::string> Names;
};

TEST_F(LevelSetTest, UsesEveryPlaceableObjectAndEverySky) {
  ProfileFile bank;
  ASSERT_TRUE(bank.Load(ContentPath("Standard.bnk")));
  // The objects a level can hold, less the states others turn into in play: a lever's
  // throw and thrown state, a door sinking, earth crumbling and coming back.
  std::map<int32_t, std::string> placeable;
  std::set<int32_t> states;
  for (int32_t i = 1; i < BlocCount; ++i) {
    const std::string section = "Object " + std::to_string(i);
    if (!bank.HasKeys(section)) continue;
    placeable[i] = bank.Get(section, "Name");
    for (const char* key : {"LeverAnim", "LeverOpen", "AnimDoor", "DigAnim", "RecoverAnim"})
      if (const int32_t state = bank.GetInt(section, key, 0); state > 0) states.insert(state);
  }
  for (int32_t state : states) placeable.erase(state);
  std::set<int32_t> skies;
  for (int32_t i = 0; i < SkyCount; ++i)
    if (bank.Has("General", "Sky_" + std::to_string(i) + "_Description")) skies.insert(i);
  ASSERT_GE(skies.size(), 2u);

  // What the levels place: their cells, and the objects their scripts put or turn into.
  for (const std::string& name : Names) {
    LevelFile level;
    std::string reason;
    ASSERT_TRUE(ParseLevelFile(ContentPath(name), level, &reason)) << name << ": " << reason;
    for (uint16_t cell : level.Cells) placeable.erase(cell);
    skies.erase(level.Sky);
    std::string script = ContentPath(name);
    script.replace(script.size() - 4, 4, ".scp");
    const auto scripts = std::make_unique<LevelStuff>(); // too large for the stack
    ReadScripts(script, *scripts);
    for (const BehaviourTypeStuff& b : scripts->Behaviours)
      for (const CommandStuff& c : b.Commands) {
        if (c.Op == OpPutObject) placeable.erase(c.A7);
        if (c.Op == OpTransformTo) placeable.erase(c.A1);
      }
  }
  std::string missing;
  for (const auto& [index, name] : placeable)
    missing += "\n  object " + std::to_string(index) + " " + name;
  EXPECT_TRUE(placeable.empty()) << "no level of the set places:" << missing;
  std::string unseen;
  for (int32_t sky : skies) unseen += " " + std::to_string(sky);
  EXPECT_TRUE(skies.empty()) << "no level of the set has the sky" << unseen;
}

TEST_F(LevelSetTest, EveryLevelHasADescriptionAndAnAuthor) {
  for (const std::string& name : Names) {
    LevelFile level;
    ASSERT_TRUE(ParseLevelFile(ContentPath(name), level)) << name;
    EXPECT_FALSE(Trim(level.Description).empty()) << name << " has no description";
    EXPECT_FALSE(Trim(level.Author).empty()) << name << " has no author";
  }
}

} // namespace

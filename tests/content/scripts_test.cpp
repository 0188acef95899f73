/*
 * Covers the reading of behaviour scripts. ParseCommand turns one command line into an opcode and
 * seven int32 arguments. ReadScripts fills a LevelStuff's behaviour table from "[Behaviour n]"
 * sections. ReadLevel looks for a script beside the level file whatever its letter case, and
 * empties every behaviour when there is none. A long random text checks that the reader reports
 * success on any input and still picks out a well-formed section.
 */
#include <random>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "content/scripts.h"
#include "host/headless/headless_host.h"
#include "support/level_bytes.h"
#include "support/temp_dir.h"
#include "support/test_bank.h"

namespace {

// Mirrors CommandStuff's fields, so that a whole parse compares as one vector.
struct Expected {
  int32_t Op, A1, A2, A3, A4, A5, A6, A7;
};

} // namespace

TEST(Scripts, CommandsParseIntoOpcodesAndArguments) {
  // Unknown and empty commands give opcode 0 with no arguments. PUTOBJECT's object number lands in
  // A7, after both triples. MOVETO's time falls back to 1000 when it is absent or not a number. An
  // overflowing number is read as 0.
  const std::pair<const char*, Expected> cases[] = {
      {"WAITFORPLAYER (-1,0,-1),(1,1,1)", {1, -1, 0, -1, 1, 1, 1, 0}},
      {"waitforplayer   (2,0,0),(-2,0,0)", {1, 2, 0, 0, -2, 0, 0, 0}},
      {"MAKEFALL (0,-1,0),(0,-3,0)", {2, 0, -1, 0, 0, -3, 0, 0}},
      {"PUTOBJECT 0,(0,0,0),(2,0,0)", {3, 0, 0, 0, 2, 0, 0, 0}},
      {"PUTOBJECT 12,(1,2,3),(4,5,6)", {3, 1, 2, 3, 4, 5, 6, 12}},
      {"PUTOBJECT x,(1,2,3),(4,5,6)", {3, 1, 2, 3, 4, 5, 6, 0}},
      {"GOTO 0", {4, 0, 0, 0, 0, 0, 0, 0}},
      {"GOTO three", {4, 0, 0, 0, 0, 0, 0, 0}},
      {"DELAY 1000", {5, 1000, 0, 0, 0, 0, 0, 0}},
      {"PLAYCLIP 3", {6, 3, 0, 0, 0, 0, 0, 0}},
      {"MOVETO (0,1,0)", {7, 0, 1, 0, 1000, 0, 0, 0}},
      {"MOVETO (2,0,-1), 500", {7, 2, 0, -1, 500, 0, 0, 0}},
      {"MOVETO (2,0,-1),soon", {7, 2, 0, -1, 1000, 0, 0, 0}},
      {"MOVETO", {7, 0, 0, 0, 1000, 0, 0, 0}},
      {"TRANSFORMTO 70000", {8, 70000, 0, 0, 0, 0, 0, 0}},
      {"JUMP 3", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"DELAY 99999999999999", {5, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& [text, e] : cases) {
    CommandStuff c = ParseCommand(text);
    EXPECT_EQ((std::vector<int32_t>{c.Op, c.A1, c.A2, c.A3, c.A4, c.A5, c.A6, c.A7}),
              (std::vector<int32_t>{e.Op, e.A1, e.A2, e.A3, e.A4, e.A5, e.A6, e.A7}))
        << text;
  }
}

// Only sections with a name are read. Number 300 lies past the table and is ignored. Command slots
// the file skips, here 2 to 4, stay OpNone.
TEST(Scripts, SectionsByNumberWithSkippedCommandsEmpty) {
  TempDir dir;
  WriteTextFile(dir / "l.scp",
            "[behaviour 7]\nNAME=Trap door\n0=WAITFORPLAYER (0,0,0),(0,0,0)\n"
            "1=MAKEFALL (0,-1,0),(0,-1,0)\n5=GOTO 0\n"
            "[Behaviour 8]\n0=DELAY 5\n" // no name: not read
            "[Behaviour 300]\nName=Out of range\n");
  auto level = std::make_unique<LevelStuff>();
  // A command set before the read, to show that ReadScripts clears the whole table first.
  level->Behaviours[8].Commands[0] = ParseCommand("GOTO 9");
  ASSERT_TRUE(ReadScripts(dir / "l.scp", *level));
  const BehaviourTypeStuff& b = level->Behaviours[7];
  EXPECT_EQ(b.Name, "Trap door");
  EXPECT_EQ(b.Commands[0].Op, OpWaitForPlayer);
  EXPECT_EQ(b.Commands[1].Op, OpMakeFall);
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(b.Commands[k].Op, OpNone);
  EXPECT_EQ(b.Commands[5].Op, OpGoto);
  // Everything else is empty, also what the behaviours held before.
  EXPECT_EQ(level->Behaviours[8].Name, "");
  EXPECT_EQ(level->Behaviours[8].Commands[0].Op, OpNone);
}

// ReadLevel fills the global Level. The second level has no script, so the first level's
// behaviours must not carry over.
TEST(Scripts, ALevelWithoutAScriptFileHasNoBehaviours) {
  HeadlessHost host;
  TestContentFolder content;
  const TempDir& dir = content.Dir;
  WriteBytes(dir / "a.lev", MakeLevelBytes(2, 2, 2, {}, 0));
  WriteBytes(dir / "b.lev", MakeLevelBytes(2, 2, 2, {}, 0));
  WriteTextFile(dir / "A.SCP", "[Behaviour 0]\nName=Slide\n0=MOVETO (1,0,0)\n");
  ASSERT_TRUE(ReadLevel(dir / "a.lev", "High", content.G)); // the script is found whatever its case
  EXPECT_EQ(Level.Behaviours[0].Name, "Slide");
  EXPECT_EQ(Level.Behaviours[0].Commands[0].Op, OpMoveTo);
  ASSERT_TRUE(ReadLevel(dir / "b.lev", "High", content.G));
  EXPECT_EQ(Level.Behaviours[0].Name, "");
  EXPECT_EQ(Level.Behaviours[0].Commands[0].Op, OpNone);
}

TEST(Scripts, GarbageNeverFailsTheReader) {
  TempDir dir;
  // A fixed seed makes the random text the same on every run.
  std::mt19937 rng(7);
  std::string text;
  const char* pieces[] = {"[Behaviour ", "1",  "]\n", "Name=x\n", "=",          "(",
                          ")",           ",",  "-",   "MOVETO ",  "PUTOBJECT ", "99999999999",
                          "\r",          "\n", "\0",  "\xff"};
  for (int i = 0; i < 200000; ++i) text += pieces[rng() % 16];
  WriteTextFile(dir / "g.scp", text);
  auto level = std::make_unique<LevelStuff>();
  EXPECT_TRUE(ReadScripts(dir / "g.scp", *level));
  // Among the garbage, the test expects a well-formed Behaviour 1 section with Name=x to be read.
  EXPECT_EQ(level->Behaviours[1].Name, "x");
}

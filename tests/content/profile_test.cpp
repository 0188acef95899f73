/*
 * Exercises the INI-style profile reader, its strict integer parser, editing and saving a profile,
 * and the parser for two bracketed coordinate triples. The profile tests fill a ProfileFile from
 * text, or by Load, and read it back through Get, Has and GetInt, where a missing or unusable
 * value gives the caller's default. Set followed by Save and a fresh Load checks that edits keep
 * the other sections and that the file is written with CRLF line ends. A failed Load leaves
 * nothing behind.
 */
#include <gtest/gtest.h>

#include "content/placement.h"
#include "content/profile.h"
#include "support/temp_dir.h"

TEST(Profile, NamesMatchWithoutRegardToCaseAndTheFirstKeyWins) {
  ProfileFile p;
  // Blanks around names and values are dropped, and CRLF and LF both end a line. The line without
  // '=' and the one with an empty name are passed over without stopping the parse.
  p.Parse("; comment\r\n[General]\r\n  Name =  Stone block  \r\nname=second\r\n"
          "[Object 1]\nCube=TRUE\nnot a key line\n=empty key\n[Empty]\n");
  EXPECT_EQ(p.Get("GENERAL", "NAME"), "Stone block");
  EXPECT_EQ(p.Get("object 1", "cube"), "TRUE");
  EXPECT_EQ(p.Get("Object 1", "Name", "none"), "none");
  EXPECT_EQ(p.Get("Missing", "Cube", "dflt"), "dflt");
  EXPECT_FALSE(p.Has("Empty", "x"));
  // GetInt applies ParseNumber's rules, so a value such as TRUE gives the default.
  EXPECT_EQ(p.GetInt("Object 1", "Cube", 7), 7); // malformed
}

TEST(Profile, NumbersAreDigitsAndALeadingMinusOnly) {
  // Eleven digits overflow int32 and are refused, while -2147483648, the int32 minimum, is
  // accepted.
  const std::pair<const char*, bool> cases[] = {
      {"12", true},           {"-3", true},    {"", false},           {" 1", false},
      {"1-2", false},         {"--", false},   {"-", false},          {"+4", false},
      {"99999999999", false}, {"0x10", false}, {"-2147483648", true},
  };
  for (const auto& [text, valid] : cases) {
    int32_t v = 99;
    EXPECT_EQ(ParseNumber(text, v), valid) << text;
  }
}

TEST(Profile, SetKeepsTheRestOfTheFileAndSavesIt) {
  TempDir dir;
  WriteBytes(dir / "vorlin.ini",
             {'[', 'A', ']', '\n', 'x', '=', '1', '\n', '[', 'B', ']', '\n', 'y', '=', '2', '\n'});
  ProfileFile p;
  ASSERT_TRUE(p.Load(dir / "vorlin.ini"));
  // Section and key are found without regard to case. The key is rewritten with the spelling
  // passed to Set (X=5 in Text below), while the section keeps [A].
  p.Set("a", "X", "5");
  p.Set("A", "z", "6");
  // A section that isn't there yet is appended after the last one.
  p.Set("C", "w", "7");
  ASSERT_TRUE(p.Save(dir / "vorlin.ini"));
  ProfileFile q;
  ASSERT_TRUE(q.Load(dir / "vorlin.ini"));
  EXPECT_EQ(q.Get("A", "x"), "5");
  EXPECT_EQ(q.Get("A", "z"), "6");
  EXPECT_EQ(q.Get("B", "y"), "2");
  EXPECT_EQ(q.Get("C", "w"), "7");
  EXPECT_EQ(q.Text(), "[A]\r\nX=5\r\nz=6\r\n[B]\r\ny=2\r\n[C]\r\nw=7\r\n");
  // The failed Load leaves the profile empty, so Get falls back to its default.
  EXPECT_FALSE(q.Load(dir / "missing.ini"));
  EXPECT_EQ(q.Get("A", "x", "gone"), "gone");
}

TEST(Placement, NumbersEndAtTheirDelimitersAndStopAtAMissingOne) {
  struct Case {
    const char* text;
    int32_t expected[6];
  } cases[] = {
      {"(1,2,3),(4,5,6)", {1, 2, 3, 4, 5, 6}},
      {"(1,2,3)", {1, 2, 0, 0, 0, 0}}, // no "),(": the third number is not read
      {"(-1,0,-1),(1,1,1)", {-1, 0, -1, 1, 1, 1}},
      {"(1, 2,3),(4,x,6)", {1, 0, 3, 4, 0, 6}}, // a blank or a letter: malformed
      {"1,2,3", {0, 0, 0, 0, 0, 0}},
      {"(1,2,3),(4,5,6", {1, 2, 3, 4, 5, 0}},
      {"", {0, 0, 0, 0, 0, 0}},
      {"((((((", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Slots that are not parsed are expected to keep the zero they start with.
    int32_t v[6] = {};
    ParsePlacement(c.text, v);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], c.expected[i]) << c.text << " #" << i;
  }
}

// The level text form: both conversions lose nothing, and vorlin-level build and source.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "content/level_source.h"
#include "support/temp_dir.h"

namespace {

// The bytes become a string one for one, so carriage returns and high bytes reach the exact
// comparisons below unchanged.
std::string ReadText(const std::string& path) {
  std::vector<uint8_t> b = ReadBytes(path);
  return {b.begin(), b.end()};
}

// Runs the built tool through the shell with stderr merged into stdout, so `out` receives both the
// text a command prints and its error messages.
int RunLevel(const std::string& args, std::string* out = nullptr) {
  std::string command = std::string(VORLIN_BIN_DIR) + "/vorlin-level " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::array<char, 4096> buf;
  std::string text;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) text.append(buf.data(), n);
  // pclose gives a wait status, not an exit code; a process ended by a signal has no exit code and
  // is reported as -1.
  int status = pclose(p);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A level that uses every field, with values a plain writer would get wrong: quotes,
// line breaks and high bytes in strings, objects beyond one symbol, a NaN yaw, a negative
// zero, events with their run state.
LevelFile AwkwardLevel() {
  LevelFile f;
  // Quotes and a backslash inside the bank name make the writer escape them and the reader undo
  // it.
  f.Bank = "MY \"ODD\" BANK\\.BNK";
  f.SizeX = 3, f.SizeY = 2, f.SizeZ = 2;
  // Twelve cells fill the 3 x 2 x 2 grid; the large object numbers 5000 and 65535 and the pair 90,
  // 91 decide how wide the writer makes every symbol.
  f.Cells = {0, 1, 2, 5000, 65535, 90, 91, 0, 7, 7, 7, 1};
  f.Light = {128, 128, 0, 255, 128, 128, 128, 128, 128, 128, 128, 3};
  f.Stretch = {0, 50, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0};
  f.StartX = -1, f.StartY = 2, f.StartZ = 3, f.StartAngle = -8192;
  // Both ends of the 32-bit range, which must come back from decimal text with no loss.
  f.ExitX = 2147483647, f.ExitY = -2147483647 - 1, f.ExitZ = 0;
  f.Description = "Line one\nline two\t\x01\xff end";
  f.Author = "";
  f.Sky = 255;
  f.RandomSeed = 32767;
  // A NaN, a negative zero, a tiny value and one near the float maximum: the serialized bytes are
  // compared, so each must come back bit for bit.
  f.Sentries = {{256.5f, 768, 1280.125f, std::nanf("")}, {-0.0f, 1e-7f, 3.4e38f, 8192}};
  // The count is stored apart from the vector, so the text form must keep both.
  f.SentryCount = 2;
  f.ClipSpots[3] = {1, 0, 1, 64};
  f.ClipSpots[255] = {-1000, 0, 0, 7};
  f.Events[0] = {5, 1, 1, 0, 3, 123456, 1};
  // Slots 9 and 10 are both marked free, but slot 10 also has a nonzero field, which the text must
  // still carry.
  f.Events[9] = {0, FreeSlot, 0, 0, 0, 0, 0};
  f.Events[10] = {0, FreeSlot, 2, 0, 0, 0, 0};
  f.FogRed = 1, f.FogGreen = 2, f.FogBlue = 255;
  return f;
}

} // namespace

// The levels are compared as serialized bytes rather than field by field, since a NaN never equals
// itself; writing the parsed level again must also give the very same text.
TEST(LevelSource, LevelToTextToLevelKeepsEveryByte) {
  LevelFile f = AwkwardLevel();
  std::vector<uint8_t> bytes = SerializeLevelFile(f);
  std::string text = LevelSourceText(f);
  LevelFile back;
  std::string error;
  ASSERT_TRUE(ParseLevelSource(text, back, error)) << error << "\n" << text;
  EXPECT_EQ(SerializeLevelFile(back), bytes);
  EXPECT_EQ(LevelSourceText(back), text);
  EXPECT_NE(text.find("key ..1 1\n"), std::string::npos) << "objects above 90 widen every symbol";
}

// A count that matches no sentries and is even negative is still kept.
TEST(LevelSource, NegativeSentryCountSurvives) {
  LevelFile f = AwkwardLevel();
  f.Sentries.clear();
  f.SentryCount = -5;
  LevelFile back;
  std::string error;
  ASSERT_TRUE(ParseLevelSource(LevelSourceText(f), back, error)) << error;
  EXPECT_EQ(SerializeLevelFile(back), SerializeLevelFile(f));
}

// Two-character symbols; cell (x, y, z) sits at x + SizeX*(y + SizeY*z), so the rows of layer 0
// give cells {1, 0, 0, 1} and light at (1, 0, 1) lands at index 3; fields the text leaves out take
// their defaults.
TEST(LevelSource, HandWrittenLegendAndComments) {
  const std::string text = "# a hand-made level\n"
                           "size 2 1 2\n"
                           "start 0 0 0 angle 0\nexit 1 0 1\n"
                           "key ## 1   \nkey .. 0\n"
                           "layer 0\n##..\n..##\n"
                           "light 1 0 1 40\n";
  LevelFile f;
  std::string error;
  ASSERT_TRUE(ParseLevelSource(text, f, error)) << error;
  EXPECT_EQ(f.Cells, (std::vector<uint16_t>{1, 0, 0, 1}));
  EXPECT_EQ(f.Light[3], 40);
  EXPECT_EQ(f.SentryCount, 0);
  EXPECT_EQ(f.Bank, "STANDARD.BNK");
  EXPECT_EQ(f.ClipSpots[0].X, FreeSlot);
  EXPECT_EQ(f.Events[0].X, FreeSlot);
  // The text written back is the canonical one, and it builds the same level.
  LevelFile again;
  ASSERT_TRUE(ParseLevelSource(LevelSourceText(f), again, error)) << error;
  EXPECT_EQ(SerializeLevelFile(again), SerializeLevelFile(f));
}

TEST(LevelSource, ErrorsNameTheLine) {
  struct Case {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"size 2 1 1\nkey . 0\nlayer 0\n.\n", "line 4: a row holds SizeX symbols"},
      {"size 1 1 1\nkey . 0\nlayer 0\nx\n", "line 4: symbol without a key"},
      {"size 1 1 1\nkey . 0\nlayer 3\n.\n", "line 3: layer outside the grid"},
      {"size 1 1 1\nlight 1 0 0 5\n", "line 2: cell outside the grid"},
      {"size 0 1 1\n", "line 1: cannot read 'size 0 1 1'"},
      {"size 99999 99999 99999\n", "line 1: grid too large"},
      {"description \"open\n", "line 1: unterminated string"},
      {"bogus 1\n", "line 1: cannot read 'bogus 1'"},
      {"key . 0\n", "line 1: no size"},
      {"size 1 1 1\nlayer 0\n.\n", "line 2: layer before any key"},
      {"size 1 1 1\nkey . 0\nkey .. 1\n", "line 3: every symbol has the width of the first"},
  };
  // Each case starts from a fresh level, and the message must match exactly, its line number
  // counted from 1.
  for (const Case& c : cases) {
    LevelFile f;
    std::string error;
    EXPECT_FALSE(ParseLevelSource(c.Text, f, error)) << c.Text;
    EXPECT_EQ(error, c.Error) << c.Text;
  }
}

// Each shipped level must already be in the writer's form, so writing it back after parsing gives
// identical text; the count keeps a wrong or empty folder from passing with nothing checked.
TEST(LevelSource, TheShippedLevelsAreCanonical) {
  namespace fs = std::filesystem;
  int count = 0;
  for (const auto& entry :
       fs::directory_iterator(std::string(VORLIN_TESTS_DIR) + "/../assets/levels")) {
    if (entry.path().extension() != ".txt") continue;
    std::string text = ReadText(entry.path().string());
    LevelFile f;
    std::string error;
    ASSERT_TRUE(ParseLevelSource(text, f, error)) << entry.path() << ": " << error;
    EXPECT_EQ(LevelSourceText(f), text) << entry.path();
    ++count;
  }
  EXPECT_GE(count, 3);
}

// build writes the level and copies the script beside the source to a name beside the output;
// source prints the text, or writes it to a file when given a second path.
TEST(LevelTool, BuildAndSourceConvertBothWays) {
  TempDir dir;
  WriteBytes(dir / "src.txt", {});
  std::string text = LevelSourceText(AwkwardLevel());
  WriteBytes(dir / "src.txt", std::vector<uint8_t>(text.begin(), text.end()));
  const std::string script = "[Behaviour 0]\r\nName=Wait\r\n0=DELAY 10\r\n";
  WriteBytes(dir / "src.scp", std::vector<uint8_t>(script.begin(), script.end()));

  ASSERT_EQ(RunLevel("build " + (dir / "src.txt") + " " + (dir / "out.lev")), 0);
  EXPECT_EQ(ReadBytes(dir / "out.lev"), SerializeLevelFile(AwkwardLevel()));
  EXPECT_EQ(ReadText(dir / "out.scp"), script);

  std::string printed;
  ASSERT_EQ(RunLevel("source " + (dir / "out.lev"), &printed), 0);
  EXPECT_EQ(printed, text);
  ASSERT_EQ(RunLevel("source " + (dir / "out.lev") + " " + (dir / "again.txt")), 0);
  EXPECT_EQ(ReadText(dir / "again.txt"), text);
}

// A failed build exits with 1, names the file and line, and leaves no output level behind; a
// missing input also gives 1.
TEST(LevelTool, BuildReportsTheFaultyLine) {
  TempDir dir;
  const std::string text = "size 1 1 1\nkey . 0\nlayer 0\n?\n";
  WriteBytes(dir / "bad.txt", std::vector<uint8_t>(text.begin(), text.end()));
  std::string out;
  EXPECT_EQ(RunLevel("build " + (dir / "bad.txt") + " " + (dir / "bad.lev"), &out), 1);
  EXPECT_EQ(out, (dir / "bad.txt") + ": line 4: symbol without a key\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.lev"));
  EXPECT_EQ(RunLevel("source " + (dir / "missing.lev"), &out), 1);
}

// With an output name shorter than an extension, the script name is still formed inside the folder
// "sub" and never by cutting into the folder's own name.
TEST(LevelTool, WritesOnlyTheFilesItWasToldAndNeverOverItsInput) {
  TempDir dir;
  const std::string text = LevelSourceText(AwkwardLevel());
  WriteBytes(dir / "l1.txt", std::vector<uint8_t>(text.begin(), text.end()));
  WriteBytes(dir / "l1.scp", {'x'});
  std::filesystem::create_directory(dir / "sub");
  // A short output name: its script stays in its folder.
  ASSERT_EQ(RunLevel("build " + (dir / "l1.txt") + " " + (dir / "sub/ab")), 0);
  EXPECT_EQ(ReadText(dir / "sub/scp"), "x");
  EXPECT_FALSE(std::filesystem::exists(dir / "subscp"));

  // Writing over the input is refused with a word, and the input stays.
  const std::vector<uint8_t> level = ReadBytes(dir / "sub/ab");
  std::string out;
  // Output equal to input is refused with status 1 before anything is written.
  EXPECT_EQ(RunLevel("source " + (dir / "sub/ab") + " " + (dir / "sub/ab"), &out), 1);
  EXPECT_NE(out.find("would replace"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(dir / "sub/ab"), level);
  EXPECT_EQ(RunLevel("build " + (dir / "l1.txt") + " " + (dir / "l1.txt"), &out), 1);
  EXPECT_EQ(ReadText(dir / "l1.txt"), text);
  // A level named like a script would be replaced by the script copied beside it.
  EXPECT_EQ(RunLevel("build " + (dir / "l1.txt") + " " + (dir / "x.scp"), &out), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.scp"));
}

// The three sizes sit as little-endian 32-bit values at byte 256 onward; writing 1000 on each axis
// leaves the body sized for one cell.
TEST(LevelTool, AGridLargerThanALevelMayBeIsRefusedWithTheBound) {
  TempDir dir;
  LevelFile f;
  f.SizeX = f.SizeY = f.SizeZ = 1;
  f.Cells = {0};
  f.Light = {128};
  f.Stretch = {0};
  std::vector<uint8_t> bytes = SerializeLevelFile(f);
  for (int axis = 0; axis < 3; ++axis) // 1000 x 1000 x 1000 cells and a short body
    for (int i = 0; i < 4; ++i) bytes[256 + 4 * axis + i] = uint8_t(1000 >> (8 * i));
  WriteBytes(dir / "huge.lev", bytes);
  std::string out;
  EXPECT_EQ(RunLevel("info " + (dir / "huge.lev"), &out), 1);
  EXPECT_EQ(out, "The file " + (dir / "huge.lev") +
                     "is missing or invalid. Its grid of 1000 x 1000 x 1000 cells is larger "
                     "than a level may be (16777216 cells, 4096 on a side).\n");
}

/*
 * Checks the level file layer against byte images that MakeLevelBytes builds: ParseLevelFile reads
 * them, SerializeLevelFile and WriteLevel write them, ReadLevel loads them into the global Level
 * and Player, and ScriptFileName names their scripts. Damaged and unusual files are made by
 * cutting the images or patching 32-bit fields with PatchI32. Parse expects a file to be read and
 * returns it, while Refused reports whether it was turned down. The ReadLevel tests run in a
 * TestContentFolder with a HeadlessHost, so the bank loads and the messages shown can be checked.
 */
#include <memory>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "host/headless/headless_host.h"
#include "media/numbers.h"
#include "support/level_bytes.h"
#include "support/temp_dir.h"
#include "support/test_bank.h"

namespace {

// A failed parse is reported by EXPECT_TRUE, naming the path, and the default LevelFile is still
// returned.
LevelFile Parse(const std::string& path) {
  LevelFile f;
  EXPECT_TRUE(ParseLevelFile(path, f)) << path;
  return f;
}

bool Refused(const std::string& path) {
  LevelFile f;
  return !ParseLevelFile(path, f);
}

// Field offsets of the layout, for patching hand-made files.
constexpr int64_t SentryCountAt(int64_t n) {
  // With n the number of cells, as the calls use it: SentryCountAt(1) is 4909 and SentryCountAt(8)
  // is 4937.
  return 4905 + 4 * n;
}

void PatchI32(std::vector<uint8_t>& bytes, int64_t at, int32_t v) {
  // Writes v little-endian: -3 becomes FD FF FF FF, the byte the negative-count test checks.
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

} // namespace

// A 1x1x1 level with no sentries; the fog colour is the last field, so reading it proves the whole
// layout was walked.
TEST(LevelFile, OneCellLevelIs12088BytesWithFogLast) {
  auto bytes = MakeLevelBytes(1, 1, 1, {}, 0);
  ASSERT_EQ(bytes.size(), 12088u);
  EXPECT_EQ(LevelFileSize(1, 0), 12088);
  TempDir dir;
  WriteBytes(dir / "one.lev", bytes);
  LevelFile f = Parse(dir / "one.lev");
  EXPECT_EQ(f.FogRed, 10);
  EXPECT_EQ(f.FogGreen, 20);
  EXPECT_EQ(f.FogBlue, 30);
}

TEST(LevelFile, EveryFieldIsReadFromItsOffset) {
  TempDir dir;
  const std::vector<std::vector<float>> sentries = {{256, 768, 1280, 16384}, {-1.5f, 2.25f, 3, 0}};
  WriteBytes(dir / "l.lev", MakeLevelBytes(3, 2, 4, sentries, 2));
  LevelFile f = Parse(dir / "l.lev");
  EXPECT_EQ(f.Bank, "STANDARD.BNK");
  EXPECT_EQ(f.SizeX, 3);
  EXPECT_EQ(f.SizeY, 2);
  EXPECT_EQ(f.SizeZ, 4);
  EXPECT_EQ(f.StartX, 1);
  EXPECT_EQ(f.StartZ, 3);
  EXPECT_EQ(f.StartAngle, 8192);
  EXPECT_EQ(f.ExitX, 4);
  EXPECT_EQ(f.ExitZ, 6);
  ASSERT_EQ(f.Cells.size(), 24u);
  for (size_t i = 0; i < 24; ++i) {
    // MakeLevelBytes fills cell i with i % 7, light 128 + i % 3 and stretch i % 101.
    EXPECT_EQ(f.Cells[i], i % 7);
    EXPECT_EQ(f.Light[i], 128 + i % 3);
    EXPECT_EQ(f.Stretch[i], i % 101);
  }
  EXPECT_EQ(f.ClipSpots[4].X, 7);
  EXPECT_EQ(f.ClipSpots[4].Clip, 3);
  // Slots the image leaves unused read as FreeSlot.
  EXPECT_EQ(f.ClipSpots[5].X, FreeSlot);
  EXPECT_EQ(f.Description, "A \"quoted\" level");
  EXPECT_EQ(f.Author, "Somebody");
  EXPECT_EQ(f.Sky, 2);
  EXPECT_EQ(f.SentryCount, 2);
  EXPECT_EQ(f.RandomSeed, 4242);
  ASSERT_EQ(f.Sentries.size(), 2u);
  EXPECT_EQ(f.Sentries[0].Yaw, 16384);
  EXPECT_EQ(f.Sentries[1].X, -1.5f);
  EXPECT_EQ(f.Sentries[1].Y, 2.25f);
  EXPECT_EQ(f.Events[9].Behaviour, 5);
  EXPECT_EQ(f.Events[9].Z, 3);
  EXPECT_EQ(f.Events[9].StepTick, 1234);
  EXPECT_EQ(f.Events[9].MoveState, 2);
  EXPECT_EQ(f.Events[10].X, FreeSlot);
  EXPECT_EQ(f.FogBlue, 30);
}

TEST(LevelFile, NoSentriesMeansEventsFollowTheSeed) {
  TempDir dir;
  auto bytes = MakeLevelBytes(2, 1, 1, {}, 0);
  ASSERT_EQ(int64_t(bytes.size()), LevelFileSize(2, 0));
  // Event 0's X sits 4 bytes after the seed.
  const int64_t event0X = 4913 + 4 * 2 + 4;
  PatchI32(bytes, event0X, 77);
  WriteBytes(dir / "l.lev", bytes);
  EXPECT_EQ(Parse(dir / "l.lev").Events[0].X, 77);
}

TEST(LevelFile, ANegativeSentryCountIsKeptAndStoresNoSentries) {
  TempDir dir;
  auto bytes = MakeLevelBytes(1, 1, 1, {}, -3);
  WriteBytes(dir / "l.lev", bytes);
  LevelFile f = Parse(dir / "l.lev");
  // A negative count is kept as read, but no sentries are read for it.
  EXPECT_EQ(f.SentryCount, -3);
  EXPECT_TRUE(f.Sentries.empty());
  EXPECT_EQ(f.FogRed, 10);
  // Written back it keeps its count and still stores no sentries.
  auto written = SerializeLevelFile(f);
  EXPECT_EQ(written.size(), bytes.size());
  // The low byte of -3 (0xFD) is at SentryCountAt(1) = 4909.
  EXPECT_EQ(written[SentryCountAt(1)], 0xFD);
}

TEST(LevelFile, DamagedFilesAreRefusedWithoutReadingPastTheEnd) {
  TempDir dir;
  // A valid 2x2x2 level with one sentry, from which each damaged case below is made.
  const auto good = MakeLevelBytes(2, 2, 2, {{1, 2, 3, 4}}, 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 100)});
  cases.push_back({"grid cut", std::vector<uint8_t>(good.begin(), good.begin() + 300)});
  // The file ends at 4937 + 10 = 4947 bytes, inside the sentry data.
  cases.push_back(
      {"sentry cut", std::vector<uint8_t>(good.begin(), good.begin() + SentryCountAt(8) + 10)});
  cases.push_back({"fog cut", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  auto patched = [&](int64_t at, int32_t v) {
    auto b = good;
    PatchI32(b, at, v);
    return b;
  };
  // Offsets 256, 260 and 264 hold the X, Y and Z sizes, as the cases below use them.
  cases.push_back({"size x 0", patched(256, 0)});
  cases.push_back({"size y negative", patched(260, -2)});
  cases.push_back({"size z negative", patched(264, INT32_MIN)});
  // A size of INT32_MAX times the other two sizes does not fit in 32 bits.
  cases.push_back({"sizes overflow", patched(256, INT32_MAX)});
  cases.push_back({"grid larger than the file", patched(264, 1000)});
  // A count of 256 is refused even though such a count is read from a file long enough for the
  // other cases.
  cases.push_back({"256 sentries", patched(SentryCountAt(8), 256)});
  cases.push_back({"huge sentry count", patched(SentryCountAt(8), INT32_MAX)});
  // 200 sentries need more bytes than this small file holds.
  cases.push_back({"more sentries than bytes", patched(SentryCountAt(8), 200)});
  for (const Case& c : cases) {
    WriteBytes(dir / "bad.lev", c.bytes);
    EXPECT_TRUE(Refused(dir / "bad.lev")) << c.what;
  }
  // A file that does not exist and a path that is a folder are refused too.
  EXPECT_TRUE(Refused(dir / "missing.lev"));
  EXPECT_TRUE(Refused(dir.Path.string()));
}

TEST(LevelFile, BytesPastTheLayoutAreIgnored) {
  TempDir dir;
  auto bytes = MakeLevelBytes(2, 1, 1, {}, 0);
  // 5000 extra bytes after the fog are not read.
  bytes.resize(bytes.size() + 5000, 0x55);
  WriteBytes(dir / "l.lev", bytes);
  EXPECT_EQ(Parse(dir / "l.lev").FogBlue, 30);
}

TEST(LevelFile, WriterStoresTheEditorBankNameAndRoundTrips) {
  HeadlessHost host;
  TestContentFolder content;
  const TempDir& dir = content.Dir;
  WriteBytes(dir / "in.lev", MakeLevelBytes(3, 2, 2, {{1, 2, 3, 4}, {5, 6, 7, 8}}, 2));
  ASSERT_TRUE(ReadLevel(dir / "in.lev", "High", content.G));
  ASSERT_TRUE(WriteLevel(dir / "out.lev", Level));

  auto in = ReadBytes(dir / "in.lev");
  auto out = ReadBytes(dir / "out.lev");
  ASSERT_EQ(out.size(), in.size());
  // The bank name field is "STANDARD.BNK" with zeros after it; the pad bytes of the
  // events are zero; everything else is as read.
  EXPECT_EQ(out[0], 12);
  // A length byte of 12 comes first, then the name, then zeros.
  EXPECT_EQ(std::string(out.begin() + 1, out.begin() + 13), "STANDARD.BNK");
  EXPECT_EQ(out[13], 0);
  LevelFile a = Parse(dir / "in.lev"), b = Parse(dir / "out.lev");
  // Both files must parse to the same fields, so they serialize to the same bytes.
  EXPECT_EQ(SerializeLevelFile(a), SerializeLevelFile(b));
}

TEST(LevelFile, SavingOverALongerFileReadsBackTheSavedLevel) {
  HeadlessHost host;
  TestContentFolder content;
  const TempDir& dir = content.Dir;
  WriteBytes(dir / "big.lev", MakeLevelBytes(10, 10, 10, {}, 0));
  WriteBytes(dir / "small.lev", MakeLevelBytes(1, 2, 1, {}, 0));
  ASSERT_TRUE(ReadLevel(dir / "small.lev", "High", content.G));
  ASSERT_TRUE(WriteLevel(dir / "big.lev", Level));
  // The write leaves the file at the small level's size, with no tail of the bigger file left
  // over.
  EXPECT_EQ(int64_t(ReadBytes(dir / "big.lev").size()), LevelFileSize(2, 0));
  LevelFile f = Parse(dir / "big.lev");
  EXPECT_EQ(f.SizeY, 2);
  EXPECT_EQ(f.Cells, (std::vector<uint16_t>{0, 1}));
}

TEST(LevelFile, WriteFailureIsReported) {
  HeadlessHost host;
  TestContentFolder content;
  const TempDir& dir = content.Dir;
  WriteBytes(dir / "l.lev", MakeLevelBytes(1, 1, 1, {}, 0));
  ASSERT_TRUE(ReadLevel(dir / "l.lev", "High", content.G));
  // The folder does not exist, so the write fails and returns false.
  EXPECT_FALSE(WriteLevel(dir / "missing/folder/l.lev", Level));
}

TEST(ReadLevel, ARefusedFileLeavesTheLevelAsItWasAndSaysSo) {
  HeadlessHost host;
  TestContentFolder content;
  const TempDir& dir = content.Dir;
  WriteBytes(dir / "good.lev", MakeLevelBytes(2, 2, 2, {}, 0));
  ASSERT_TRUE(ReadLevel(dir / "good.lev", "High", content.G));
  Level.MoverLast = 5;
  auto bad = MakeLevelBytes(4, 4, 4, {}, 0);
  // The last two bytes, part of the fog, are cut off.
  bad.erase(bad.end() - 2, bad.end());
  WriteBytes(dir / "bad.lev", bad);

  EXPECT_FALSE(ReadLevel(dir / "bad.lev", "High", content.G));
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0], "The file " + (dir / "bad.lev") + "is missing or invalid.");
  // The refused read changed nothing: the size, the cells and the movers are still those of
  // good.lev.
  EXPECT_EQ(Level.SizeX, 2);
  EXPECT_EQ(Level.Cells.size(), 8u);
  EXPECT_EQ(Level.MoverLast, 5);
}

TEST(ReadLevel, ResetsTheListsAndRecountsIngots) {
  HeadlessHost host;
  TestContentFolder content;
  const TempDir& dir = content.Dir;
  WriteBytes(dir / "l.lev", MakeLevelBytes(3, 3, 3, {{256, 256, 256, 100}}, 1));
  Level.Blocs[3].Lingot = true;
  Level.Blocs[3].LingotCount = 1000;
  Level.HoleLast = 4;
  Level.MoverLast = 4;
  Level.Anims[7].Active = true;
  Level.TimerOn = true;
  Level.TimerLeft = 500;
  Level.TimerSecond = 3;
  ASSERT_TRUE(ReadLevel(dir / "l.lev", "High", content.G));
  // Cells hold i % 7, and of the 27 cells, 3, 10, 17 and 24 hold bloc 3, giving 4; the 1000 set
  // above is replaced.
  EXPECT_EQ(Level.Blocs[3].LingotCount, 4); // cells 3, 10, 17, 24 of 27
  EXPECT_EQ(Level.HoleLast, -1);
  EXPECT_EQ(Level.MoverLast, -1);
  EXPECT_FALSE(Level.Anims[7].Active);
  EXPECT_FALSE(Level.TimerOn);
  EXPECT_EQ(Level.TimerLeft, 0);
  EXPECT_EQ(Level.TimerSecond, 0);
  EXPECT_EQ(Level.Sentries[1].X, 256);
  EXPECT_EQ(Level.Sentries[1].Yaw, 100);
  EXPECT_EQ(Level.Sentries[1].TargetYaw, 100); // set up from the file
  EXPECT_EQ(Level.Sentries[1].Width, 130);
  EXPECT_EQ(RandomState(), 4242u); // reseeded with the level's seed
  // Level is global, so the changed bloc is reset before the tests that follow.
  Level.Blocs[3] = BlocStuff{};
}

// A level read after another has been played starts as it does in a new process: the
// sentries' last move and the objects' animations are not carried over from the level
// before, even when both use the same bank.
TEST(ReadLevel, StartsFromTheSameStateAfterAnotherLevel) {
  HeadlessHost host;
  TestContentFolder content;
  const TempDir& dir = content.Dir;
  WriteBytes(dir / "l.lev", MakeLevelBytes(3, 3, 3, {{256, 256, 256, 100}}, 1));
  ASSERT_TRUE(ReadLevel(dir / "l.lev", "High", content.G));
  // State a played level would leave behind, which the second read must reset.
  for (BlocStuff& b : Level.Blocs) b.Frame = b.PrevFrame = 0.5f, b.LoopDue = false;
  Level.Sentries[1].Spread = 700;
  Level.Sentries[1].Stuck = true;
  ASSERT_TRUE(ReadLevel(dir / "l.lev", "High", content.G));
  for (const BlocStuff& b : Level.Blocs) {
    EXPECT_EQ(b.Frame, 0);
    EXPECT_EQ(b.PrevFrame, 0);
    EXPECT_TRUE(b.LoopDue);
  }
  EXPECT_EQ(Level.Sentries[1].Spread, 0);
  EXPECT_FALSE(Level.Sentries[1].Stuck);
}

TEST(LevelFile, ScriptNameReplacesTheLastThreeCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"LEVEL/castle.lev", "LEVEL/castle.scp"},
      {"LEVEL/CASTLE.LEV", "LEVEL/CASTLE.scp"},
      {"a.levx", "a.lscp"}, // extension of four characters
      {"a.le", "ascp"},     // of two
      {"ab", "scp"},
      // Never outside the level's folder.
      {"sub/ab", "sub/scp"},
      {"LEVEL\\x", "LEVEL\\scp"},
      {"sub/", "sub/scp"},
  };
  // Each level name is expected to give the script name beside it; the paths show only the last
  // three characters being replaced.
  for (const auto& [level, script] : cases) EXPECT_EQ(ScriptFileName(level), script) << level;
}

TEST(ReadLevel, PutsTheHeroAtTheStartAndLoadsTheBank) {
  HeadlessHost host;
  TestContentFolder content("[Object 1]\nCube=TRUE\nName=Stone\n");
  const TempDir& dir = content.Dir;
  WriteBytes(dir / "l.lev", MakeLevelBytes(3, 3, 4, {}, 0)); // start (1, 2, 3), angle 8192
  Player.Lives = 2;
  Player.FallSpeed = -300;
  Player.Dying = true;
  ASSERT_TRUE(ReadLevel(dir / "l.lev", "High", content.G));
  EXPECT_EQ(Player.X, 768.0f);
  EXPECT_EQ(Player.Y, 1024.0f + 230 - 256);
  EXPECT_EQ(Player.Z, 1792.0f);
  EXPECT_EQ(Player.Yaw, 8192.0f);
  EXPECT_EQ(Player.CameraY, Player.Y);
  EXPECT_EQ(Player.FallSpeed, 0.0f);
  EXPECT_FALSE(Player.Dying);
  EXPECT_EQ(Player.Lives, 2); // kept
  EXPECT_EQ(Player.LightLevel, 8704.0f);
  EXPECT_EQ(Level.Blocs[1].Name, "Stone");
  EXPECT_FALSE(Level.Blocs[1].Empty);
  EXPECT_NE(Player.StandMesh, nullptr);
}

TEST(ReadLevel, ALevelWhoseBankIsMissingIsRefused) {
  HeadlessHost host;
  TestContentFolder content;
  const TempDir& dir = content.Dir;
  WriteBytes(dir / "good.lev", MakeLevelBytes(2, 2, 2, {}, 0));
  ASSERT_TRUE(ReadLevel(dir / "good.lev", "High", content.G));
  auto bytes = MakeLevelBytes(5, 1, 1, {}, 0);
  const std::string other = "OTHER.BNK";
  // The first byte is the name's length, and the name follows it.
  bytes[0] = uint8_t(other.size());
  std::copy(other.begin(), other.end(), bytes.begin() + 1);
  WriteBytes(dir / "other.lev", bytes);
  EXPECT_FALSE(ReadLevel(dir / "other.lev", "High", content.G));
  EXPECT_EQ(host.Messages.back(),
            LevelFileMessage(dir / "other.lev", "Its bank OTHER.BNK cannot be found."));
  // The refused level leaves the 2x2x2 level read first in place.
  EXPECT_EQ(Level.SizeX, 2);
}

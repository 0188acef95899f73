#include <filesystem>

#include <gtest/gtest.h>

#include "media/content_path.h"
#include "media/files.h"
#include "support/temp_dir.h"

TEST(Files, OpenOrCreateMakesAnEmptyFileThenReadsAndWritesAtOffsets) {
  TempDir dir;
  int64_t size = -1;
  FileHandle f = OpenOrCreate(dir / "a.bin", size);
  ASSERT_NE(f, NoFile);
  EXPECT_EQ(size, 0);
  const char text[] = "vorlin";
  EXPECT_EQ(WriteAt(f, 10, text, 6), 6);
  char back[6] = {};
  EXPECT_EQ(ReadAt(f, 10, back, 6), 6);
  EXPECT_EQ(std::string(back, 6), "vorlin");
  char gap[10];
  EXPECT_EQ(ReadAt(f, 0, gap, 10), 10);
  EXPECT_EQ(gap[3], 0);
  // Past the end only what is there comes back.
  EXPECT_EQ(ReadAt(f, 14, back, 6), 2);
  CloseFile(f);

  f = OpenOrCreate(dir / "a.bin", size);
  EXPECT_EQ(size, 16);
  CloseFile(f);
}

TEST(Files, CanReadOnlyRegularReadableFiles) {
  TempDir dir;
  WriteBytes(dir / "x", {1, 2, 3});
  EXPECT_TRUE(CanRead(dir / "x"));
  EXPECT_FALSE(CanRead(""));
  EXPECT_FALSE(CanRead(dir / "missing"));
  EXPECT_FALSE(CanRead(dir.Path.string())); // a folder is no file
}

TEST(Files, AtomicWriteReplacesALongerFileWhole) {
  TempDir dir;
  WriteBytes(dir / "level.lev", std::vector<uint8_t>(1000, 7));
  const uint8_t data[] = {1, 2, 3};
  ASSERT_TRUE(WriteFileAtomic(dir / "level.lev", data, 3));
  EXPECT_EQ(ReadBytes(dir / "level.lev"), (std::vector<uint8_t>{1, 2, 3}));
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1);
}

TEST(Files, AtomicWriteReportsFailureAndKeepsTheTarget) {
  TempDir dir;
  const uint8_t data[] = {1};
  EXPECT_FALSE(WriteFileAtomic(dir / "no/such/folder/x.lev", data, 1));
  std::filesystem::create_directory(dir / "sub");
  EXPECT_FALSE(WriteFileAtomic(dir / "sub", data, 1)); // a folder cannot be replaced
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

TEST(ContentPath, MatchesComponentsWithoutRegardToCase) {
  TempDir dir;
  std::filesystem::create_directories(dir / "3DO/Game");
  WriteBytes(dir / "3DO/Game/Transi1.3do", {0});
  WriteBytes(dir / "LEVEL.lev", {0});
  SetContentRoot(dir.Path.string());

  EXPECT_EQ(ContentPath("3do\\game\\TRANSI1.3DO"), dir / "3DO/Game/Transi1.3do");
  EXPECT_EQ(ContentPath("3do/Game//Transi1.3do"), dir / "3DO/Game/Transi1.3do");
  EXPECT_TRUE(CanRead(ContentPath("3Do\\GAME\\transi1.3do")));
  // A missing name keeps its spelling, so a file can be created under it.
  EXPECT_EQ(ContentPath("3do\\game\\New.pot"), dir / "3DO/Game/New.pot");
  EXPECT_EQ(MatchFileNoCase(dir / "level.LEV"), dir / "LEVEL.lev");
  SetContentRoot(".");
}

TEST(ContentPath, NamesThatLeaveTheRootAreMissing) {
  TempDir dir;
  WriteBytes(dir / "secret", {0});
  std::filesystem::create_directories(dir / "root");
  SetContentRoot((dir / "root"));
  for (const char* name : {"../secret", "..\\secret", "a\\..\\..\\secret", "/etc/passwd",
                           "\\etc\\passwd", "C:\\x.lev", ""}) {
    EXPECT_EQ(ContentPath(name), "") << name;
    EXPECT_FALSE(CanRead(ContentPath(name))) << name;
  }
  SetContentRoot(".");
}

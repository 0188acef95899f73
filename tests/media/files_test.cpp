/*
 * Tests file helpers and content path lookup on a POSIX system: offset reads and writes,
 * readability checks, atomic whole-file replacement, case-insensitive path resolution kept inside
 * a root, and refusal of named pipes and oversized files. Failures that need a file-size limit or
 * a dropped root run inside RunInChild. Its lambda returns 1 on success, so the expected result is
 * 0. ReadOnlyFolder makes a folder read-only on request and restores write permission when
 * destroyed.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "media/content_path.h"
#include "media/files.h"
#include "support/child.h"
#include "support/temp_dir.h"

TEST(Files, OpenOrCreateMakesAnEmptyFileThenReadsAndWritesAtOffsets) {
  TempDir dir;
  int64_t size = -1;
  FileHandle f = OpenOrCreate(dir / "a.bin", size);
  ASSERT_NE(f, NoFile);
  EXPECT_EQ(size, 0);
  const char text[] = "vorlin";
  // Writing at offset 10 of an empty file leaves bytes 0 to 9 as a gap that reads back as zeros,
  // and makes the file 16 bytes long, as the reopen confirms.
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
  // The target is a directory: the write fails and the directory remains.
  EXPECT_FALSE(WriteFileAtomic(dir / "sub", data, 1)); // a folder cannot be replaced
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

TEST(ContentPath, MatchesComponentsWithoutRegardToCase) {
  TempDir dir;
  std::filesystem::create_directories(dir / "3DO/Game");
  WriteBytes(dir / "3DO/Game/Transi1.3do", {0});
  WriteBytes(dir / "LEVEL.lev", {0});
  SetContentRoot(dir.Path.string());

  // Backslashes, doubled slashes and any case all resolve to the spelling on disk.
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
  // Parent steps, absolute POSIX and drive paths and the empty name all resolve to "", which
  // CanRead rejects.
  for (const char* name : {"../secret", "..\\secret", "a\\..\\..\\secret", "/etc/passwd",
                           "\\etc\\passwd", "C:\\x.lev", ""}) {
    EXPECT_EQ(ContentPath(name), "") << name;
    EXPECT_FALSE(CanRead(ContentPath(name))) << name;
  }
  SetContentRoot(".");
}

namespace {

// A folder others may enter, holding a folder only its owner may change.
struct ReadOnlyFolder {
  TempDir Dir;
  std::string Path = Dir / "ro";
  ReadOnlyFolder() {
    // The outer folder is 0755 so others may enter it. Close drops the inner folder to 0555, and
    // the destructor restores 0755 so the folder can be removed.
    std::filesystem::permissions(Dir.Path, std::filesystem::perms(0755));
    std::filesystem::create_directory(Path);
  }
  void Close() const { std::filesystem::permissions(Path, std::filesystem::perms(0555)); }
  ~ReadOnlyFolder() { std::filesystem::permissions(Path, std::filesystem::perms(0755)); }
};

} // namespace

TEST(Files, NamedPipesAreRefusedWithoutWaitingForAWriter) {
  TempDir dir;
  const std::string pipe = dir / "level.lev";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // SIGALRM after 20 s ends the process if an open blocks on the pipe; alarm(0) cancels it.
  alarm(20); // a reader that waits for a writer ends the test here
  int64_t size = 0;
  EXPECT_EQ(OpenForRead(pipe, size), NoFile);
  EXPECT_EQ(OpenOrCreate(pipe, size), NoFile);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadWholeFile(pipe, bytes));
  EXPECT_FALSE(CanRead(pipe));
  alarm(0);
}

TEST(Files, WholeFilesBeyondTheLimitAreRefused) {
  TempDir dir;
  WriteBytes(dir / "big", std::vector<uint8_t>(1000, 1));
  std::vector<uint8_t> bytes;
  // The limit is inclusive: 1000 bytes fail at 999 and pass at 1000.
  EXPECT_FALSE(ReadWholeFile(dir / "big", bytes, 999));
  EXPECT_TRUE(ReadWholeFile(dir / "big", bytes, 1000));
  EXPECT_EQ(bytes.size(), 1000u);
}

TEST(Files, AtomicWriteUpdatesTheTargetOfALinkAndKeepsTheLink) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  WriteTextFile(dir / "real/vorlin.ini", "old");
  // The relative link target resolves inside dir. Writing through the link must replace the file
  // in real and leave no temporary file there.
  std::filesystem::create_symlink("real/vorlin.ini", dir / "vorlin.ini");
  ASSERT_TRUE(WriteFileAtomic(dir / "vorlin.ini", "new", 3));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "vorlin.ini"));
  EXPECT_EQ(ReadBytes(dir / "real/vorlin.ini"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 1);
}

TEST(Files, AtomicWriteTakesOverTheTemporaryFileOfAKilledWriter) {
  TempDir dir;
  WriteTextFile(dir / "x.lev", "old");
  WriteTextFile(dir / "x.lev.tmp", "half of something");
  // A dangling link at y.lev.tmp: the write of y.lev must not create "elsewhere" through it, and
  // the two leftover temporary files must be gone, leaving only x.lev and y.lev.
  std::filesystem::create_symlink(dir / "elsewhere", dir / "y.lev.tmp"); // not followed
  ASSERT_TRUE(WriteFileAtomic(dir / "x.lev", "new", 3));
  ASSERT_TRUE(WriteFileAtomic(dir / "y.lev", "why", 3));
  EXPECT_EQ(ReadBytes(dir / "x.lev"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 2);
}

TEST(Files, AFullDiskOrAReadOnlyFolderIsReportedAndKeepsTheOldFile) {
  ReadOnlyFolder folder;
  const std::string target = folder.Path + "/vorlin.ini";
  WriteTextFile(target, "old settings");
  const std::vector<uint8_t> big(4096, 'x');
  // Full: the new file cannot be written beyond 100 bytes.
  EXPECT_EQ(RunInChild([&] {
              LimitFileSize(100);
              return WriteFileAtomic(target, big.data(), 4096) ? 1 : 0;
            }),
            0);
  EXPECT_EQ(ReadBytes(target),
            (std::vector<uint8_t>{'o', 'l', 'd', ' ', 's', 'e', 't', 't', 'i', 'n', 'g', 's'}));
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
  // Read-only: nothing can be created beside the file.
  folder.Close();
  EXPECT_EQ(RunInChild([&] {
              // Root ignores folder permissions, so the child drops it before writing into the
              // 0555 folder.
              DropRoot();
              return WriteFileAtomic(target, big.data(), 4096) ? 1 : 0;
            }),
            0);
  EXPECT_EQ(ReadBytes(target).size(), 12u);
}

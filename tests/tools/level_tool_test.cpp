/*
 * Checks the info command of vorlin-level, which prints a one-line JSON summary of a level built
 * by MakeLevelBytes, together with its exit codes for damaged, missing and unknown input and the
 * JSON string and number writers. RunLevelTool runs the tool once and returns its status with what
 * it printed.
 */
#include <array>
#include <cstdio>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/level_bytes.h"
#include "support/temp_dir.h"
#include "tools/level/json.h"

namespace {

struct ToolRun {
  int Status;
  std::string Out;
};

// Runs vorlin-level with the arguments; stdout and stderr together when merge is set.
ToolRun RunLevelTool(const std::string& args, bool merge = false) {
  // Without merge, stderr is thrown away so that Out holds the JSON alone.
  std::string command =
      std::string(VORLIN_BIN_DIR) + "/vorlin-level " + args + (merge ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

} // namespace

TEST(LevelTool, InfoDescribesAHandMadeLevel) {
  TempDir dir;
  WriteBytes(dir / "l.lev", MakeLevelBytes(3, 1, 2, {{256, 768, 1280, 8192}}, 1));
  ToolRun r = RunLevelTool("info " + (dir / "l.lev"));
  ASSERT_EQ(r.Status, 0);
  // The JSON is compact and keyed in a fixed order; "objects" maps each object number to its count
  // of cells.
  EXPECT_EQ(r.Out, "{\"bank\":\"STANDARD.BNK\",\"size\":[3,1,2],\"start\":[1,2,3,8192],"
                   "\"exit\":[4,5,6],\"description\":\"A \\\"quoted\\\" level\","
                   "\"author\":\"Somebody\",\"sky\":2,\"sentry_count\":1,\"random_seed\":4242,"
                   "\"sentries\":[[256,768,1280,8192]],\"fog\":[10,20,30],"
                   "\"clip_spots\":[[4,7,8,9,3]],\"events\":[[9,5,1,2,3,4,1234,2]],"
                   "\"objects\":{\"0\":1,\"1\":1,\"2\":1,\"3\":1,\"4\":1,\"5\":1},"
                   "\"light_sum\":774,\"stretch_sum\":15}\n");
}

TEST(LevelTool, InfoRefusesADamagedFileWithTheReadersMessage) {
  TempDir dir;
  auto bytes = MakeLevelBytes(3, 1, 2, {}, 0);
  // Cut to 500 bytes, the file no longer holds its declared grid.
  bytes.resize(500);
  WriteBytes(dir / "bad.lev", bytes);
  ToolRun r = RunLevelTool("info " + (dir / "bad.lev"), true);
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "The file " + (dir / "bad.lev") + "is missing or invalid.\n");
  EXPECT_EQ(RunLevelTool("info " + (dir / "none.lev")).Status, 1);
  // An unknown command gives 2, apart from the 1 for a bad file.
  EXPECT_EQ(RunLevelTool("frobnicate").Status, 2);
}

TEST(Json, StringsAndNumbers) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  // Input bytes are taken as Latin-1, so 0xE9 becomes its two-byte UTF-8 form.
  EXPECT_EQ(JsonString("\xE9"), "\"\xC3\xA9\""); // Latin-1 e-acute as UTF-8
  EXPECT_EQ(JsonNumber(256.0f), "256");
  EXPECT_EQ(JsonNumber(0.1f), "0.1");
  EXPECT_EQ(JsonNumber(-1.5f), "-1.5");
  // JSON has no infinity, so it is written as null.
  EXPECT_EQ(JsonNumber(1.0f / 0.0f), "null");
}

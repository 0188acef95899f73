// vorlin-render as a program: its help, a scene rendered from a content folder, its errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "tests/engine/test_content.h"
#include "tools/render/indexed_png.h"

namespace {

// One run of the tool: its exit status and everything it printed.
struct ToolRun {
  int Status;
  std::string Output; // stdout and stderr
};

// Runs the built vorlin-render through the shell with both streams sent to log.txt in dir, then
// reads that log back. The status is the tool's exit code when it exited normally, and -1 when it
// did not, for example when a signal stopped it.
ToolRun Render(const std::string& arguments, const TempDir& dir) {
  const std::string log = dir / "log.txt";
  const std::string command =
      std::string(VORLIN_BIN_DIR) + "/vorlin-render " + arguments + " > " + log + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log);
  std::ostringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

} // namespace

TEST(RenderTool, HelpDocumentsTheSceneFormat) {
  TempDir dir;
  const ToolRun run = Render("--help", dir);
  EXPECT_EQ(run.Status, 0);
  for (const char* word :
       {"start W H", "draw-picture SLOT keyed|plain", "stereo R1 G1 B1", "--data"})
    EXPECT_NE(run.Output.find(word), std::string::npos) << word;
  // With no arguments the tool exits with 2, which tells a usage error apart from the 1 of a scene
  // that fails.
  EXPECT_EQ(Render("", dir).Status, 2);
}

TEST(RenderTool, WritesTheShownFrameAsAnIndexedPng) {
  TempDir dir, content;
  WriteTestContent(content.Path.string());
  // The scene clears to colour 3 and puts the flat mesh 300 units ahead of a camera at the origin,
  // so the centre is covered and the corners are not.
  std::ofstream(dir / "ok.scene") << "# a flat square\nstart 64 48\ntextures test.lst\npalette\n"
                                     "fog 0 0 0\nclear 3\ncamera 0 0 0 0 0 0\n"
                                     "mesh flat.3do 0 0 300 0 0 0 255 0\nrender\nshow\n";
  const ToolRun run = Render(
      dir / "ok.scene" + " --out " + dir / "ok.png" + " --data " + content.Path.string(), dir);
  ASSERT_EQ(run.Status, 0) << run.Output;
  IndexedImage image;
  ASSERT_TRUE(ReadIndexedPng(dir / "ok.png", image));
  EXPECT_EQ(image.Width, 64);
  EXPECT_EQ(image.Height, 48);
  EXPECT_EQ(image.Palette, TestMainPalette());
  EXPECT_EQ(image.Pixels[0], 3);
  // Pixel (32, 24) is the centre of the 64 x 48 frame, under the mesh.
  EXPECT_NE(image.Pixels[24 * 64 + 32], 3);
}

TEST(RenderTool, ReportsTheFailingLine) {
  TempDir dir;
  // Each case writes bad.scene and points --data at the otherwise empty dir. It expects exit
  // status 1 and the given text in the output.
  const auto fails = [&](const std::string& scene, const std::string& message) {
    std::ofstream(dir / "bad.scene") << scene;
    const ToolRun run = Render(
        dir / "bad.scene" + " --out " + dir / "bad.png" + " --data " + dir.Path.string(), dir);
    EXPECT_EQ(run.Status, 1) << scene;
    EXPECT_NE(run.Output.find(message), std::string::npos) << run.Output;
  };
  fails("start 8 8\nwobble 1\n", "line 2: unknown command");
  fails("camera 0 0 0 0 0 0\n", "line 1: the engine is not started");
  fails("start 8 8\n\ntextures NONE.LST\n", "line 3: G3D: The PCX file NONE.LST is missing");
  fails("start 8 8\ntext 0 0 0 \"open\n", "line 2: unterminated quote");
  // A scene that never shows a frame fails as a whole, with no line number.
  fails("start 8 8\nclear 0\n", "never shows a frame");
}

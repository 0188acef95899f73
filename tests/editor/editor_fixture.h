// The editor headless on the default content: a fixture shared by the editor's tests.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include "editor/editor.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "support/temp_dir.h"

// SetUp resets the editor, routes focus and status through the fixture's Focused and Status, and
// draws into two headless surfaces at 640 x 445. Run advances the host clock before each
// EditorFrame.
class EditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Keeps whatever the editor writes to its data folder inside the temporary folder.
    setenv("XDG_DATA_HOME", (Dir / "share").c_str(), 1);
    SetContentRoot(VORLIN_DATA_DIR);
    ResetEditorState();
    FormOps = EditorFormOps{};
    FormOps.EditorFocused = [this] { return Focused; };
    FormOps.ShowStatus = [this](const EditorStatus& s) { Status = s; };
    MainSurface = &Main;
    PreviewSurface = &Preview;
    // No real window: drawing goes only to the headless surfaces.
    EditorWindow = nullptr;
    ActivateEditor();
    ResizeEditor(640, 445);
  }
  void TearDown() override { SetContentRoot("."); }

  // Frames of ms milliseconds with a key held throughout.
  void Hold(int key, int frames, int32_t ms = 16) {
    Host.HoldKey(key, true);
    Run(frames, ms);
    Host.HoldKey(key, false);
  }
  void Run(int frames, int32_t ms = 16) {
    for (int i = 0; i < frames; ++i) {
      Host.Advance(ms);
      EditorFrame();
    }
  }
  // Two hundred frames of 30 ms each, six seconds in all, which the tests rely on for the cursor
  // to catch its target.
  void Settle() { Run(200, 30); }
  int32_t TargetCellAxis(int axis) {
    int32_t c[3];
    TargetCell(c);
    return c[axis];
  }

  TempDir Dir;
  HeadlessHost Host;
  HeadlessSurface Main, Preview;
  bool Focused = true;
  EditorStatus Status;
};

// Level files of any content opened in the editor: refused with a message and nothing
// changed, or opened, drawn, checked, edited, undone and saved; what is saved reads back
// as the cells shown.
#include <cstdint>
#include <string>

#include "content/level_file.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "fuzz/fuzz_folder.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "support/test_bank.h"
#include "world/level.h"

namespace {

void StartEditor() {
  TempDir folder; // the test bank, with the editor's markers
  WriteTestBank(folder, "");
  for (const char* marker : {"select", "start", "clip", "event", "eventA", "eventP", "eventa"})
    WriteBoxMesh(folder / (std::string("3do/editor/") + marker + ".3do"), -8, -8, -8, 8, 8, 8);
  std::filesystem::create_directories(folder / "LEVEL");
  std::filesystem::copy(folder.Path, FuzzFolder(), std::filesystem::copy_options::recursive);
  SetContentRoot(FuzzFolder());
  static HeadlessSurface main, preview;
  ResetEditorState();
  FormOps = EditorFormOps{};
  MainSurface = &main;
  PreviewSurface = &preview;
  EditorWindow = nullptr;
  ActivateEditor();
  ResizeEditor(640, 445);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost host;
  static const bool started = (StartEditor(), true);
  (void)started;
  host.Messages.clear();
  const std::string path = FuzzFile("LEVEL/FUZZ.lev", data, size);
  try {
    const std::vector<uint16_t> before = Level.Cells;
    if (!OpenLevelFile(path)) {
      if (host.Messages.empty() || Level.Cells != before) __builtin_trap();
      return 0;
    }
    host.Advance(16);
    EditorFrame();
    CheckLevel();
    CurrentObject = 1;
    RunCommand("PutObject");
    UndoEdit();
    RedoEdit();
    const std::string saved = FuzzFolder() + "/LEVEL/SAVED.lev";
    if (SaveLevelFile(saved)) {
      LevelFile back;
      if (!ParseLevelFile(saved, back) || back.Cells != Level.Cells) __builtin_trap();
    }
  } catch (const HostFatalError&) {
  }
  return 0;
}

// The level editor in a window of its own: one program body for every build. A build
// differs only in its name, the back-end it links and the kind of surface its views get,
// all given by editor/ui/CMakeLists.txt.
#include <QApplication>

#include <SDL.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/settings.h"
#include "editor/editor.h"
#include "editor/ui/form.h"
#include "host/crash/crash_report.h"
#include "host/qt/qt_host.h"
#include "host/sdl/sdl_music.h"
#include "host/sdl/sdl_sound.h"
#include "media/content_path.h"
#include "media/files.h"

#ifndef VORLIN_VERSION
#define VORLIN_VERSION "0"
#endif
#ifndef VORLIN_PROGRAM
#define VORLIN_PROGRAM "vorlin-editor-soft"
#endif
#ifndef VORLIN_GL
#define VORLIN_GL 0
#define VORLIN_GL_MAJOR 1
#define VORLIN_GL_MINOR 1
#define VORLIN_GL_CORE 0
#endif
#ifndef VORLIN_MAIN_VIEW_FIRST
#define VORLIN_MAIN_VIEW_FIRST 0
#endif

namespace {

const char* const Program = VORLIN_PROGRAM;
const SurfaceRequest Surfaces{
    VORLIN_GL ? SurfaceKind::Gl : SurfaceKind::Indexed,
    GlContextRequest{VORLIN_GL_MAJOR, VORLIN_GL_MINOR, VORLIN_GL_CORE != 0}};

const char* const Usage =
    "usage: " VORLIN_PROGRAM " [options] [FILE.lev]\n"
    "  --data DIR       the content folder (default: ../data or ../share/vorlin from the\n"
    "                   program's folder)\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "FILE.lev is opened at start. Keys: arrows move and turn the cursor (Ctrl+arrows step\n"
    "sideways), H and B go up and down, Page Up/Down tilt the view, + and - zoom,\n"
    "Space puts the object, Delete clears the cell, ' picks the next object.\n";

} // namespace

int main(int argc, char** argv) {
  StartCrashReports(Program, VORLIN_VERSION, argc, argv);
  std::string data = FindContentFolder(), file;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("%s %s\n", Program, VORLIN_VERSION);
      return 0;
    } else if (a == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (!a.empty() && a[0] != '-' && file.empty()) {
      file = a;
    } else {
      std::fprintf(stderr, "%s: bad argument '%s'\n%s", Program, a.c_str(), Usage);
      return 2;
    }
  }
  // The file is named from where the editor was started, the content from its own root.
  if (!file.empty()) file = std::filesystem::absolute(file).lexically_normal().string();
  if (data.empty()) {
    std::fprintf(stderr, "%s: no content in %s (./play builds it; or pass --data DIR)\n", Program,
                 ContentFolderPlacesText().c_str());
    return 1;
  }
  std::error_code ec;
  data = std::filesystem::absolute(data, ec).string();
  SetContentRoot(data);
  if (!CanRead(ContentPath("Standard.bnk"))) {
    std::fprintf(stderr, "%s: no content in %s (./play builds it; or pass --data DIR)\n", Program,
                 data.c_str());
    return 1;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("Level editor");
  QApplication::setApplicationDisplayName("Level editor");
  // Without the OpenGL this build draws with, it ends before anything is shown, so that
  // ./play can start the software build instead.
  if (Surfaces.Kind == SurfaceKind::Gl) {
    const QString trouble = QtGlView::ContextTrouble(Surfaces.Gl);
    if (!trouble.isEmpty()) {
      std::fprintf(stderr, "%s: OpenGL does not work here (%s); use vorlin-editor-soft instead\n",
                   Program, trouble.toLocal8Bit().constData());
      return 3;
    }
  }
  QtHost host;
  // SDL would turn SIGTERM and SIGINT into a quit event that this Qt program never reads,
  // leaving an editor that cannot be ended; they keep their usual meaning instead.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Sounds, music and clips go through the game's mixer device and clip player.
  SdlSoundDevice sound;
  SetSoundDevice(&sound);
  // MIDI plays with the soundfont the game's settings name.
  SdlMusicDevice music(ReadSettingsFile(SettingsPath()).SoundFont);
  SetMusicDevice(&music);
  MainViewFirst = VORLIN_MAIN_VIEW_FIRST != 0;
  PreviewShownFirst = VORLIN_GL && !MainViewFirst;

  int result = 0;
  {
    TScreenForm form(host, Surfaces);
    UseClipPlayer();
    form.StartFile = file;
    form.show();
    result = QApplication::exec();
    DropClipPlayer();
  }
  SetMusicDevice(nullptr);
  SetSoundDevice(nullptr);
  return result;
}

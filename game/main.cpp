// The game in a window of its own: one program body for every build. A build differs only
// in its name, the back-end it links and the kind of surface its window gets, all given
// by game/CMakeLists.txt.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/level_file.h"
#include "content/settings.h"
#include "game/game.h"
#include "host/crash/crash_report.h"
#include "host/sdl/sdl_gl_surface.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/sdl_music.h"
#include "host/sdl/sdl_sound.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/frame_clock.h"
#include "media/frame_log.h"
#include "media/frame_pacer.h"
#include "media/input.h"
#include "media/music_device.h"
#include "media/recording.h"
#include "media/sound.h"
#include "world/level.h"

#ifndef VORLIN_VERSION
#define VORLIN_VERSION "0"
#endif

namespace {

// This build.
#ifndef VORLIN_PROGRAM
#define VORLIN_PROGRAM "vorlin-soft"
#endif
#ifndef VORLIN_GL
#define VORLIN_GL 0
#define VORLIN_GL_MAJOR 1
#define VORLIN_GL_MINOR 1
#define VORLIN_GL_CORE 0
#endif
const char* const Program = VORLIN_PROGRAM;
const SurfaceRequest Surfaces{
    VORLIN_GL ? SurfaceKind::Gl : SurfaceKind::Indexed,
    GlContextRequest{VORLIN_GL_MAJOR, VORLIN_GL_MINOR, VORLIN_GL_CORE != 0}};

const char* const Usage =
    "usage: " VORLIN_PROGRAM " [options]\n"
    "  --data DIR       the content folder (default: ../data or ../share/vorlin from the\n"
    "                   program's folder)\n"
    "  --level N        start at level N (the first level is 1), skipping the title\n"
    "  --play FILE.lev  play that level file alone, in a window; its end ends the game\n"
    "  --window         play in a window\n"
    "  --fullscreen     play full screen\n"
    "  --record FILE    record the game (clock and input) into FILE\n"
    "  --replay FILE    play a recorded game back\n"
    "  --timedemo FILE  play a recorded game back with frames drawn back to back, then\n"
    "                   print frames, seconds, frames a second and frame times, and end\n"
    "  --frame-log FILE.csv\n"
    "                   write each frame's times (world, queueing faces, drawing,\n"
    "                   presenting, sound and music, loading) into FILE.csv\n"
    "  --hardware-gl    end with status 3 where OpenGL runs on the processor rather than\n"
    "                   on graphics hardware (the launcher then starts vorlin-soft)\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "Keys: Space, Enter or a click starts the game on the title; arrows walk and turn,\n"
    "Space jumps, Ctrl looks, Shift digs, pushes and pulls, Esc opens the options;\n"
    "F1 shows the option keys.\n"
    "Exit status 3: the window's display cannot be made here (or, with --hardware-gl,\n"
    "OpenGL runs on the processor).\n";

// The exit status when the window's surface cannot be made (./play then starts vorlin-soft).
constexpr int NoSurfaceStatus = 3;

SdlHost* Sdl = nullptr;
double EndOfLastFrame = 0; // ms from the first frame's start

// Levels are numbered from 1, as their titles count them; the list counts from 0.
bool ParseLevel(const char* text, int32_t& level) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < 1 || v > 32768) return false;
  level = static_cast<int32_t>(v - 1);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  StartCrashReports(Program, VORLIN_VERSION, argc, argv);
  std::string data = FindContentFolder(), record, replay, frameLogPath;
  bool timedemo = false;
  int32_t startLevel = -1;
  bool hardwareGl = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--help" || a == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("%s %s\n", Program, VORLIN_VERSION);
      return 0;
    } else if (a == "--window") {
      FullscreenOverride = 0;
    } else if (a == "--hardware-gl") {
      hardwareGl = true;
    } else if (a == "--fullscreen") {
      FullscreenOverride = 1;
    } else if (a == "--data" && v) {
      data = argv[++i];
    } else if (a == "--level" && v && ParseLevel(v, startLevel)) {
      ++i;
    } else if (a == "--play" && v) {
      std::error_code ec;
      PlayFile = std::filesystem::absolute(argv[++i], ec).lexically_normal().string();
    } else if (a == "--record" && v) {
      record = argv[++i];
    } else if ((a == "--replay" || a == "--timedemo") && v) {
      if (!replay.empty()) {
        std::fprintf(stderr, "%s: one --replay or --timedemo at a time\n", Program);
        return 2;
      }
      timedemo = a == "--timedemo";
      replay = argv[++i];
    } else if (a == "--frame-log" && v) {
      frameLogPath = argv[++i];
    } else {
      std::fprintf(stderr, "%s: bad argument '%s'\n%s", Program, a.c_str(), Usage);
      return 2;
    }
  }
  if (data.empty()) {
    std::fprintf(stderr, "%s: no game content in %s (./play builds it; or pass --data DIR)\n",
                 Program, ContentFolderPlacesText().c_str());
    return 1;
  }
  SetContentRoot(data);
  if (!CanRead(ContentPath("Standard.bnk"))) {
    std::fprintf(stderr, "%s: no game content in %s (./play builds it; or pass --data DIR)\n",
                 Program, data.c_str());
    return 1;
  }
  if (!PlayFile.empty()) {
    if (startLevel >= 0 || !replay.empty() || !record.empty()) {
      std::fprintf(stderr, "%s: --play takes no --level, --record, --replay or --timedemo\n",
                   Program);
      return 2;
    }
    if (!CanRead(PlayFile)) {
      std::fprintf(stderr, "%s: cannot read %s\n", Program, PlayFile.c_str());
      return 1;
    }
    FullscreenOverride = 0;
  }
  // A folder that cannot be listed, or holds no level, is reported by the game as it starts.
  std::vector<std::string> levels;
  if (startLevel >= 0 && FindLevels(levels) && !levels.empty() &&
      static_cast<size_t>(startLevel) >= levels.size()) {
    std::fprintf(stderr, "%s: there is no level %d; the levels are 1 to %zu\n", Program,
                 startLevel + 1, levels.size());
    return 2;
  }
  // A level the game would refuse ends the program here, with the game's reason, rather than
  // on the title in a window nobody asked for.
  const std::string refusal = !PlayFile.empty() ? LevelRefusal(PlayFile)
                              : startLevel >= 0 && static_cast<size_t>(startLevel) < levels.size()
                                  ? LevelRefusal(ContentPath(levels[startLevel]))
                                  : std::string();
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s: %s\n", Program, refusal.c_str());
    return 1;
  }

  std::unique_ptr<SdlHost> sdl;
  try {
    sdl = std::make_unique<SdlHost>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", Program, e.what());
    return 1;
  }
  // The software build draws the same game for far less where OpenGL would be drawn by the
  // processor too.
  if (hardwareGl && Surfaces.Kind == SurfaceKind::Gl && GlRunsOnTheProcessor(Surfaces.Gl)) {
    std::fprintf(stderr, "%s: OpenGL runs on the processor here; playing vorlin-soft instead\n",
                 Program);
    return NoSurfaceStatus;
  }
  std::unique_ptr<Surface> surface;
  try {
    // The window opens in the size the settings will give it, so it does not jump.
    int32_t viewW = 0, viewH = 0, desktopW = 0, desktopH = 0, width = 0, height = 0;
    const Settings settings = ReadSettingsFile(SettingsPath());
    ResolutionSize(settings.Resolution, viewW, viewH);
    sdl->DesktopSize(desktopW, desktopH);
    ChooseWindowSize(settings, viewW, viewH, desktopW, desktopH, width, height);
    sdl->OpenWindow("Vorlin", width, height, Surfaces);
    surface = sdl->MakeSurface(Surfaces);
  } catch (const std::exception& e) {
    if (Surfaces.Kind == SurfaceKind::Gl)
      std::fprintf(stderr, "%s: OpenGL does not work here (%s); play vorlin-soft instead\n",
                   Program, e.what());
    else
      std::fprintf(stderr, "%s: %s\n", Program, e.what());
    return NoSurfaceStatus;
  }
  Sdl = sdl.get();
  SdlSoundDevice sound;
  SetSoundDevice(&sound);
  SdlMusicDevice music(ReadSettingsFile(SettingsPath()).SoundFont);
  SetMusicDevice(&music);
  GameSurface = surface.get();
  GameWindow = sdl->WindowHandle();
  WindowOps.Resize = [](int32_t w, int32_t h) { Sdl->ResizeWindow(w, h); };
  WindowOps.Place = [](int32_t left, int32_t top) { Sdl->PlaceWindow(left, top); };
  WindowOps.Position = [](int32_t& left, int32_t& top) { Sdl->WindowPosition(left, top); };
  WindowOps.Size = [](int32_t& w, int32_t& h) { Sdl->WindowSize(w, h); };
  WindowOps.Normal = [](int32_t& w, int32_t& h, int32_t& left, int32_t& top, bool& maximized) {
    Sdl->NormalWindow(w, h, left, top, maximized);
  };
  WindowOps.Maximize = [] { Sdl->MaximizeWindow(); };
  WindowOps.Centre = [] { Sdl->CentreWindow(); };
  WindowOps.Desktop = [](int32_t& w, int32_t& h) { Sdl->DesktopSize(w, h); };
  WindowOps.RefreshRate = [] { return Sdl->RefreshRate(); };
  WindowOps.Focused = [] { return Sdl->HasFocus(); };

  std::unique_ptr<RecordingHost> recorder;
  std::unique_ptr<ReplayHost> replayer;
  if (!record.empty()) {
    recorder = std::make_unique<RecordingHost>(*sdl, record, RecordingHeader(startLevel));
    if (!recorder->Good()) {
      std::fprintf(stderr, "%s: cannot write %s\n", Program, record.c_str());
      return 1;
    }
    SetHost(recorder.get());
  } else if (!replay.empty()) {
    replayer = std::make_unique<ReplayHost>(*sdl, replay);
    if (!replayer->Good() || !UseRecordingHeader(replayer->Header, startLevel)) {
      std::fprintf(stderr, "%s: %s is no recording\n", Program, replay.c_str());
      return 1;
    }
    if (replayer->CutShort) {
      std::fprintf(stderr, "%s: %s\n", Program, ReplayFault(replay, *replayer, 0).c_str());
      return 1;
    }
    SetHost(replayer.get());
  }
  std::unique_ptr<FrameLog> frameLog;
  if (!frameLogPath.empty()) {
    frameLog = std::make_unique<FrameLog>(frameLogPath);
    if (!frameLog->Good()) {
      std::fprintf(stderr, "%s: cannot write %s\n", Program, frameLogPath.c_str());
      return 1;
    }
  }
  FramesBackToBack = timedemo;

  StartProgram(startLevel);

  ReplayPace pace;
  FramePacer pacer;
  std::vector<double> frameStarts; // the timedemo's frames, and the end of the last
  int64_t played = 0;
  while (!QuitRequested) {
    if (recorder) recorder->MarkFrame();
    if (replayer) {
      if (!replayer->MarkFrame()) {
        QuitGame();
        break;
      }
      ++played;
      // A replay keeps the recorded pace rather than running as fast as frames come.
      const int32_t wait = timedemo ? 0 : pace.Wait(sdl->Tick(), replayer->RecordedTick());
      if (wait > 0) sdl->Sleep(wait);
    }
    const bool timed = frameLog || timedemo;
    if (timed) BeginFrameWork();
    try {
      DrawFrame();
    } catch (const std::exception&) {
      // A failing frame is dropped; the next one starts afresh.
    }
    if (timed) {
      const FrameTimes times = EndFrameWork(Screen == ScreenPlay ? Player.LevelIndex + 1 : 0);
      if (frameLog) frameLog->Add(times);
      if (timedemo) {
        frameStarts.push_back(times.StartMs);
        EndOfLastFrame = times.StartMs + times.WorkMs;
      }
    }
    if (sdl->CloseRequested) QuitGame();
    // Frames at the display's pace, or at most the player's cap: never faster than that
    // for nothing. A replay keeps its recorded pace instead.
    if (!replayer) {
      pacer.SetCap(FrameCapInEffect());
      pacer.Wait(*sdl);
    }
  }
  SetHost(sdl.get());
  if (frameLog && !frameLog->Close()) {
    std::fprintf(stderr, "%s: cannot write %s\n", Program, frameLogPath.c_str());
    return 1;
  }
  if (replayer && replayer->Ended) {
    // A game that asked for what the recording does not hold next went its own way: it is
    // not the recorded game, and its figures would mislead. (A window closed early is not.)
    const std::string fault = ReplayFault(replay, *replayer, played);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s: %s\n", Program, fault.c_str());
      return 1;
    }
  }
  if (timedemo) {
    std::vector<double> frameMs;
    for (size_t i = 0; i < frameStarts.size(); ++i)
      frameMs.push_back((i + 1 < frameStarts.size() ? frameStarts[i + 1] : EndOfLastFrame) -
                        frameStarts[i]);
    const std::string name = std::filesystem::path(replay).filename().string();
    std::printf("%s\n",
                FrameSummaryLine(name, SummariseFrames(frameMs, EndOfLastFrame / 1000)).c_str());
  }
  SetMusicDevice(nullptr);
  SetSoundDevice(nullptr);
  GameSurface = nullptr;
  WindowOps = GameWindowOps{};
  return 0;
}

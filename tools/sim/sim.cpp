// Headless play: the game's own frame on the headless host, the keys held from a script.
#include "tools/sim/sim.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>

#include "content/bank.h"
#include "content/level_file.h"
#include "content/settings.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/frame_clock.h"
#include "media/input.h"
#include "media/numbers.h"
#include "media/recording.h"
#include "tools/level/json.h"
#include "tools/render/indexed_png.h"
#include "world/clip_start.h"
#include "world/cube.h"
#include "world/level.h"
#include "world/shell.h"
#include "world/world_sound.h"

bool ParseInputScript(const std::string& text, std::vector<InputRun>& runs, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    InputRun run;
    std::string word;
    if (!(words >> word)) continue;
    try {
      run.Frames = std::stoi(word);
      if (!(words >> word)) throw std::invalid_argument("frame time");
      run.FrameMs = std::stoi(word);
    } catch (const std::exception&) {
      error = "input line " + std::to_string(number) + ": expected a frame count and a frame time";
      return false;
    }
    if (run.Frames < 0 || run.FrameMs < 0) {
      error = "input line " + std::to_string(number) + ": counts and times are not negative";
      return false;
    }
    while (words >> word) {
      bool* held = word == "up"      ? &run.Up
                   : word == "down"  ? &run.Down
                   : word == "left"  ? &run.Left
                   : word == "right" ? &run.Right
                   : word == "b1"    ? &run.B1
                   : word == "b2"    ? &run.B2
                   : word == "b3"    ? &run.B3
                   : word == "b4"    ? &run.B4
                                     : nullptr;
      if (!held) {
        error = "input line " + std::to_string(number) + ": unknown input '" + word + "'";
        return false;
      }
      *held = true;
    }
    runs.push_back(run);
  }
  return true;
}

namespace {

// The keys of the script's inputs, and whether a run holds each.
std::array<std::pair<int, bool>, 8> KeysOf(const InputRun& run) {
  return {{{VK_UP, run.Up},
           {VK_DOWN, run.Down},
           {VK_LEFT, run.Left},
           {VK_RIGHT, run.Right},
           {VK_SPACE, run.B1},
           {VK_CONTROL, run.B2},
           {VK_SHIFT, run.B3},
           {VK_ESCAPE, run.B4}}};
}

void HoldInputs(HeadlessHost& host, const InputRun& run) {
  for (const auto& [key, held] : KeysOf(run))
    if (Keys.Down[key] != held) host.HoldKey(key, held);
}

// The script frame by frame: the run each frame holds, then frames of nothing held.
class InputCursor {
public:
  int32_t Total; // frames to play

  explicit InputCursor(const SimOptions& o) : Total(o.Frames), Runs(o.Input), FrameMs(o.FrameMs) {
    if (Total < 0) {
      Total = 0;
      for (const InputRun& run : Runs) Total += run.Frames;
    }
  }
  InputRun Next() {
    while (Index < Runs.size() && InRun >= Runs[Index].Frames) {
      ++Index;
      InRun = 0;
    }
    ++InRun;
    if (Index < Runs.size()) return Runs[Index];
    InputRun none;
    none.FrameMs = FrameMs;
    return none;
  }

private:
  const std::vector<InputRun>& Runs;
  int32_t FrameMs;
  size_t Index = 0;
  int32_t InRun = 0;
};

// The frame as shown: the video's picture while one plays, else the engine's frame.
void Shoot(const HeadlessSurface& surface, const std::string& dir, int32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame%05d.png", frame);
  if (VideoPlaying && surface.RgbPresents > 0) {
    RgbImage picture;
    picture.Width = surface.RgbWidth;
    picture.Height = surface.RgbHeight;
    picture.Pixels = surface.Rgb;
    WriteRgbPng((std::filesystem::path(dir) / name).string(), picture);
    return;
  }
  IndexedImage image;
  image.Width = surface.Width;
  image.Height = surface.Height;
  image.Pixels = surface.Pixels;
  image.Palette = surface.Palette;
  WriteIndexedPng((std::filesystem::path(dir) / name).string(), image);
}

// The whole game on the headless surface through the host: it reads its keys for a window
// of its own, as a recorded game did.
void AttachGame(Host& host, HeadlessSurface& surface) {
  static const char window = 0;
  SetHost(&host);
  GameSurface = &surface;
  GameWindow = reinterpret_cast<const HostWindow*>(&window);
  WorldG3D = &GameView;
}

// The level file the hero is in, by its place in the list; empty outside the list.
std::string CurrentLevelPath() {
  const size_t index = static_cast<size_t>(std::max(Player.LevelIndex, 0));
  return index < LevelList.Names.size() ? ContentPath(LevelList.Names[index]) : std::string();
}

std::string Bool(bool b) {
  return b ? "true" : "false";
}

} // namespace

std::string GameEndState(const std::string& levelPath, int32_t frames, bool exitReached) {
  LevelFile start;
  ParseLevelFile(levelPath, start);
  const PlayerStuff& p = Player;
  std::string j = "{\"hero\":{";
  j += "\"x\":" + JsonNumber(p.X) + ",\"y\":" + JsonNumber(p.Y) + ",\"z\":" + JsonNumber(p.Z);
  j += ",\"yaw\":" + JsonNumber(p.Yaw) + ",\"fall_speed\":" + JsonNumber(p.FallSpeed);
  j += ",\"on_ground\":" + Bool(p.OnGround) + ",\"on_ladder\":" + Bool(p.OnLadder);
  j += ",\"dying\":" + Bool(p.Dying) + ",\"lives\":" + std::to_string(p.Lives);
  j += ",\"target\":[" + std::to_string(p.TargetX) + "," + std::to_string(p.TargetY) + "," +
       std::to_string(p.TargetZ) + "]}";
  j += ",\"timer\":{\"on\":" + Bool(Level.TimerOn) +
       ",\"left\":" + std::to_string(Level.TimerLeft) + "}";
  int64_t changed = 0;
  std::string changes; // the first few changed cells: x, y, z, object at the start, now
  if (start.Cells.size() == Level.Cells.size())
    for (size_t i = 0; i < start.Cells.size(); ++i) {
      if (start.Cells[i] == Level.Cells[i]) continue;
      if (++changed > 64) continue;
      const int64_t sx = Level.SizeX, sy = Level.SizeY, n = static_cast<int64_t>(i);
      changes += std::string(changed > 1 ? "," : "") + "[" + std::to_string(n % sx) + "," +
                 std::to_string(n / sx % sy) + "," + std::to_string(n / (sx * sy)) + "," +
                 std::to_string(start.Cells[i]) + "," + std::to_string(Level.Cells[i]) + "]";
    }
  j += ",\"cells_changed\":" + std::to_string(changed) + ",\"changes\":[" + changes + "]";
  j += ",\"exit_reached\":" + Bool(exitReached);
  j += ",\"frames\":" + std::to_string(frames);
  j += ",\"sentries\":[";
  const int32_t sentries = std::clamp(Level.SentryCount, 0, SentrySlots - 1);
  for (int32_t i = 1; i <= sentries; ++i) {
    const SentryStuff& s = Level.Sentries[i];
    j += std::string(i > 1 ? "," : "") + "{\"x\":" + JsonNumber(s.X) + ",\"y\":" + JsonNumber(s.Y) +
         ",\"z\":" + JsonNumber(s.Z) + ",\"mode\":" + std::to_string(s.Mode) + "}";
  }
  j += "],\"events\":[";
  bool first = true;
  for (int32_t i = 0; i < EventCount; ++i) {
    const EventStuff& e = Level.Events[i];
    if (e.X == FreeSlot) continue;
    j += std::string(first ? "" : ",") + "{\"index\":" + std::to_string(i) +
         ",\"pc\":" + std::to_string(e.Pc) + ",\"x\":" + std::to_string(e.X) +
         ",\"y\":" + std::to_string(e.Y) + ",\"z\":" + std::to_string(e.Z) + "}";
    first = false;
  }
  return j + "]}";
}

void StartHeadlessGame(const std::string& levelPath, int32_t width, int32_t height, bool textured,
                       Surface* surface) {
  GameSurface = surface;
  GameWindow = nullptr;
  WorldG3D = &GameView;
  ForgetBank();
  ForgetFogColour();
  ClientWidth = width;
  ClientHeight = height;
  // As a widescreen player's window: the view takes its own shape.
  G3DStart(width, height, GameView, GameSurface, true);
  LoadBank("Standard.bnk", textured ? "High" : "Low", GameView);
  ApplyFogColour(0, 0, 0, GameView);
  BuildFaceMeshes();
  LevelList.Names = {levelPath};
  Player.CameraDistance = 512;
  Player.Lives = 3;
  Player.LevelIndex = 0;
  ResetFrameClock();
  Started = true;
  StartLevel(levelPath);
}

bool RunSimulation(const SimOptions& o, std::string& json, std::string& error) {
  HeadlessHost host;
  HeadlessSurface surface;
  host.SetTick(1000);
  SetContentRoot(o.Data);

  const std::string levelPath = std::filesystem::absolute(o.Level).string();
  // The game would show its message and play nothing: no end state to print.
  if (std::string refusal = LevelRefusal(levelPath, o.Level); !refusal.empty()) {
    error = refusal;
    return false;
  }
  try {
    SeedRandomFromClock();
    const Settings defaults;
    int32_t w = 0, h = 0;
    ResolutionSize(defaults.Resolution, w, h);
    StartHeadlessGame(levelPath, w, h, defaults.Texture, o.Target ? o.Target : &surface);
  } catch (const HostFatalError& e) {
    error = e.what();
    return false;
  }

  InputCursor input(o);
  int32_t frame = 0;
  bool exitReached = false;
  for (; frame < input.Total; ++frame) {
    const InputRun run = input.Next();
    if (FadeDone && FadeAction == 2) {
      exitReached = true;
      break;
    }
    if (Screen != ScreenPlay) break; // the game is over
    HoldInputs(host, run);
    host.Advance(run.FrameMs);
    DrawFrame();
    if (o.ShotEvery > 0 && frame % o.ShotEvery == 0 && !o.Target) Shoot(surface, o.ShotDir, frame);
  }
  if (!exitReached && FadeDone && FadeAction == 2) exitReached = true;
  json = GameEndState(levelPath, frame, exitReached);
  Started = false;
  GameSurface = nullptr;
  return true;
}

bool RunRecording(const SimOptions& o, const std::string& recording, std::string& json,
                  std::string& error) {
  HeadlessHost host;
  HeadlessSurface surface;
  host.SetTick(1000);
  SetContentRoot(o.Data);

  // The game starts at a level of its list, so the level must be one of the list.
  std::vector<std::string> levels;
  if (!FindLevels(levels)) {
    error = "cannot list the levels in " + o.Data;
    return false;
  }
  int32_t startLevel = -1;
  std::error_code ec;
  for (size_t i = 0; i < levels.size() && startLevel < 0; ++i)
    if (std::filesystem::equivalent(ContentPath(levels[i]), o.Level, ec))
      startLevel = static_cast<int32_t>(i);
  if (startLevel < 0) {
    error = o.Level + " is not one of the game's levels in " + ContentPath("LEVEL") +
            ": a recording starts the game at one of them";
    return false;
  }
  if (std::string refusal = LevelRefusal(ContentPath(levels[startLevel]), o.Level);
      !refusal.empty()) {
    error = refusal;
    return false;
  }

  // A player with the default settings in a window: the recording does not depend on
  // the settings of whoever makes it, and leaves them alone.
  const std::vector<std::string> header = RecordingHeader(startLevel, Settings{}, false);
  int32_t start = -1;
  UseRecordingHeader(header, start);
  RecordingHost recorder(host, recording, header);
  if (!recorder.Good()) {
    error = "cannot write " + recording;
    return false;
  }
  AttachGame(recorder, surface);
  InputCursor input(o);
  int32_t frame = 0;
  std::array<bool, 256> held{};
  try {
    StartProgram(startLevel);
    for (; frame < input.Total; ++frame) {
      const InputRun run = input.Next();
      // The frame after the exit's fade would start the next level.
      if ((FadeDone && FadeAction == 2) || Screen != ScreenPlay || QuitRequested) break;
      // As a window's key events: taken in when the game pumps its input.
      for (const auto& [key, down] : KeysOf(run))
        if (held[key] != down) host.QueueKey(key, held[key] = down);
      host.Advance(run.FrameMs);
      recorder.MarkFrame();
      DrawFrame();
    }
  } catch (const HostFatalError& e) {
    error = e.what();
    recorder.Finish();
    SetHost(&host);
    return false;
  }
  const bool written = recorder.Finish();
  json = GameEndState(CurrentLevelPath(), frame, FadeDone && FadeAction == 2);
  Started = false;
  GameSurface = nullptr;
  GameWindow = nullptr;
  SetHost(&host);
  if (!written) {
    error = "cannot write " + recording;
    return false;
  }
  return true;
}

bool RunReplay(const std::string& data, const std::string& recording, std::string& json,
               std::string& error, int32_t shotEvery, const std::string& shotDir,
               const std::function<void()>& eachFrame) {
  HeadlessHost inner;
  HeadlessSurface surface;
  SetContentRoot(data);
  ReplayHost replay(inner, recording);
  int32_t startLevel = -1;
  if (!replay.Good() || !UseRecordingHeader(replay.Header, startLevel)) {
    error = recording + " is no recorded game";
    return false;
  }
  // The recorder writes whole lines, whole frames at a time, whenever the game ends.
  if (replay.CutShort) {
    error = ReplayFault(recording, replay, 0);
    return false;
  }
  AttachGame(replay, surface);
  int32_t frames = 0;
  try {
    StartProgram(startLevel);
    while (!QuitRequested && replay.MarkFrame()) {
      DrawFrame();
      if (shotEvery > 0 && frames % shotEvery == 0) Shoot(surface, shotDir, frames);
      if (eachFrame) eachFrame();
      ++frames;
    }
  } catch (const HostFatalError& e) {
    error = e.what();
    SetHost(&inner);
    return false;
  }
  json = GameEndState(CurrentLevelPath(), frames, FadeDone && FadeAction == 2);
  Started = false;
  GameSurface = nullptr;
  GameWindow = nullptr;
  SetHost(&inner);
  // A game that asked for what the recording does not hold next has gone its own way: its
  // end state is not the recorded game's.
  error = ReplayFault(recording, replay, frames);
  if (!error.empty()) {
    for (const std::string& message : inner.Messages) error += "\nthe game said: " + message;
    return false;
  }
  return true;
}

// vorlin-sim: plays a level headless and prints its end state.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "media/content_path.h"
#include "media/files.h"
#include "tools/sim/sim.h"

namespace {

const char* const Usage =
    "usage: vorlin-sim [--data DIR] --level FILE.lev [--input SCRIPT] [--frame-ms N]\n"
    "                  [--frames N] [--shot-every N DIR] [--record FILE]\n"
    "       vorlin-sim [--data DIR] --replay FILE [--shot-every N DIR]\n"
    "  Plays the level with the software renderer and no window, and prints the end state\n"
    "  as one JSON object: hero, timer, cells_changed, exit_reached, frames, sentries, events.\n"
    "  --data DIR       the content folder (default: the game's, beside the program)\n"
    "  --input SCRIPT   one line per run of frames: COUNT MS [up down left right b1 b2 b3 b4]\n"
    "                   (for example \"40 16 up b3\"); after the script, nothing is held\n"
    "  --frame-ms N     frame time when the script gives none (default 16)\n"
    "  --frames N       frames to play (default: as many as the script has)\n"
    "  --shot-every N DIR  writes every Nth frame into DIR as an indexed PNG\n"
    "  The run stops when the exit fade completes or the game is over.\n"
    "  --record FILE    plays the script through the game started at that level (one of\n"
    "                   the content's LEVEL folder, as the game's --level starts it) with\n"
    "                   the default settings, and records it into FILE as the game's\n"
    "                   --record does: the game and vorlin-sim --replay play it back\n"
    "  --replay FILE    replays a game recorded with vorlin-soft --record, from the\n"
    "                   program's start, and prints its end state\n";

// Accepts only a whole decimal number in 0..100000000: "", "12a" and "-1" fail, and because strtol
// clamps on overflow, an overflowing value lands above the limit and fails too.
bool Number(const char* text, int32_t& value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < 0 || v > 100000000) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool MakeShotDir(const SimOptions& o) {
  std::error_code ec;
  // No folder is needed when shots are off. For a folder that already exists, create_directories
  // returns false with ec clear, which also passes; only a set ec is reported.
  if (o.ShotEvery <= 0 || std::filesystem::create_directories(o.ShotDir, ec) || !ec) return true;
  std::fprintf(stderr, "vorlin-sim: cannot make %s: %s\n", o.ShotDir.c_str(), ec.message().c_str());
  return false;
}

} // namespace

int main(int argc, char** argv) {
  SimOptions o;
  // Cleared so that an empty Data means no --data was given.
  o.Data.clear();
  std::string inputFile, replay, record;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances i only when a value follows, so a missing value makes the branch fail and the flag
    // is reported as a bad argument. For --frame-ms and --frames, Number stores the value inside
    // the condition, which is why their branches are empty; a bad number also reports the flag.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--help" || a == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (a == "--data" && (v = next())) {
      o.Data = v;
    } else if (a == "--level" && (v = next())) {
      o.Level = v;
    } else if (a == "--replay" && (v = next())) {
      replay = v;
    } else if (a == "--record" && (v = next())) {
      record = v;
    } else if (a == "--input" && (v = next())) {
      inputFile = v;
    } else if (a == "--frame-ms" && (v = next()) && Number(v, o.FrameMs)) {
    } else if (a == "--frames" && (v = next()) && Number(v, o.Frames)) {
    } else if (a == "--shot-every" && (v = next()) && Number(v, o.ShotEvery) && (v = next())) {
      // --shot-every takes two values, the count and then the folder, and both must be present.
      o.ShotDir = v;
    } else {
      std::fprintf(stderr, "vorlin-sim: bad argument '%s'\n%s", a.c_str(), Usage);
      return 2;
    }
  }
  // Without --data, the content must be found beside the program; otherwise the run stops with
  // exit code 1.
  if (o.Data.empty() && (o.Data = FindContentFolder()).empty()) {
    std::fprintf(stderr, "vorlin-sim: no game content beside the program; pass --data DIR\n");
    return 1;
  }
  // --record is checked against the other options before any mode runs. --replay then takes
  // priority and ignores --level and --input.
  if (!record.empty() && (!replay.empty() || o.ShotEvery > 0)) {
    std::fprintf(stderr, "vorlin-sim: --record takes no --replay or --shot-every\n");
    return 2;
  }
  if (!replay.empty()) {
    std::string json, error;
    if (!MakeShotDir(o)) return 1;
    if (!RunReplay(o.Data, replay, json, error, o.ShotEvery, o.ShotDir)) {
      std::fprintf(stderr, "vorlin-sim: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", json.c_str());
    return 0;
  }
  // A level is needed both for recording and for a plain simulation.
  if (o.Level.empty()) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (!inputFile.empty()) {
    std::string text, error;
    if (!ReadTextFile(inputFile, text)) {
      std::fprintf(stderr, "vorlin-sim: cannot read %s\n", inputFile.c_str());
      return 1;
    }
    if (!ParseInputScript(text, o.Input, error)) {
      std::fprintf(stderr, "vorlin-sim: %s\n", error.c_str());
      return 1;
    }
  }
  // Runs with a FrameMs of 0 take --frame-ms. This happens after all arguments are read, so the
  // flag's position relative to --input does not matter.
  for (InputRun& run : o.Input)
    if (run.FrameMs == 0) run.FrameMs = o.FrameMs;
  // The folder is made before the run, so a bad folder fails before any frame is played.
  if (!MakeShotDir(o)) return 1;
  std::string json, error;
  if (!record.empty()) {
    if (!RunRecording(o, record, json, error)) {
      std::fprintf(stderr, "vorlin-sim: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", json.c_str());
    // The recording is kept and the exit code is 0 either way. The check looks for the exact text
    // "exit_reached":true, so it depends on the JSON having no space there.
    if (json.find("\"exit_reached\":true") == std::string::npos)
      std::fprintf(stderr, "vorlin-sim: recorded %s; the level did not end through its exit\n",
                   record.c_str());
    return 0;
  }
  if (!RunSimulation(o, json, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", json.c_str());
  return 0;
}

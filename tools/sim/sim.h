// Playing a level headless: scripted input, fixed frame times, the end state as JSON.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Surface;

// One run of frames: how many, how long each, and the inputs held meanwhile.
struct InputRun {
  int32_t Frames = 0;
  int32_t FrameMs = 16;
  bool Up = false, Down = false, Left = false, Right = false;
  bool B1 = false, B2 = false, B3 = false, B4 = false;
};

// Reads "COUNT MS [up down left right b1 b2 b3 b4]..." lines; '#' starts a comment.
// False with a message naming the line for anything else.
bool ParseInputScript(const std::string& text, std::vector<InputRun>& runs, std::string& error);

struct SimOptions {
  std::string Data = ".";      // the content folder
  std::string Level;           // the level file
  std::vector<InputRun> Input; // after it runs out, frames of FrameMs with nothing held
  int32_t FrameMs = 16;
  int32_t Frames = -1;   // -1: as many as the input has
  int32_t ShotEvery = 0; // write every Nth frame as PNG into ShotDir
  std::string ShotDir;
  // Where the frames go instead of the headless 8-bit surface (a GL back-end's surface);
  // shots need the headless one.
  Surface* Target = nullptr;
};

// Starts the game on a level file with the content root already set: the engine at width x
// height presenting to the surface, the bank in high (textured) or low detail, the level
// read and the play screen entered. Throws HostFatalError when content is missing.
void StartHeadlessGame(const std::string& levelPath, int32_t width, int32_t height, bool textured,
                       Surface* surface);

// Plays the level and returns its end state as one JSON object; false with a message when
// the content or the level cannot be used.
bool RunSimulation(const SimOptions& options, std::string& json, std::string& error);

// Plays the input through the game started at the level (one of the content's level list,
// as the game's --level starts it) with the default settings, and records it into the file
// as the game's --record does, up to the end of the exit's fade, the end of the game or the
// end of the input. Returns the end state as RunSimulation does; false with a message when
// the level is not in the list or the file cannot be written.
bool RunRecording(const SimOptions& options, const std::string& recording, std::string& json,
                  std::string& error);

// Replays a recorded game (vorlin-soft --record) headless from its start to its end, and
// returns the end state as RunSimulation does; with shotEvery above 0, every such frame is
// written into shotDir as for a level. eachFrame, when given, is called after every frame.
bool RunReplay(const std::string& data, const std::string& recording, std::string& json,
               std::string& error, int32_t shotEvery = 0, const std::string& shotDir = "",
               const std::function<void()>& eachFrame = nullptr);

// The end state of the game being played: the hero, the timer, the cells changed since the
// level file, whether the exit was reached, the frames played, the sentries and events.
std::string GameEndState(const std::string& levelPath, int32_t frames, bool exitReached);

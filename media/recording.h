// Recorded games: everything the program reads from its host (the clock, the keys and
// mouse, the window's focus, the joystick), in the order it read it, so a game replays
// exactly — the random generator included, since it is seeded from the clock.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "media/host.h"
#include "media/input.h"

// Forwards to the real host and writes what the program read into a file.
class RecordingHost : public Host {
public:
  // The header lines say what the game started from besides the host (settings, level).
  RecordingHost(Host& inner, const std::string& path, const std::vector<std::string>& header);
  ~RecordingHost() override;
  // False once the file could not be created or a write to it failed.
  bool Good() const { return File >= 0 && !Failed; }
  // Before each frame, so a replay plays exactly the frames recorded. The frame before is
  // written out whole: a game killed at any moment leaves a recording of whole frames.
  void MarkFrame();
  // Writes what was recorded since the last write, as at the end: false once a write failed.
  bool Finish();

  int32_t Tick() override;
  void Sleep(int32_t ms) override { Inner.Sleep(ms); }
  void PumpInput() override;
  bool WindowActive(const HostWindow* window) override;
  bool JoystickCaps(JoyCaps& caps) override;
  bool JoystickPosition(JoyState& state) override;
  void ShowPointer(bool shown) override { Inner.ShowPointer(shown); }
  void WarpPointer(int32_t x, int32_t y) override;
  void ShowMessage(const std::string& text) override { Inner.ShowMessage(text); }
  [[noreturn]] void Fatal(const std::string& text) override;

private:
  // The keys and mouse that changed since before, one record each.
  void LogInputChanges(const KeyTable& before);

  // Writes what was recorded since the last write.
  void Flush();

  Host& Inner;
  int File = -1;
  bool Failed = false;
  std::ostringstream Out; // the records of the frame being played
};

// Plays a recording back: the clock, keys, focus and joystick come from the file; messages,
// the pointer and sleeping go to the real host. When the recording runs out, or the program
// asks for something the recording does not hold next, Ended is set and the input stays still.
class ReplayHost : public Host {
public:
  ReplayHost(Host& inner, const std::string& path);
  bool Good() const { return Opened; }
  bool Ended = false;
  // The header lines the recording was made with.
  std::vector<std::string> Header;
  // Before each frame: false when the recording holds no further frame.
  bool MarkFrame();
  // The frames the file holds, one frame record each, and whether its last line is whole
  // (the recorder writes whole lines: a file cut short was damaged afterwards).
  int64_t RecordedFrames = 0;
  bool CutShort = false;

  int32_t Tick() override;
  void Sleep(int32_t ms) override { Inner.Sleep(ms); }
  void PumpInput() override;
  bool WindowActive(const HostWindow* window) override;
  bool JoystickCaps(JoyCaps& caps) override;
  bool JoystickPosition(JoyState& state) override;
  void ShowPointer(bool shown) override { Inner.ShowPointer(shown); }
  // The pointer stays where it is; the input the warp took in comes from the recording.
  void WarpPointer(int32_t x, int32_t y) override;
  void ShowMessage(const std::string& text) override { Inner.ShowMessage(text); }
  [[noreturn]] void Fatal(const std::string& text) override;

  // The recorded time of the clock read last: a replay shown to a person keeps its pace.
  int32_t RecordedTick() const { return LastTick; }

private:
  // The next record, when it is of the kind asked for.
  bool Next(char kind, std::string& rest);
  // The next record when it is of that kind; anything else stays for later.
  bool NextIf(char kind);
  // The key and mouse records after a pump or a focus query.
  void ApplyInputChanges();

  Host& Inner;
  std::istringstream In;
  bool Opened = false;
  int32_t LastTick = 0;
  std::string Pending; // a record read ahead
};

// Why a recording read from path cannot be replayed as the game it recorded: cut short, or
// gone out of step with the game after `played` of its frames (made with other content or
// another version). Empty when the game played every recorded frame.
std::string ReplayFault(const std::string& path, const ReplayHost& replay, int64_t played);

// The pace of a replay shown to a person: each frame comes when it came in the recorded
// game, whatever the two clocks read (they may lie anywhere on the wrapping counter).
class ReplayPace {
public:
  // Milliseconds to wait before the frame whose recorded tick is given, at real time now:
  // 0..999 (a frame more than a second ahead is not waited for).
  int32_t Wait(int32_t now, int32_t recorded);

private:
  bool Started = false;
  int32_t Offset = 0; // real time minus recorded time at the first frame
};

// Recordings are text: one record a line, a letter and its numbers.
#include "media/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "media/files.h"
#include "media/frame_clock.h"

namespace {
const char* const Signature = "vorlin-recording 1";
}

// Writes the signature and one "H" line per header entry, then flushes at once so the header
// reaches the file before any frame.
RecordingHost::RecordingHost(Host& inner, const std::string& path,
                             const std::vector<std::string>& header)
    : Inner(inner) {
  // A named pipe without a reader is refused rather than waited for.
  File = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
  // Blocking again after a successful open, so later writes wait for the reader instead of
  // failing.
  if (File >= 0) fcntl(File, F_SETFL, fcntl(File, F_GETFL) & ~O_NONBLOCK);
  Out << Signature << '\n';
  for (const std::string& line : header) Out << "H " << line << '\n';
  Flush();
}

RecordingHost::~RecordingHost() {
  Flush();
  if (File >= 0) close(File);
}

// The buffer is emptied even when nothing can be written, so it never grows. Partial writes are
// continued and EINTR retried; any other error or a zero-byte write sets Failed, and every later
// record is dropped.
void RecordingHost::Flush() {
  const std::string records = Out.str();
  Out.str("");
  if (File < 0 || Failed || records.empty()) return;
  size_t done = 0;
  while (done < records.size()) {
    const ssize_t n = write(File, records.data() + done, records.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Failed = true;
      return;
    }
    done += static_cast<size_t>(n);
  }
}

bool RecordingHost::Finish() {
  Flush();
  return Good();
}

// The records gathered since the last mark are written out first; the marker then opens the next
// frame's records.
void RecordingHost::MarkFrame() {
  Flush();
  Out << "F\n";
}

// The inner host's tick is logged so that a replay returns the same value at the same call.
int32_t RecordingHost::Tick() {
  const int32_t t = Inner.Tick();
  Out << "T " << t << '\n';
  return t;
}

// Only what differs from the snapshot is written: a "K" line for each of the 256 keys whose Down
// or Pressed changed, "M" for the pointer, "D" for its movement, and "R" only when JoystickChanged
// has just turned on. Replay applies these over the state it already holds, so they must follow
// directly after their "P", "W" or "A" record.
void RecordingHost::LogInputChanges(const KeyTable& before) {
  for (int k = 0; k < 256; ++k)
    if (Keys.Down[k] != before.Down[k] || Keys.Pressed[k] != before.Pressed[k])
      Out << "K " << k << ' ' << Keys.Down[k] << ' ' << Keys.Pressed[k] << '\n';
  if (Keys.MouseX != before.MouseX || Keys.MouseY != before.MouseY)
    Out << "M " << Keys.MouseX << ' ' << Keys.MouseY << '\n';
  if (Keys.MouseMoveX != before.MouseMoveX || Keys.MouseMoveY != before.MouseMoveY)
    Out << "D " << Keys.MouseMoveX << ' ' << Keys.MouseMoveY << '\n';
  if (Keys.JoystickChanged && !before.JoystickChanged) Out << "R\n";
}

void RecordingHost::PumpInput() {
  const KeyTable before = Keys;
  Inner.PumpInput();
  Out << "P\n";
  LogInputChanges(before);
}

void RecordingHost::WarpPointer(int32_t x, int32_t y) {
  // A host takes in its events around a warp: what they changed is input too.
  const KeyTable before = Keys;
  Inner.WarpPointer(x, y);
  Out << "W\n";
  LogInputChanges(before);
}

bool RecordingHost::WindowActive(const HostWindow* window) {
  // A host may take in its events to know the focus: what they changed is input too.
  const KeyTable before = Keys;
  const bool active = Inner.WindowActive(window);
  // A bool streams as 1 or 0; replay compares the field with "1".
  Out << "A " << active << '\n';
  LogInputChanges(before);
  return active;
}

bool RecordingHost::JoystickCaps(JoyCaps& caps) {
  const bool ok = Inner.JoystickCaps(caps);
  // The capabilities are logged even when the call failed, so the record always has the same five
  // fields.
  Out << "C " << ok << ' ' << caps.XMin << ' ' << caps.XMax << ' ' << caps.YMin << ' ' << caps.YMax
      << '\n';
  return ok;
}

bool RecordingHost::JoystickPosition(JoyState& state) {
  const bool ok = Inner.JoystickPosition(state);
  Out << "J " << ok << ' ' << state.X << ' ' << state.Y << ' ' << state.Buttons << '\n';
  return ok;
}

void RecordingHost::Fatal(const std::string& text) {
  Flush();
  Inner.Fatal(text);
  std::abort(); // a host's Fatal never returns
}

ReplayHost::ReplayHost(Host& inner, const std::string& path) : Inner(inner) {
  std::string text, line;
  Opened = ReadTextFile(path, text);
  // A file that does not end in a newline lost its last record.
  CutShort = !text.empty() && text.back() != '\n';
  // Counts only lines that are exactly "F": in "...\nF\nT 5" the F is followed by a newline, so it
  // counts; a line such as "Fx" does not.
  for (size_t at = 0; (at = text.find("\nF", at)) != std::string::npos; ++at)
    if (at + 2 == text.size() || text[at + 2] == '\n') ++RecordedFrames;
  In.str(text);
  Opened = Opened && std::getline(In, line) && line == Signature;
  // Header lines are read up to the first other line, which is kept in Pending so the first Next
  // sees it.
  while (Opened && std::getline(In, line)) {
    if (line.rfind("H ", 0) != 0) {
      Pending = line;
      break;
    }
    Header.push_back(line.substr(2));
  }
}

// Consumes the waiting line only when it starts with kind. A mismatch or the end of the file sets
// Ended for good, so every later call fails and replay stops following a recording that went out
// of step.
bool ReplayHost::Next(char kind, std::string& rest) {
  if (Ended) return false;
  if (Pending.empty() && !std::getline(In, Pending)) {
    Ended = true;
    return false;
  }
  if (Pending[0] != kind) {
    Ended = true;
    return false;
  }
  rest = Pending.size() > 2 ? Pending.substr(2) : "";
  Pending.clear();
  return true;
}

// An optional record: a mismatch leaves the line pending and does not end the replay.
bool ReplayHost::NextIf(char kind) {
  if (Ended) return false;
  if (Pending.empty() && !std::getline(In, Pending)) return false;
  if (Pending.empty() || Pending[0] != kind) return false;
  Pending.clear();
  return true;
}

void ReplayHost::WarpPointer(int32_t, int32_t) {
  // Recordings made before warps were recorded hold no record for them.
  if (NextIf('W')) ApplyInputChanges();
}

std::string ReplayFault(const std::string& path, const ReplayHost& replay, int64_t played) {
  if (replay.CutShort) return path + " is cut short: its last line is incomplete";
  // Empty when the file is complete and every recorded frame was played; with 100 frames and 40
  // played, the message names frame 41 of 100.
  if (played >= replay.RecordedFrames) return "";
  return path + " went out of step with the game at frame " + std::to_string(played + 1) + " of " +
         std::to_string(replay.RecordedFrames) +
         ": it was made with other content or another version of the game";
}

bool ReplayHost::MarkFrame() {
  std::string rest;
  return Next('F', rest);
}

int32_t ReplayHost::Tick() {
  std::string rest;
  // Once the recording has ended, the last tick read is returned, so the clock seen by the game
  // stands still.
  if (!Next('T', rest)) return LastTick;
  std::istringstream r(rest);
  if (!(r >> LastTick)) Ended = true;
  return LastTick;
}

void ReplayHost::PumpInput() {
  // The real window stays alive, but what it reports is not the recorded game's input.
  const KeyTable recorded = Keys;
  Inner.PumpInput();
  // The inner host still handles the window's events, but Keys is restored so that input comes
  // only from the recording.
  Keys = recorded;
  std::string rest;
  if (Next('P', rest)) ApplyInputChanges();
}

// Applies "K", "M", "D" and "R" lines over the current Keys until another kind of line, which
// stays in Pending for the next Next. A "K" line whose key is outside 0..255 is read and ignored.
void ReplayHost::ApplyInputChanges() {
  for (;;) {
    if (Pending.empty() && !std::getline(In, Pending)) return;
    std::istringstream r(Pending.size() > 2 ? Pending.substr(2) : "");
    if (Pending[0] == 'K') {
      int key = 0, down = 0, pressed = 0;
      r >> key >> down >> pressed;
      if (key >= 0 && key < 256) {
        Keys.Down[key] = down;
        Keys.Pressed[key] = pressed;
      }
    } else if (Pending[0] == 'M') {
      r >> Keys.MouseX >> Keys.MouseY;
    } else if (Pending[0] == 'D') {
      r >> Keys.MouseMoveX >> Keys.MouseMoveY;
    } else if (Pending[0] == 'R') {
      Keys.JoystickChanged = true;
    } else {
      return;
    }
    Pending.clear();
  }
}

void ReplayHost::Fatal(const std::string& text) {
  Inner.Fatal(text);
  std::abort();
}

bool ReplayHost::WindowActive(const HostWindow*) {
  std::string rest;
  // Without an "A" record the window counts as inactive, and no input changes are applied.
  if (!Next('A', rest)) return false;
  ApplyInputChanges();
  return rest == "1";
}

bool ReplayHost::JoystickCaps(JoyCaps& caps) {
  std::string rest;
  if (!Next('C', rest)) return false;
  std::istringstream r(rest);
  int ok = 0;
  r >> ok >> caps.XMin >> caps.XMax >> caps.YMin >> caps.YMax;
  // Any nonzero recorded flag counts as success.
  return ok;
}

bool ReplayHost::JoystickPosition(JoyState& state) {
  std::string rest;
  if (!Next('J', rest)) return false;
  std::istringstream r(rest);
  int ok = 0;
  r >> ok >> state.X >> state.Y >> state.Buttons;
  return ok;
}

int32_t ReplayPace::Wait(int32_t now, int32_t recorded) {
  // The first call fixes Offset from the clock and the recorded tick as they are then. Each call
  // then measures how far the recorded tick runs ahead of the clock shifted by Offset, and only a
  // wait of 1 to 999 is returned; anything else gives 0.
  if (!Started) Offset = TickSince(now, recorded);
  Started = true;
  const int32_t ahead = TickSince(recorded, TickSince(now, Offset));
  return ahead > 0 && ahead < 1000 ? ahead : 0;
}

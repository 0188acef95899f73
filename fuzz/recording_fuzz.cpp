// Recordings of any content: replayed record by record until they end or stop making
// sense, with the pace a replay keeps computed for every frame.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "media/input.h"
#include "media/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost inner;
  ReplayHost replay(inner, FuzzFile("game.rec", data, size));
  if (!replay.Good()) return 0;
  int32_t start = -1;
  UseRecordingHeader(replay.Header, start);
  ReplayPace pace;
  for (int frame = 0; frame < 100000 && replay.MarkFrame(); ++frame) {
    replay.Tick();
    replay.PumpInput();
    replay.WindowActive(nullptr);
    JoyState stick;
    replay.JoystickPosition(stick);
    const int32_t wait = pace.Wait(frame * 16, replay.RecordedTick());
    if (wait < 0 || wait >= 1000) __builtin_trap();
  }
  return 0;
}

// Music files of any content, as a clip names them (MIDI, MOD, XM, MP3, a disc track, a
// WAV): loaded on the music device or refused, measured, started and stopped; a WAV goes
// through the wave reader into a sound buffer. The first byte picks the kind, the rest is
// the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "host/sdl/sdl_music.h"
#include "host/sdl/sdl_sound.h"
#include "media/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SdlSoundDevice* sound = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return new SdlSoundDevice;
  }();
  static SdlMusicDevice music;
  if (size == 0) return 0;
  static const char* const names[] = {"TUNE.MID", "TUNE.MOD", "TUNE.XM", "TUNE.MP3",
                                      "TRACK01.OGG", "TUNE.WAV"};
  const int kind = data[0] % 6;
  const std::string path = FuzzFile(names[kind], data + 1, size - 1);
  if (kind == 5) {
    try {
      TIWave wave(path);
      sound->FreeBuffer(sound->CreateBuffer(wave));
    } catch (const WaveError&) {
    }
    return 0;
  }
  if (!music.Load(path)) return 0;
  const double seconds = music.Length();
  if (!(seconds >= 0)) __builtin_trap();
  if (music.Play(data[0] & 8)) {
    music.SetVolume(0);
    music.SetVolume(100);
    music.Halt();
  }
  music.Free();
  return 0;
}

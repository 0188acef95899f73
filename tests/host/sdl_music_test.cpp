#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "host/sdl/sdl_music.h"
#include "host/sdl/sdl_sound.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "media/mod_play.h"
#include "media/music.h"
#include "media/sound.h"
#include "support/temp_dir.h"
#include "world/clip_start.h"
#include "world/level.h"

namespace {

// The loudest sample the disk driver wrote between two byte offsets of its file.
int Loudest(const std::string& file, uintmax_t from, uintmax_t to) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from & ~uintmax_t{1}));
  int loudest = 0;
  int16_t sample = 0;
  for (uintmax_t at = from & ~uintmax_t{1};
       at + 2 <= to && in.read(reinterpret_cast<char*>(&sample), 2); at += 2)
    loudest = std::max(loudest, std::abs(int{sample}));
  return loudest;
}

} // namespace

// Every kind of music of the default content through SDL's disk driver, which writes what
// would be heard into a file in real time: heard, silenced by the switch, heard again.
TEST(SdlMusic, TheSwitchSilencesAndRestoresEveryKindOnTheOutput) {
  TempDir dir;
  const std::string out = dir / "out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  HeadlessHost host;
  SetContentRoot(VORLIN_DATA_DIR);
  {
    SdlSoundDevice sound;
    ASSERT_TRUE(sound.Opened());
    SetSoundDevice(&sound);
    OpenSound();
    SdlMusicDevice music;
    SetMusicDevice(&music);
    ASSERT_TRUE(InitModules());
    InstallClipPlayer();
    const char* const kinds[] = {"MUSIC/MACHINES.XM", "MUSIC/MORNING.MID", "MUSIC/LULLABY.MP3",
                                 "CDAUDIO_01", "MUSIC/MUSICBOX.WAV"};
    auto size = [&] { return std::filesystem::file_size(out); };
    for (const char* kind : kinds) {
      Level.Clips[30].Music = kind;
      Level.Clips[30].MusicLoop = true;
      MusicOn = true;
      const uintmax_t start = size();
      StartClip(30);
      SDL_Delay(500);
      const uintmax_t heard = size();
      MusicOn = false;
      ApplyMusicSwitch();
      SDL_Delay(150);
      const uintmax_t off = size();
      SDL_Delay(400);
      const uintmax_t silent = size();
      MusicOn = true;
      ApplyMusicSwitch();
      SDL_Delay(150);
      const uintmax_t on = size();
      SDL_Delay(400);
      const uintmax_t again = size();
      StopMusic();
      EXPECT_GT(Loudest(out, start, heard), 1000) << kind;
      EXPECT_EQ(Loudest(out, off, silent), 0) << kind;
      EXPECT_GT(Loudest(out, on, again), 1000) << kind;
    }
    CloseMusic();
    SetMusicDevice(nullptr);
    CloseSound();
    SetSoundDevice(nullptr);
  }
  SetContentRoot(".");
}

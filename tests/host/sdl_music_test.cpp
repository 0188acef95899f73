#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <vector>
#include <sys/stat.h>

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

void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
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

// MIDI is played as MIDI whatever the name says. A damaged MIDI file under a module's name
// once locked the module player's MIDI reader, and the next such load waited for ever; a
// named pipe held the load in open(). Any of these stalls the program, so a watchdog ends
// the test instead of letting it hang.
TEST(SdlMusic, MidiUnderAModuleNameLoadsAsMidiAndNothingStallsALoad) {
  TempDir dir;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  HeadlessHost host;
  SdlSoundDevice sound;
  ASSERT_TRUE(sound.Opened());
  SdlMusicDevice music;
  ASSERT_TRUE(music.Opened());

  std::ifstream tune(std::string(VORLIN_DATA_DIR) + "/MUSIC/MORNING.MID", std::ios::binary);
  WriteBytes(dir / "MORNING.XM", std::string(std::istreambuf_iterator<char>(tune), {}));
  // A track that claims 2 GB after a short header.
  WriteBytes(dir / "DAMAGED.XM",
             std::string("MThd\0\0\0\6\0\0\0\1\0`MTrk\x7f\xff\xff\xff\0\x90<@", 26));
  ASSERT_EQ(mkfifo((dir / "PIPE.MID").c_str(), 0600), 0);

  auto loads = std::async(std::launch::async, [&] {
    std::vector<bool> loaded;
    for (const char* name : {"DAMAGED.XM", "DAMAGED.XM", "MORNING.XM", "PIPE.MID", "MORNING.XM"})
      loaded.push_back(music.Load(dir / name));
    return loaded;
  });
  if (loads.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "a music load is still waiting after a minute";
    std::_Exit(1); // the stalled load cannot be undone
  }
  const std::vector<bool> loaded = loads.get();
  // The damaged file may load or not; only the loads after it matter.
  EXPECT_TRUE(loaded[2]);
  EXPECT_FALSE(loaded[3]);
  EXPECT_TRUE(loaded[4]);
  EXPECT_TRUE(music.Play(false));
  music.Free();
}

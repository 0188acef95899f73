#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/g3d.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_music.h"
#include "host/sdl/sdl_sound.h"
#include "media/clip_player.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "media/mod_play.h"
#include "media/music.h"
#include "media/sound.h"
#include "support/test_bank.h"
#include "tools/content/media_files.h"
#include "tools/content/music.h"
#include "tools/content/wav.h"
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

// The audio output of the devices opened from now on goes to the file, at the pace it
// would be heard.
void UseDiskAudio(const std::string& file) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Two seconds of held organ chords over a bass, without a rest from the first step to the
// last: any silence on the output is a gap the player left.
const char* const LoopSong = R"(
title Loop
tempo 120
steps 4
voice chord program 19 sample pad volume 120 pan 64
voice bass program 33 sample saw volume 110 pan 64
part A
chord C4 4 E4 4 G4 4 C5 4
bass  C3 4 C3 4 G2 4 C3 4
order A
)";

// The loop song as a recording of exactly its own length, as one that loops should be.
SoundClip LoopRecording(const Song& song) {
  SoundClip sound;
  sound.Samples = RenderSong(song, sound.Rate);
  const size_t frames = size_t(song.Length) * sound.Rate * 60 / (song.Tempo * song.Steps);
  sound.Samples.resize(frames * 2);
  return sound;
}

// The longest run of silence, in ms, in the disk driver's 44100 Hz 16-bit stereo output
// between two byte offsets, from the first sound on: 10 ms pieces whose loudest sample is
// below -40 dB count as silent.
int LongestSilence(const std::string& file, uintmax_t from, uintmax_t to) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from & ~uintmax_t{3}));
  std::vector<int16_t> piece(441 * 2);
  int longest = 0, run = 0;
  bool heard = false;
  for (uintmax_t at = from & ~uintmax_t{3}; at + piece.size() * 2 <= to; at += piece.size() * 2) {
    if (!in.read(reinterpret_cast<char*>(piece.data()), std::streamsize(piece.size() * 2))) break;
    int loudest = 0;
    for (int16_t v : piece) loudest = std::max(loudest, std::abs(int{v}));
    const bool silent = loudest < 328;
    heard = heard || !silent;
    run = silent && heard ? run + 10 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

} // namespace

// Every kind of music of the default content through SDL's disk driver, which writes what
// would be heard into a file in real time: heard, silenced by the switch, heard again.
TEST(SdlMusic, TheSwitchSilencesAndRestoresEveryKindOnTheOutput) {
  TempDir dir;
  const std::string out = dir / "out.raw";
  UseDiskAudio(out);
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

// A looping piece of each kind through SDL's disk driver, which writes what would be heard
// into a file at the pace it would be heard. A timed clip without music starts after the
// piece, then the piece goes round twice: it is heard across each loop point without a gap
// of 100 ms, and the timed clip plays once and ends.
TEST(SdlMusic, EveryKindLoopsWithoutAGapPastATimedClip) {
  TempDir out;
  const std::string file = out / "out.raw";
  UseDiskAudio(file);
  HeadlessHost host;
  TestContentFolder content;
  const Song song = ReadSong(LoopSong, "loop.txt");
  const SoundClip recording = LoopRecording(song);
  std::filesystem::create_directories(content.Dir / "MUSIC");
  std::filesystem::create_directories(content.Dir / "CD");
  auto write = [&](const char* name, const Bytes& bytes) {
    std::ofstream(content.Dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  write("MUSIC/LOOP.MID", WriteMidi(song));
  write("MUSIC/LOOP.XM", WriteXm(song));
  write("MUSIC/LOOP.MOD", WriteMod(song));
  write("MUSIC/LOOP.WAV", EncodeWav(recording.Samples, recording.Rate, 16, 2));
  write("MUSIC/LOOP.MP3", EncodeMp3(recording));
  write("CD/TRACK01.OGG", EncodeOggVorbis(recording));
  const int32_t loopMs = song.Length * 60000 / (song.Tempo * song.Steps);

  SdlSoundDevice sound;
  ASSERT_TRUE(sound.Opened());
  SetSoundDevice(&sound);
  OpenSound();
  {
    SdlMusicDevice music;
    ASSERT_FALSE(music.SoundFont().empty()) << "no General MIDI soundfont installed";
    SetMusicDevice(&music);
    ASSERT_TRUE(InitModules());
    InstallClipPlayer();
    ClipStuff& timed = Level.Clips[41];
    timed = ClipStuff{};
    timed.Timed = true;
    timed.Frames[0].Duration = 300;
    timed.Frames[1].Duration = 200;
    const char* const pieces[] = {"MUSIC/LOOP.MID", "MUSIC/LOOP.XM",  "MUSIC/LOOP.MOD",
                                  "MUSIC/LOOP.WAV", "MUSIC/LOOP.MP3", "CDAUDIO_01"};
    for (const char* piece : pieces) {
      Level.Clips[40].Music = piece;
      Level.Clips[40].MusicLoop = true;
      MusicOn = true;
      // The pieces are loaded ahead, as when a level starts.
      PrepareClipMusic(true);
      const uintmax_t start = std::filesystem::file_size(file);
      const uint32_t begun = SDL_GetTicks();
      auto frame = [&] {
        host.SetTick(static_cast<int32_t>(SDL_GetTicks()));
        AdvanceFrameClock();
        PollMusic();
        if (ClipPlaying) ShowClipFrame(Level, content.G);
      };
      host.SetTick(static_cast<int32_t>(begun));
      StartClip(40);
      SDL_Delay(200);
      host.SetTick(static_cast<int32_t>(SDL_GetTicks()));
      StartClip(41);
      const uint32_t timedStart = SDL_GetTicks();
      int starts = 1;
      uint32_t ended = 0;
      bool was = ClipPlaying;
      while (SDL_GetTicks() - begun < uint32_t(2 * loopMs + 600)) {
        frame();
        starts += ClipPlaying && !was;
        if (was && !ClipPlaying) ended = SDL_GetTicks();
        was = ClipPlaying;
        SDL_Delay(10);
      }
      const uintmax_t end = std::filesystem::file_size(file);
      StopMusic();
      const int silence = LongestSilence(file, start, end);
      std::printf("%s: longest silence over two loops %d ms\n", piece, silence);
      EXPECT_LT(silence, 100) << piece;
      EXPECT_EQ(starts, 1) << piece;
      EXPECT_FALSE(ClipPlaying) << piece;
      // It ended within the run, not before its key frames' 500 ms (how much later depends
      // on how busy the machine is).
      EXPECT_GT(ended, 0u) << piece;
      EXPECT_GE(double(ended - timedStart), 450.0) << piece;
      EXPECT_GT(Loudest(file, end - 44100, end), 1000) << piece << ": still heard at the end";
    }
    CloseMusic();
    SetMusicDevice(nullptr);
  }
  CloseSound();
  SetSoundDevice(nullptr);
}

// MIDI plays with the soundfont the settings name, else the installed one; what is missing
// is said.
TEST(SoundFonts, TheChosenOneElseTheInstalledOneElseASilenceThatIsSaid) {
  TempDir dir;
  const std::string mine = dir / "Mine.sf2", installed = dir / "GM.sf2";
  WriteBytes(mine, "RIFF");
  WriteBytes(installed, "RIFF");
  const std::string missing = dir / "Gone.sf2";
  const struct {
    std::string Chosen;
    std::vector<std::string> Installed;
    std::string Found;
    const char* Said; // a part of the complaint; nullptr: none
  } cases[] = {
      {"", {missing, installed}, installed, nullptr},
      {mine, {installed}, mine, nullptr},
      {missing, {installed}, installed, "cannot be read; MIDI music plays with"},
      {"", {missing}, "", "MIDI music is silent"},
      {missing, {}, "", "MIDI music is silent"},
  };
  for (const auto& c : cases) {
    std::string complaint = "old";
    EXPECT_EQ(FindSoundFont(c.Chosen, c.Installed, complaint), c.Found) << c.Chosen;
    if (c.Said)
      EXPECT_NE(complaint.find(c.Said), std::string::npos) << complaint;
    else
      EXPECT_EQ(complaint, "") << c.Chosen;
  }
}

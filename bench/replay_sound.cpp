// vorlin-replay-sound: replays a recorded game at its recorded pace with the game's real
// sound and music devices on SDL's disk driver, which writes the mixed output to a file as
// it would be heard, then measures it: the silences while looping music was meant to play,
// what each clip start cost the frame, and whether the level ended through its exit. Run by
// hand (scripts/replay-sound runs it over the solution replays); the figures go into notes,
// never into a test's pass or fail.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/settings.h"
#include "game/game.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "host/sdl/sdl_music.h"
#include "host/sdl/sdl_sound.h"
#include "media/content_path.h"
#include "media/music.h"
#include "media/recording.h"
#include "media/sound.h"
#include "media/video.h"
#include "world/clip_start.h"
#include "world/level.h"
#include "world/shell.h"
#include "world/world_sound.h"

namespace {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct ClipStartStuff {
  int32_t Clip;
  double Ms;
};
std::vector<ClipStartStuff> ClipStarts;

// The clip player, timed: the music and video work a clip start does in its frame.
void TimedPlayClip(int32_t clip) {
  const double start = NowMs();
  PlayClip(clip);
  ClipStarts.push_back({clip, NowMs() - start});
}

// Where the output file was at a frame, and whether looping music was meant to be heard.
struct MarkStuff {
  uintmax_t Offset;
  bool Meant;
};

uintmax_t FileSize(const std::string& file) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

// The longest silence (10 ms pieces of 44100 Hz 16-bit stereo whose loudest sample is below
// -40 dB) inside stretches where music was meant to play, and how many such silences
// lasted a second or more.
void MeasureSilences(const std::string& file, const std::vector<MarkStuff>& marks,
                     int& longestMs, int& overSecond) {
  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> piece(441 * 2);
  const uintmax_t bytes = piece.size() * 2;
  longestMs = overSecond = 0;
  int run = 0;
  size_t mark = 0;
  for (uintmax_t at = 0; in.read(reinterpret_cast<char*>(piece.data()), std::streamsize(bytes));
       at += bytes) {
    while (mark + 1 < marks.size() && marks[mark + 1].Offset <= at) ++mark;
    int loudest = 0;
    for (int16_t v : piece) loudest = std::max(loudest, std::abs(int{v}));
    const bool meant = !marks.empty() && marks[mark].Offset <= at && marks[mark].Meant;
    if (meant && loudest < 328) {
      run += 10;
      if (run == 1000) ++overSecond;
    } else {
      run = 0;
    }
    longestMs = std::max(longestMs, run);
  }
}

} // namespace

// The game on the host and the headless surface, with its sound on the device.
void AttachGame(Host& host, HeadlessSurface& surface, SdlSoundDevice& sound) {
  static const char window = 0;
  SetSoundDevice(&sound);
  SetHost(&host);
  GameSurface = &surface;
  GameWindow = reinterpret_cast<const HostWindow*>(&window);
  WorldG3D = &GameView;
}

// Every clip of the bank with music or a video started in turn on the first level, its
// music prepared as a level's start prepares it: what the start cost, and the slowest of
// the next 30 frames' music and video work (polls, pictures and the video's sound).
int MeasureClipStarts(const std::string& data) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  HeadlessHost host;
  HeadlessSurface surface;
  SetContentRoot(data);
  SdlSoundDevice sound;
  AttachGame(host, surface, sound);
  SdlMusicDevice music;
  SetMusicDevice(&music);
  StartProgram(0);
  double worst = 0;
  for (int32_t n = 0; n < ClipCount; ++n) {
    const ClipStuff& clip = Level.Clips[n];
    if (clip.Music.empty() && clip.Video.empty()) continue;
    if (VideoPlaying) CloseVideo();
    StopMusic();
    ClipPlaying = false;
    PrepareClipMusic(true);
    const double start = NowMs();
    PlayClip(n);
    const double cost = NowMs() - start;
    double after = 0;
    for (int f = 0; f < 30; ++f) {
      SDL_Delay(16);
      host.Advance(16);
      const double t = NowMs();
      PollMusic();
      if (VideoPlaying) ShowVideo();
      after = std::max(after, NowMs() - t);
    }
    worst = std::max({worst, cost, after});
    std::printf("clip %2d %-22s %-18s %-15s start %6.2f ms, then at most %5.2f ms a frame\n", n,
                clip.Name.c_str(), clip.Music.c_str(), clip.Video.c_str(), cost, after);
  }
  if (VideoPlaying) CloseVideo();
  CloseMusic();
  std::printf("the costliest: %.2f ms\n", worst);
  SetMusicDevice(nullptr);
  CloseSound();
  SetSoundDevice(nullptr);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--clip-starts") return MeasureClipStarts(argv[2]);
  if (argc != 4) {
    std::fprintf(stderr, "usage: vorlin-replay-sound DATA RECORDING OUTPUT.raw\n"
                         "       vorlin-replay-sound --clip-starts DATA\n");
    return 2;
  }
  const std::string data = argv[1], recording = argv[2], out = argv[3];
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  HeadlessHost inner;
  HeadlessSurface surface;
  SetContentRoot(data);
  ReplayHost replay(inner, recording);
  int32_t startLevel = -1;
  if (!replay.Good() || !UseRecordingHeader(replay.Header, startLevel)) {
    std::fprintf(stderr, "%s is no recorded game\n", recording.c_str());
    return 1;
  }
  SdlSoundDevice sound;
  if (!sound.Opened()) {
    std::fprintf(stderr, "the disk audio driver does not open\n");
    return 1;
  }
  AttachGame(replay, surface, sound);
  SdlMusicDevice music;
  SetMusicDevice(&music);

  const double loading = NowMs();
  StartProgram(startLevel);
  const double loaded = NowMs() - loading;
  ClipPlayer = TimedPlayClip;
  std::vector<MarkStuff> marks;
  ReplayPace pace;
  int32_t frames = 0;
  double slowest = 0, slowestPoll = 0;
  const double begun = NowMs();
  while (!QuitRequested && replay.MarkFrame()) {
    const int32_t wait = pace.Wait(static_cast<int32_t>(SDL_GetTicks()), replay.RecordedTick());
    if (wait > 0) SDL_Delay(static_cast<Uint32>(wait));
    // The frame's own poll finds nothing left to do after this one: its music work is here.
    const double polling = NowMs();
    PollMusic();
    slowestPoll = std::max(slowestPoll, NowMs() - polling);
    const double start = NowMs();
    try {
      DrawFrame();
    } catch (const std::exception&) {
    }
    slowest = std::max(slowest, NowMs() - start);
    ++frames;
    marks.push_back({FileSize(out), ClipState.MusicClip >= 0 && ClipState.MusicLoop && MusicOn});
  }
  const double seconds = (NowMs() - begun) / 1000;
  const bool exitReached = FadeDone && FadeAction == 2;
  const std::string level =
      Player.LevelIndex >= 0 && static_cast<size_t>(Player.LevelIndex) < LevelList.Names.size()
          ? LevelList.Names[Player.LevelIndex]
          : "?";
  CloseMusic();
  SetMusicDevice(nullptr);
  CloseSound();
  SetSoundDevice(nullptr);
  SetHost(&inner);

  int longest = 0, overSecond = 0;
  MeasureSilences(out, marks, longest, overSecond);
  size_t meantFrames = 0;
  for (const MarkStuff& m : marks) meantFrames += m.Meant;
  ClipStartStuff worst{-1, 0};
  for (const ClipStartStuff& c : ClipStarts)
    if (c.Ms >= worst.Ms) worst = c;
  std::printf("%s: %d frames in %.1f s, %s; looping music meant in %.0f%% of the frames; "
              "longest silence then %d ms, %d of a second or more; %zu clip starts, the "
              "costliest %.2f ms (clip %d, %s); slowest music poll %.2f ms; slowest frame "
              "%.1f ms; start-up with the level's load %.0f ms\n",
              level.c_str(), frames, seconds, exitReached ? "exit reached" : "EXIT NOT REACHED",
              marks.empty() ? 0.0 : 100.0 * double(meantFrames) / double(marks.size()), longest,
              overSecond, ClipStarts.size(), worst.Ms, worst.Clip,
              worst.Clip >= 0 && worst.Clip < ClipCount
                  ? (Level.Clips[worst.Clip].Music + " " + Level.Clips[worst.Clip].Video).c_str()
                  : "-",
              slowestPoll, slowest, loaded);
  for (const ClipStartStuff& c : ClipStarts)
    std::printf("  clip %d (%s%s%s): %.2f ms\n", c.Clip, Level.Clips[c.Clip].Name.c_str(),
                Level.Clips[c.Clip].Music.empty() ? "" : ", ",
                Level.Clips[c.Clip].Music.c_str(), c.Ms);
  return exitReached ? 0 : 1;
}

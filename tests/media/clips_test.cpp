/*
 * Tests the clip player, music and video playback against fake sound and music devices and a
 * headless host. ClipsTest installs FakeSound and FakeMusic as the global devices, then loads a
 * bank and a content folder built from ClipSections. Each test drives time by setting the host
 * tick in Frame, which advances the frame clock, polls music and shows a clip frame while a clip
 * plays. The fakes record which files were loaded and whether music is audible, so restarts, the
 * music switch and clip endings are checked from outside. Free-standing tests cover music kind
 * detection, key frame poses, caption layout and the AVI encoder and decoder.
 */
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "content/bank.h"
#include "engine/g3d.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/cd_audio.h"
#include "media/clip_player.h"
#include "media/frame_clock.h"
#include "media/mod_play.h"
#include "media/music.h"
#include "media/music_device.h"
#include "media/sound.h"
#include "media/sound_device.h"
#include "media/video.h"
#include "media/video_decoder.h"
#include "media/wav.h"
#include "support/test_bank.h"
#include "tools/content/media_files.h"
#include "world/clip_start.h"
#include "world/level.h"

// Holds only the data size that FakeSound copies from the wave, so buffers can be created and
// deleted without samples.
struct DeviceBuffer {
  uint32_t Bytes;
};

namespace {

// One music stream that is heard when it plays, is not held and has volume.
class FakeMusic : public MusicDevice {
public:
  // Only the file name of each loaded path is kept, in call order, so tests compare against names
  // like TRACK05.OGG wherever the content folder lies.
  std::vector<std::string> Loads;
  bool Loaded = false, Playing = false, Held = false, Loop = false;
  int32_t Volume = 100;
  double Seconds = 0;
  size_t Queued = 0, Streamed = 0;

  bool Opened() const override { return true; }
  bool Load(const std::string& path) override {
    Loads.push_back(std::filesystem::path(path).filename().string());
    // An empty path fails the load, yet it is still recorded in Loads; every load also clears play
    // and hold state and resets the volume to 100.
    Loaded = !path.empty();
    Playing = Held = false;
    Volume = 100;
    return Loaded;
  }
  void Free() override { Loaded = Playing = Held = false; }
  // Play starts only when something is loaded; Loop records whether the caller asked the device
  // itself to loop.
  bool Play(bool loop) override {
    Playing = Loaded;
    Held = false;
    Loop = loop;
    return Loaded;
  }
  // Hold is set only while playing, so a stopped stream never reports Paused.
  void Pause() override { Held = Playing; }
  void Resume() override { Held = false; }
  void Halt() override { Playing = Held = false; }
  bool Active() const override { return Playing; }
  bool Paused() const override { return Playing && Held; }
  double Length() const override { return Seconds; }
  void SetVolume(int32_t percent) override { Volume = percent; }
  bool StreamFormat(int32_t& rate, int32_t& channels) const override {
    rate = 22050;
    channels = 2;
    return true;
  }
  // Queued counts frames since the last ClearStream, while Streamed counts every frame ever
  // queued; the video test checks Streamed.
  void QueueStream(const int16_t*, size_t frames) override {
    Queued += frames;
    Streamed += frames;
  }
  size_t StreamQueued() const override { return 0; }
  void ClearStream() override { Queued = 0; }

  // Audible means playing, not held and above zero volume, so a pause or a volume of 0 both count
  // as silence.
  bool Heard() const { return Playing && !Held && Volume > 0; }
  // The music runs to its end.
  void End() { Playing = Held = false; }
};

// Plain voices for WAV music: heard while playing above -10000.
class FakeSound : public SoundDevice {
public:
  struct Voice {
    bool Playing = false;
    int32_t Volume = 0;
  };
  std::map<int, Voice> Voices;
  // Four voices beyond ChannelVoices; only voices at ChannelVoices and above count toward Heard.
  int VoiceCount() const override { return ChannelVoices + 4; }
  DeviceBuffer* CreateBuffer(const TIWave& wave) override {
    return new DeviceBuffer{wave.DataSize};
  }
  void FreeBuffer(DeviceBuffer* b) override { delete b; }
  // The map's operator[] creates a voice on first use, so Play, Stop or SetVolumePan on an unknown
  // voice adds it.
  void Play(int voice, DeviceBuffer*, uint32_t, bool) override { Voices[voice].Playing = true; }
  void Stop(int voice) override { Voices[voice].Playing = false; }
  // find keeps this const and leaves unknown voices absent instead of adding them.
  bool Playing(int voice) const override {
    auto v = Voices.find(voice);
    return v != Voices.end() && v->second.Playing;
  }
  void SetVolumePan(int voice, int32_t volume, int32_t) override { Voices[voice].Volume = volume; }
  // A voice at or above ChannelVoices counts as heard while it plays above -10000, the level this
  // fake treats as silence.
  bool Heard() const {
    for (const auto& [n, v] : Voices)
      if (n >= ChannelVoices && v.Playing && v.Volume > -10000) return true;
    return false;
  }
};

// Written as MUSIC/SONG.WAV in SetUp, so the WAV clip and LoadSound find a real file.
std::vector<uint8_t> SmallWave() {
  return {'R', 'I', 'F', 'F', 40,  0,   0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't', ' ',
          16,  0,   0,   0,   1,   0,   1,   0,   0x40, 0x1F, 0,   0,   0x40, 0x1F, 0,   0,
          1,   0,   8,   0,   'd', 'a', 't', 'a', 4,    0,    0,   0,   1,    2,    3,   4};
}

// Clips 0..5 with music of every kind; 10..12 timed; a content folder with a disc.
const char* const ClipSections = R"(
[Clip 0]
Name=Module
Music=MUSIC/SONG.XM
MusicLoop=TRUE
[Clip 1]
Name=Midi
Music=MUSIC/SONG.MID
MusicLoop=TRUE
[Clip 2]
Name=Mp3
Music=MUSIC/SONG.MP3
MusicLoop=TRUE
[Clip 3]
Name=Disc
Music=CDAUDIO_05
MusicLoop=TRUE
[Clip 4]
Name=Wav
Music=MUSIC/SONG.WAV
MusicLoop=TRUE
[Clip 5]
Name=Disc once
Music=CDAUDIO_05
[Clip 10]
Name=Skip the first
Cinemascope=FALSE
Frame_0_A=(0,0,0),(0,0,0)
Frame_0_Duration=0
Frame_1_A=(100,200,300),(0,0,0)
Frame_1_B=(300,400,500),(1000,2000,3000)
Frame_1_Duration=2000
Frame_1_A_AmbientLightPercent=50
Frame_1_B_AmbientLightPercent=100
Frame_1_Text=ONE|TWO
[Clip 11]
Name=Two frames
Cinemascope=TRUE
Frame_0_A=(0,0,0),(0,0,0)
Frame_0_Duration=1000
Frame_1_A=(0,0,0),(0,0,0)
Frame_1_Duration=500
)";

class ClipsTest : public ::testing::Test {
protected:
  // Each device is set before the call that opens it. The tick is set to 1000 before
  // ResetFrameClock because the tests expect key frames to start at 1000.
  void SetUp() override {
    SetSoundDevice(&Sound);
    OpenSound();
    SetMusicDevice(&Music);
    InitModules();
    InstallClipPlayer();
    SetClipWindow({&Surface, nullptr});
    std::filesystem::create_directories(Content.Dir / "MUSIC");
    WriteBytes(Content.Dir / "MUSIC/SONG.WAV", SmallWave());
    LoadBank("Standard.bnk", "High", Content.G);
    MusicOn = true;
    Host.SetTick(1000);
    ResetFrameClock();
  }
  // Undoes SetUp in reverse order, and clears ClipState so the next test starts with no clip.
  void TearDown() override {
    CloseMusic();
    ClipState = ClipStateStuff{};
    SetMusicDevice(nullptr);
    CloseSound();
    SetSoundDevice(nullptr);
  }
  // Creates TRACK01.OGG up to TRACK0N.OGG; the two-digit names hold only for up to nine tracks.
  // Their content is text, which the fake music device never reads.
  void Disc(int tracks) {
    std::filesystem::create_directories(Content.Dir / "CD");
    for (int t = 1; t <= tracks; ++t)
      WriteTextFile(Content.Dir / ("CD/TRACK0" + std::to_string(t) + ".OGG"), "track");
  }
  bool Heard() const { return Music.Heard() || Sound.Heard(); }
  // One frame of the clip player at the given time.
  void Frame(int32_t tick) {
    // The tick is set before the clock advances, so this frame sees the new time.
    Host.SetTick(tick);
    AdvanceFrameClock();
    PollMusic();
    if (ClipPlaying) ShowClipFrame(Level, Content.G);
  }

  HeadlessHost Host;
  HeadlessSurface Surface;
  FakeSound Sound;
  FakeMusic Music;
  TestContentFolder Content{ClipSections};
};

} // namespace

// A name ending in MOD counts as a module even without a dot, but one ending in XM without a dot
// does not. CDAUDIO_ needs at least two characters after it to count as a disc track, and
// non-digits leave track -1. Any other name, the empty one included, counts as WAV.
TEST(MusicKind, TheFileNameTellsTheKind) {
  const struct {
    const char* Name;
    MusicKind Kind;
    int32_t Track;
  } cases[] = {
      {"MUSIC/MARCH.MOD", MusicKind::Module, -1},
      {"music/machines.xm", MusicKind::Module, -1},
      {"PAYMOD", MusicKind::Module, -1},
      {"MUSIC/FAKEXM", MusicKind::Wav, -1},
      {"song.mid", MusicKind::Midi, -1},
      {"LULLABY.MP3", MusicKind::Mp3, -1},
      {"CDAUDIO_05", MusicKind::CdTrack, 5},
      {"cdaudio_01", MusicKind::CdTrack, 1},
      {"CDAUDIO_123", MusicKind::CdTrack, 123},
      {"CDAUDIO_5", MusicKind::Wav, -1},
      {"CDAUDIO_X1", MusicKind::CdTrack, -1},
      {"MUSIC/BOX.WAV", MusicKind::Wav, -1},
      {"", MusicKind::Wav, -1},
  };
  for (const auto& c : cases) {
    // Starting at 99 shows that MusicKindOf always writes the track, -1 for every kind but a disc
    // track.
    int32_t track = 99;
    EXPECT_EQ(MusicKindOf(c.Name, track), c.Kind) << c.Name;
    EXPECT_EQ(track, c.Track) << c.Name;
  }
}

// Clip 5 plays CDAUDIO_05 without looping.
TEST_F(ClipsTest, ADiscTrackPlaysThatTrackOnlyOnDiscsOfFiveAndSeven) {
  for (int tracks : {5, 7}) {
    // Each round starts from an empty CD folder, so tracks from the previous round do not count.
    std::filesystem::remove_all(Content.Dir / "CD");
    Disc(tracks);
    Music.Loads.clear();
    StartClip(5);
    EXPECT_EQ(CdAudio.From, 5);
    // On five tracks the last is played to the end; on seven the range stops before 6.
    EXPECT_EQ(CdAudio.To, tracks == 5 ? 0 : 6);
    EXPECT_EQ(Music.Loads, std::vector<std::string>{"TRACK05.OGG"});
    // Ending the track and running a frame shows that a non-looping disc track stops instead of
    // moving on to track 6.
    Music.End();
    Frame(1100);
    EXPECT_EQ(CdAudioMode(), "stopped");
    EXPECT_EQ(Music.Loads, std::vector<std::string>{"TRACK05.OGG"}) << "no track after 5";
    StopMusic();
  }
}

// Covers looping MIDI, MP3 and disc clips: when the music ends, the same file is loaded a second
// time, it is heard, Loop is set and LastClip is unchanged.
TEST_F(ClipsTest, LoopingMusicThatEndedStartsItsClipAgain) {
  Disc(7);
  for (int clip : {1, 2, 3}) {
    Music.Loads.clear();
    StartClip(clip);
    Frame(1100);
    ASSERT_EQ(Music.Loads.size(), 1u) << clip;
    Music.End();
    Frame(1200);
    EXPECT_EQ(Music.Loads.size(), 2u) << clip;
    EXPECT_EQ(Music.Loads[1], Music.Loads[0]);
    EXPECT_TRUE(Music.Heard());
    EXPECT_TRUE(Music.Loop) << clip << ": the device loops it without a gap";
    EXPECT_EQ(LastClip, clip);
  }
}

// Looping music that ends starts again alone: a timed clip without music started after it,
// or the flight whose music it is, plays once and ends however often the music comes round.
TEST_F(ClipsTest, LoopingMusicRestartsAloneAndEveryTimedClipEnds) {
  Disc(7);
  const struct {
    const char* Name;
    int Music; // the clip whose music loops
    int Then;  // a timed clip without music started after it; -1 none
  } cases[] = {
      {"MIDI, then a timed clip", 1, 11},
      {"MP3, then a timed clip", 2, 11},
      {"a disc track, then a timed clip", 3, 11},
      {"a flight with looping MIDI", 12, -1},
      {"a flight with a looping disc track", 13, -1},
  };
  // Clips 12 and 13 copy timed clip 11 and add looping MIDI or a looping disc track, making
  // flights that carry their own music.
  Level.Clips[12] = Level.Clips[11];
  Level.Clips[12].Music = "MUSIC/SONG.MID";
  Level.Clips[12].MusicLoop = true;
  Level.Clips[13] = Level.Clips[12];
  Level.Clips[13].Music = "CDAUDIO_05";
  for (const auto& c : cases) {
    // Each case resets tick and clock, so its key frames again start at 1000.
    Host.SetTick(1000);
    ResetFrameClock();
    Music.Loads.clear();
    StartClip(c.Music);
    if (c.Then >= 0) StartClip(c.Then);
    // The clip whose ending is timed: the later clip when one follows, otherwise the flight
    // itself.
    const int timed = c.Then >= 0 ? c.Then : c.Music;
    ASSERT_TRUE(ClipPlaying) << c.Name;
    Frame(1100);
    Music.End();
    Frame(1116);
    EXPECT_EQ(Music.Loads.size(), 2u) << c.Name << ": the music starts again";
    EXPECT_EQ(Music.Loads[1], Music.Loads[0]) << c.Name;
    EXPECT_EQ(ClipState.KeyFrameStart, 1000) << c.Name << ": the flight goes on";
    // ends begins at 1 for the ending at 1116. Each ending should cost exactly one reload, hence 1
    // + ends loads at the close.
    int32_t ended = 0, ends = 1;
    for (int32_t f = 0; f < 300; ++f) {
      // Frames are 16 ms apart from 1132. f % 25 == 24 ends the music at f = 24, 49, ... 299:
      // twelve more endings.
      const int32_t tick = 1132 + 16 * f;
      if (f % 25 == 24) Music.End(), ++ends;
      Frame(tick);
      // ended keeps the first tick with no clip; the check below fails if the clip ever comes back
      // after it.
      if (!ClipPlaying && !ended) ended = tick;
      EXPECT_TRUE(!ended || !ClipPlaying) << c.Name << ": back at " << tick;
    }
    // Two key frames of 1000 and 500 ms from 1000.
    EXPECT_NEAR(ended, 2520, 20) << c.Name;
    EXPECT_EQ(LastClip, timed) << c.Name;
    EXPECT_EQ(Music.Loads.size(), size_t(1 + ends)) << c.Name;
    EXPECT_TRUE(Music.Heard()) << c.Name;
    StopMusic();
  }
}

// For each music kind: switching off silences it, held music does not restart, switching on
// restores it, and music started while the switch is off stays silent.
TEST_F(ClipsTest, TheMusicSwitchSilencesAndRestoresEveryKind) {
  Disc(7);
  for (int clip : {0, 1, 2, 3, 4}) {
    MusicOn = true;
    StartClip(clip);
    EXPECT_TRUE(Heard()) << clip;
    MusicOn = false;
    ApplyMusicSwitch();
    EXPECT_FALSE(Heard()) << clip;
    // Held music is no music that ended: nothing starts again.
    const size_t loads = Music.Loads.size();
    Frame(1100);
    EXPECT_EQ(Music.Loads.size(), loads) << clip;
    EXPECT_FALSE(Heard()) << clip;
    MusicOn = true;
    ApplyMusicSwitch();
    EXPECT_TRUE(Heard()) << clip;
    // Started while the switch is off, music is silent from its start.
    StopMusic();
    MusicOn = false;
    StartClip(clip);
    EXPECT_FALSE(Heard()) << clip;
    StopMusic();
  }
}

// Clip 1 gets no music and a missing video; clip 3 asks for track 9 on a seven-track disc.
TEST_F(ClipsTest, MissingMusicPlaysNothingAndNeverRestarts) {
  // A disc without track 9, and no video file.
  Disc(7);
  for (int clip : {1, 3}) {
    Level.Clips[clip].Music = clip == 1 ? "" : "CDAUDIO_09";
    if (clip == 1) Level.Clips[clip].Video = "MUSIC/NONE.AVI";
    Music.Loads.clear();
    StartClip(clip);
    for (int f = 1; f <= 5; ++f) Frame(1000 + 16 * f);
    // FakeMusic records even an empty path, so an empty Loads shows Load was never called.
    EXPECT_TRUE(Music.Loads.empty()) << clip;
    EXPECT_FALSE(VideoPlaying);
  }
}

// Clip 10's frame 0 lasts 0 ms and is skipped; frame 1 moves camera X from 100 to 300 over 2000
// ms.
TEST_F(ClipsTest, AZeroKeyFrameIsSkippedAndTheNextLastsItsDuration) {
  StartClip(10);
  ASSERT_TRUE(ClipPlaying);
  // Already at the start tick, the player is on key frame 1.
  Frame(1000);
  EXPECT_EQ(ClipState.KeyFrame, 1);
  Frame(2000);
  EXPECT_TRUE(ClipPlaying);
  EXPECT_EQ(Content.G.CameraX, 200) << "halfway from 100 to 300";
  Frame(3000);
  EXPECT_TRUE(ClipPlaying) << "2000 ms are not over at 2000";
  Frame(3001);
  EXPECT_FALSE(ClipPlaying);
}

TEST_F(ClipsTest, KeyFramesFollowEachOtherThenTheClipEnds) {
  StartClip(11);
  Frame(1500);
  EXPECT_EQ(ClipState.KeyFrame, 0);
  // One past frame 0's 1000 ms, frame 1 begins. Its start is this frame's tick, 2001, so its 500
  // ms end at 2501 and the clip stops at 2502.
  Frame(2001);
  EXPECT_EQ(ClipState.KeyFrame, 1);
  EXPECT_EQ(ClipState.KeyFrameStart, 2001);
  Frame(2501);
  EXPECT_TRUE(ClipPlaying);
  Frame(2502);
  EXPECT_FALSE(ClipPlaying);
}

TEST_F(ClipsTest, HalfwayThroughAKeyFrameEveryValueIsHalfway) {
  const KeyFrameStuff& k = Level.Clips[10].Frames[1];
  // Each camera value halfway between A and B: (100,200,300) to (300,400,500) gives 200, 300, 400,
  // and rotation 0 to (1000,2000,3000) gives 500, 1000, 1500.
  const ClipPoseStuff pose = ClipPose(k, 0.5f);
  const float want[6] = {200, 300, 400, 500, 1000, 1500};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pose.Camera[i], want[i]) << i;
  // 75 % of the normal light 8704: 6528.
  EXPECT_EQ(pose.Light, 6528);
  // Light at 50 % and 100 % of 8704 gives 4352 and 8704.
  EXPECT_EQ(ClipPose(k, 0).Light, 4352);
  EXPECT_EQ(ClipPose(k, 1).Light, 8704);
}

// A sound the world starts during a barred clip is heard from the clip's camera: full and
// in the middle where the camera is, not from the bars' camera at the world's origin.
TEST_F(ClipsTest, SoundsInABarredClipAreHeardFromItsCamera) {
  // Both camera poses of each key frame are set to the same point, so the camera stays at
  // (6000,1000,6000) where the sound is then played.
  ClipStuff& clip = Level.Clips[11];
  ASSERT_TRUE(clip.Cinemascope);
  for (KeyFrameStuff& k : clip.Frames) {
    const int32_t at[6] = {6000, 1000, 6000, 4096, 0, 0};
    std::copy(at, at + 6, k.CameraA);
    std::copy(at, at + 6, k.CameraB);
  }
  // LoadSound fills drop from the WAV; the test deletes it at the end.
  TSoundBuffer* drop = nullptr;
  LoadSound("MUSIC/SONG.WAV", drop);
  StartClip(11);
  Frame(1100);
  PlaySoundAt(6000, 1000, 6000, 254, drop, Content.G);
  EXPECT_EQ(Sound.Voices[0].Volume, -20);
  delete drop;
}

// Lines are 0.06 apart with the last at 0.825, so with three lines the first stands at 0.825 - 2 *
// 0.06 = 0.705.
TEST(Captions, LinesStandAboveTheLastAtSixHundredthsApart) {
  const std::vector<CaptionLine> two = CaptionLines("ONE|TWO");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].Text, "ONE");
  EXPECT_FLOAT_EQ(two[0].Y, 0.765f);
  EXPECT_EQ(two[1].Text, "TWO");
  EXPECT_FLOAT_EQ(two[1].Y, 0.825f);
  const std::vector<CaptionLine> one = CaptionLines("ALONE");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(one[0].Y, 0.825f);
  EXPECT_FLOAT_EQ(CaptionLines("A|B|C")[0].Y, 0.705f);
}

// Once the clip ends, its MIDI keeps playing and LastClip stays 11.
TEST_F(ClipsTest, AButtonEndsTheClipButItsMusicPlaysOn) {
  Level.Clips[11].Music = "MUSIC/SONG.MID";
  StartClip(11);
  EXPECT_TRUE(ClipPlaying);
  ClipPlaying = false; // what a button does
  Frame(1100);
  EXPECT_TRUE(Music.Heard());
  EXPECT_EQ(LastClip, 11);
}

namespace {

// A film of `count` pictures at 10 a second, each a flat colour that tells its number.
Film TestFilm(int count) {
  // Each picture's bytes all equal i * 255 / count: for 20 pictures, 0, 12, 25 ... 242.
  Film film;
  film.Width = 64;
  film.Height = 48;
  film.Fps = 10;
  for (int i = 0; i < count; ++i)
    film.Pictures.emplace_back(size_t(64 * 48 * 3), static_cast<uint8_t>(i * 255 / count));
  return film;
}

SoundClip TestSound(float seconds) {
  SoundClip sound;
  // Samples are interleaved stereo at the SoundClip's Rate. i / 2 gives both channels of a frame
  // the same value.
  sound.Samples.resize(size_t(seconds * sound.Rate) * 2);
  for (size_t i = 0; i < sound.Samples.size(); ++i)
    sound.Samples[i] = 0.3f * std::sin(float(i / 2) * 0.05f);
  return sound;
}

} // namespace

// 20 pictures at 10 a second carry times 0 to 1900 in 100 ms steps.
TEST(VideoDecoder, AnEncodedFilmDecodesToItsPicturesAndSound) {
  TempDir dir;
  WriteBytes(dir / "film.avi", EncodeAviFilm(TestFilm(20), TestSound(2)));
  VideoDecoder decoder;
  // Asked for 22050 Hz stereo, two seconds of sound should come to 44100 frames.
  ASSERT_TRUE(decoder.Open(dir / "film.avi", 22050, 2));
  EXPECT_TRUE(decoder.HasPictures());
  EXPECT_TRUE(decoder.HasSound());
  VideoFrame frame;
  int pictures = 0;
  int64_t last = -1;
  while (decoder.NextFrame(frame)) {
    EXPECT_EQ(frame.Width, 64);
    EXPECT_EQ(frame.Height, 48);
    EXPECT_EQ(frame.Rgb.size(), 64u * 48 * 3);
    EXPECT_GT(frame.TimeMs, last);
    last = frame.TimeMs;
    ++pictures;
  }
  EXPECT_EQ(pictures, 20);
  EXPECT_EQ(last, 1900);
  EXPECT_TRUE(decoder.AtEnd());
  // Two seconds of stereo, give or take the encoder's last block.
  const size_t frames = decoder.TakeSound().size() / 2;
  EXPECT_NEAR(double(frames), 44100.0, 2500.0);
}

// Garbage and a missing file both fail to open, and NextFrame then yields nothing.
TEST(VideoDecoder, WhatIsNoVideoDoesNotOpen) {
  TempDir dir;
  WriteTextFile(dir / "text.avi", "RIFF not really a film");
  VideoDecoder decoder;
  EXPECT_FALSE(decoder.Open(dir / "text.avi", 22050, 2));
  EXPECT_FALSE(decoder.Open(dir / "missing.avi", 22050, 2));
  VideoFrame frame;
  EXPECT_FALSE(decoder.NextFrame(frame));
}

TEST_F(ClipsTest, AVideoFillsTheWindowThenHandsOverToTheNextClip) {
  std::filesystem::create_directories(Content.Dir / "VIDEO");
  WriteBytes(Content.Dir / "VIDEO/FILM.AVI", EncodeAviFilm(TestFilm(10), TestSound(1)));
  ClipStuff& film = Level.Clips[20];
  film.Video = "VIDEO/FILM.AVI";
  film.NextClip = 11;
  // The window's second member reports the drawable size, here 640 x 480; SetUp passes nullptr.
  SetClipWindow({&Surface, [](int32_t& w, int32_t& h) { w = 640, h = 480; }});
  StartClip(20);
  ASSERT_TRUE(VideoPlaying);
  EXPECT_EQ(LastClip, 20);
  // The file opens off the frame; its pictures start from the frame that finds it open.
  while (VideoOpening()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int32_t tick = 1000;
  // 20 ms steps; the loop ends when the video stops, about one second after 1000.
  for (; VideoPlaying && tick < 4000; tick += 20) {
    Host.SetTick(tick);
    ShowVideo();
  }
  EXPECT_FALSE(VideoPlaying);
  EXPECT_NEAR(tick, 2000, 100) << "the film lasts a second";
  EXPECT_EQ(Surface.RgbPresents, 10) << "each picture once";
  EXPECT_EQ(Surface.RgbWidth, 64);
  EXPECT_EQ(Surface.RgbW, 640);
  EXPECT_EQ(Surface.RgbH, 480);
  // Streamed counts frames queued at the 22050 Hz stereo format FakeMusic reports, so one second
  // is about 22050.
  EXPECT_NEAR(double(Music.Streamed), 22050.0, 2000.0) << "the film's second of sound";
  EXPECT_TRUE(ClipPlaying);
  // With the film over, NextClip 11 has started.
  EXPECT_EQ(LastClip, 11);

  // A widescreen view: the film keeps its 4:3 shape in the middle, not stretched.
  SetClipWindow({&Surface, [](int32_t& w, int32_t& h) { w = 854, h = 480; }});
  StartClip(20);
  while (VideoOpening()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // tick carries on from the first loop, so the host clock does not go backwards.
  for (; VideoPlaying && tick < 8000; tick += 20) {
    Host.SetTick(tick);
    ShowVideo();
  }
  // At 854 x 480 a 4:3 picture fitting the height is 640 wide, centred with (854 - 640) / 2 = 107
  // on the left.
  EXPECT_EQ(Surface.RgbX, 107);
  EXPECT_EQ(Surface.RgbW, 640);
  EXPECT_EQ(Surface.RgbH, 480);
}

// CloseVideo ends the film early and still starts its NextClip.
TEST_F(ClipsTest, CloseVideoSkipsToTheNextClip) {
  std::filesystem::create_directories(Content.Dir / "VIDEO");
  WriteBytes(Content.Dir / "VIDEO/FILM.AVI", EncodeAviFilm(TestFilm(10), TestSound(1)));
  Level.Clips[20].Video = "VIDEO/FILM.AVI";
  Level.Clips[20].NextClip = 11;
  StartClip(20);
  ASSERT_TRUE(VideoPlaying);
  CloseVideo();
  EXPECT_FALSE(VideoPlaying);
  EXPECT_TRUE(ClipPlaying);
  EXPECT_EQ(LastClip, 11);
}

#include <map>

#include <gtest/gtest.h>

#include "engine/g3d.h"
#include "host/headless/headless_host.h"
#include "media/content_path.h"
#include "media/sound.h"
#include "media/sound_device.h"
#include "media/wav.h"
#include "support/temp_dir.h"

// The fake device's samples.
struct DeviceBuffer {
  uint32_t Bytes;
};

namespace {

// A device that remembers what it was asked to do.
class FakeDevice : public SoundDevice {
public:
  struct Voice {
    DeviceBuffer* Buffer = nullptr;
    bool Playing = false, Loop = false;
    int32_t Volume = 0, Pan = 0;
    int Starts = 0;
  };
  std::map<int, Voice> Voices;
  int Created = 0, Freed = 0;

  int VoiceCount() const override { return ChannelVoices + 4; }
  DeviceBuffer* CreateBuffer(const TIWave& wave) override {
    ++Created;
    return new DeviceBuffer{wave.DataSize};
  }
  void FreeBuffer(DeviceBuffer* b) override {
    for (auto& [n, v] : Voices)
      if (v.Buffer == b) v.Playing = false;
    ++Freed;
    delete b;
  }
  void Play(int voice, DeviceBuffer* b, uint32_t, bool loop) override {
    Voice& v = Voices[voice];
    v.Buffer = b;
    v.Playing = true;
    v.Loop = loop;
    ++v.Starts;
  }
  void Stop(int voice) override { Voices[voice].Playing = false; }
  bool Playing(int voice) const override {
    auto v = Voices.find(voice);
    return v != Voices.end() && v->second.Playing;
  }
  void SetVolumePan(int voice, int32_t volume, int32_t pan) override {
    Voices[voice].Volume = volume;
    Voices[voice].Pan = pan;
  }
};

std::vector<uint8_t> SmallWave() {
  std::vector<uint8_t> b = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V', 'E',
                            'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   1,   0,
                            0x40, 0x1F, 0,   0,   0x40, 0x1F, 0, 0, 1,   0,   8,   0,
                            'd',  'a',  't', 'a', 4,    0,    0, 0, 1,   2,   3,   4};
  return b;
}

class SoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteBytes(Dir / "beep.wav", SmallWave());
    WriteBytes(Dir / "bad.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'J', 'U', 'N', 'K'});
    SetContentRoot(Dir.Path.string());
    SetSoundDevice(&Device);
    OpenSound();
    G3DStart(64, 48, G, nullptr);
    G3DSetCamera(0, 0, 0, 0, 0, 0, G);
    SetHearRange(8192, G);
  }
  void TearDown() override {
    delete Beep;
    SetSoundDevice(nullptr);
    SetContentRoot(".");
  }
  HeadlessHost Host;
  TempDir Dir;
  FakeDevice Device;
  G3DStuff G;
  TSoundBuffer* Beep = nullptr;
};

} // namespace

// Worked by hand with the hearing range 8192: att = 10000 - dist * 10000 / 8192, volume
// = att * (Volume / 2 + 384) / 512 - 10000, pan = 4 * cx within +-10000.
TEST_F(SoundTest, VolumeAndPanFollowDistanceAndSide) {
  LoadSound("BEEP.WAV", Beep);
  ASSERT_NE(Beep->Buffer, nullptr);
  struct Case {
    int32_t x, z, volume, expectedVolume, expectedPan;
  } cases[] = {
      {0, 0, 254, -20, 0}, // at the camera
      {0, 0, 0, -2500, 0},
      {0, 8192, 200, -10000, 0},       // at the hearing range: silent
      {0, 8192, 255, 0, 0},            // unless at full volume
      {1000, 0, 254, -1238, 4000},     // att 10000 - 1220 = 8780; 8780 * 511 / 512 = 8762
      {-5000, 0, 254, -6111, -10000},  // att 10000 - 6103 = 3897; 3897 * 511 / 512 = 3889
      {3000, 4000, 254, -6111, 10000}, // 5000 away on the diagonal, far to the right
      {0, 2048, 100, -3643, 0},        // att 10000 - 2500 = 7500; 7500 * 434 / 512 = 6357
  };
  for (const Case& c : cases) {
    for (auto& [n, v] : Device.Voices) v.Playing = false;
    PlaySoundAt(c.x, 0, c.z, c.volume, Beep, G);
    const FakeDevice::Voice& v = Device.Voices[0];
    EXPECT_EQ(v.Volume, c.expectedVolume) << c.x << "," << c.z << " v" << c.volume;
    EXPECT_EQ(v.Pan, c.expectedPan) << c.x << "," << c.z;
  }
}

TEST_F(SoundTest, AllChannelsPlayingTakesTheLast) {
  LoadSound("beep.wav", Beep);
  for (int i = 0; i < 256; ++i) PlaySoundAt(0, 0, 0, 254, Beep, G);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(Device.Voices[v].Starts, 1) << v;
  PlaySoundAt(0, 0, 0, 254, Beep, G);
  EXPECT_EQ(Device.Voices[255].Starts, 2);
  EXPECT_EQ(Device.Voices[0].Starts, 1);
  // The camera moves: the channels follow; stopping stops them all.
  G3DSetCamera(100000, 0, 0, 0, 0, 0, G);
  UpdateAllSounds(G);
  EXPECT_EQ(Device.Voices[17].Volume, -10000);
  StopAllSounds();
  EXPECT_FALSE(Device.Playing(17));
}

TEST_F(SoundTest, PlainPlaybackUsesItsOwnVoices) {
  TSoundBuffer* none = nullptr;
  PlaySound(none, false); // an empty variable does nothing
  LoadSound("beep.wav", Beep);
  PlaySound(Beep, false);
  const auto plain = Device.Voices.find(256);
  ASSERT_NE(plain, Device.Voices.end());
  EXPECT_TRUE(plain->second.Playing);
  EXPECT_EQ(plain->second.Volume, 0);
  PlaySound(Beep, true); // looping replaces it
  int looping = 0;
  for (auto& [n, v] : Device.Voices) looping += v.Playing && v.Loop;
  EXPECT_EQ(looping, 1);
  // Loading again releases the old sample.
  LoadSound("beep.wav", Beep);
  EXPECT_EQ(Device.Freed, 1);
}

// A sound that finished forgets its voice: once another sound has the voice, stopping the
// first or changing its volume leaves the other alone, and playing it again takes a voice
// of its own.
TEST_F(SoundTest, AFinishedSoundLeavesItsOldVoiceToTheNext) {
  LoadSound("beep.wav", Beep);
  TSoundBuffer* music = nullptr;
  LoadSound("beep.wav", music);
  PlaySound(Beep, false);
  int voice = 256;
  while (voice < 260 && Device.Voices[voice].Buffer != Beep->Buffer) ++voice;
  ASSERT_TRUE(Device.Playing(voice));
  Device.Voices[voice].Playing = false; // the beep ends
  // The plain voices go round: the music comes to the beep's old voice.
  for (int i = 0; i < 4 && Device.Voices[voice].Buffer != music->Buffer; ++i)
    PlaySound(music, true);
  ASSERT_EQ(Device.Voices[voice].Buffer, music->Buffer);
  const int starts = Device.Voices[voice].Starts;
  Beep->Stop();
  Beep->SetVolume(-10000);
  EXPECT_TRUE(Device.Playing(voice)) << "the music plays on";
  EXPECT_EQ(Device.Voices[voice].Volume, 0);
  PlaySound(Beep, false);
  EXPECT_TRUE(Device.Playing(voice));
  EXPECT_EQ(Device.Voices[voice].Buffer, music->Buffer);
  EXPECT_EQ(Device.Voices[voice].Starts, starts) << "the beep took another voice";
  delete music;
}

TEST_F(SoundTest, MissingAndMalformedFilesAreSilent) {
  LoadSound("missing.wav", Beep);
  ASSERT_NE(Beep, nullptr);
  EXPECT_EQ(Beep->Buffer, nullptr);
  EXPECT_TRUE(Host.Messages.empty());
  LoadSound("bad.wav", Beep);
  EXPECT_EQ(Beep->Buffer, nullptr);
  ASSERT_EQ(Host.Messages.size(), 1u);
  EXPECT_EQ(Host.Messages[0], "Not a wave file");
  PlaySoundAt(0, 0, 0, 254, Beep, G);
  EXPECT_TRUE(Device.Voices.empty());
}

TEST(SoundOff, WithoutADeviceEverythingIsSilent) {
  HeadlessHost host;
  SetSoundDevice(nullptr);
  OpenSound();
  EXPECT_FALSE(SoundOn());
  TSoundBuffer* b = nullptr;
  LoadSound("anything.wav", b);
  EXPECT_EQ(b, nullptr);
  PlaySound(b, false);
  StopAllSounds();
}

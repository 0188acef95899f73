/*
 * Builds a PCM WAV file in memory for each of three formats, loads it through TIWave and checks
 * that an SdlSoundDevice on SDL's dummy driver can play, stop and free its buffer. The driver is
 * chosen through the environment before the device is constructed. Each buffer plays on voice 3
 * and on voice 257, above 256. Freeing the buffer is expected to stop voice 257, which is still
 * playing it.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "host/sdl/sdl_sound.h"
#include "media/wav.h"
#include "support/temp_dir.h"

// The dummy audio driver plays into nothing, but it plays.
TEST(SdlSound, SamplesOfSeveralFormatsPlayAndStop) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlSoundDevice device;
  ASSERT_TRUE(device.Opened());
  EXPECT_EQ(device.VoiceCount(), 256 + 32);
  TempDir dir;
  struct Format {
    uint16_t channels, bits;
    uint32_t rate;
  } formats[] = {{1, 8, 11025}, {2, 16, 22050}, {1, 16, 44100}};
  for (const Format& f : formats) {
    // Block align is bytes per frame: stereo 16-bit gives 2 * 16 / 8 = 4, so 4000 frames make
    // 16000 data bytes.
    const uint16_t align = uint16_t(f.channels * f.bits / 8);
    const uint32_t bytes = 4000 * align;
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
      b.push_back(uint8_t(v));
      b.push_back(uint8_t(v >> 8));
    };
    // The RIFF size counts everything after this field: 36 header bytes up to the data size, plus
    // the data itself.
    u32(36 + bytes);
    for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
    u32(16);
    u16(1);
    u16(f.channels);
    u32(f.rate);
    u32(f.rate * align);
    u16(align);
    u16(f.bits);
    for (char c : std::string("data")) b.push_back(uint8_t(c));
    u32(bytes);
    for (uint32_t i = 0; i < bytes; ++i) b.push_back(uint8_t(i * 7));
    WriteBytes(dir / "s.wav", b);
    TIWave wave(dir / "s.wav");
    DeviceBuffer* buffer = device.CreateBuffer(wave);
    ASSERT_NE(buffer, nullptr) << f.bits << " bits";
    device.SetVolumePan(3, -600, 2000);
    device.Play(3, buffer, 0, false);
    EXPECT_TRUE(device.Playing(3));
    device.Play(257, buffer, bytes / 2, true);
    EXPECT_TRUE(device.Playing(257));
    device.Stop(3);
    EXPECT_FALSE(device.Playing(3));
    device.FreeBuffer(buffer); // stops what still plays it
    EXPECT_FALSE(device.Playing(257));
  }
}

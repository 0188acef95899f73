// The sound output behind the sound buffers: samples, voices, volume and pan.
#pragma once

#include <cstdint>

class TIWave;
struct DeviceBuffer; // a sample in the device's own form

class SoundDevice {
public:
  virtual ~SoundDevice() = default;

  // Voices 0..255 play positional copies of samples; the voices after them play samples
  // plainly (interface sounds, music, clip samples).
  static constexpr int ChannelVoices = 256;
  virtual int VoiceCount() const = 0;

  // The device's copy of a wave's samples; nullptr when its format cannot be played.
  virtual DeviceBuffer* CreateBuffer(const TIWave& wave) = 0;
  // Stops every voice playing the sample, then releases it.
  virtual void FreeBuffer(DeviceBuffer* buffer) = 0;

  // Plays the sample on the voice (replacing what the voice played) from the given byte
  // offset of the wave's data, once or looping.
  virtual void Play(int voice, DeviceBuffer* buffer, uint32_t offset, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual bool Playing(int voice) const = 0;
  // Volume in hundredths of a decibel (0 full, -10000 silent); pan -10000 (left only) to
  // 10000 (right only), attenuating the other side by as many hundredths of a decibel.
  virtual void SetVolumePan(int voice, int32_t volume, int32_t pan) = 0;
};

// The device OpenSound opens; the program sets it before. None: every sound stays silent.
void SetSoundDevice(SoundDevice* device);

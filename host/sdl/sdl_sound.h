// The sound device on SDL_mixer: 256 positional channels and the plain voices after them.
#pragma once

#include "media/sound_device.h"

class SdlSoundDevice : public SoundDevice {
public:
  // Opens the audio output; Opened() tells whether that worked (no device: silence).
  SdlSoundDevice();
  ~SdlSoundDevice() override;
  bool Opened() const { return Open; }

  int VoiceCount() const override;
  DeviceBuffer* CreateBuffer(const TIWave& wave) override;
  void FreeBuffer(DeviceBuffer* buffer) override;
  void Play(int voice, DeviceBuffer* buffer, uint32_t offset, bool loop) override;
  void Stop(int voice) override;
  bool Playing(int voice) const override;
  void SetVolumePan(int voice, int32_t volume, int32_t pan) override;

private:
  bool Open = false;
};

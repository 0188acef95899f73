// The music device on SDL_mixer: its music stream for modules, MIDI, MP3 and disc tracks,
// and the sound of videos mixed in after everything else.
#pragma once

#include <mutex>
#include <vector>

#include "media/music_device.h"

struct _Mix_Music;

class SdlMusicDevice : public MusicDevice {
public:
  // Uses the audio output the sound device opened; without one every call does nothing.
  SdlMusicDevice();
  ~SdlMusicDevice() override;
  SdlMusicDevice(const SdlMusicDevice&) = delete;
  SdlMusicDevice& operator=(const SdlMusicDevice&) = delete;

  bool Opened() const override { return Open; }
  bool Load(const std::string& path) override;
  void Free() override;
  bool Play(bool loop) override;
  void Pause() override;
  void Resume() override;
  void Halt() override;
  bool Active() const override;
  bool Paused() const override;
  double Length() const override;
  void SetVolume(int32_t percent) override;

  bool StreamFormat(int32_t& rate, int32_t& channels) const override;
  void QueueStream(const int16_t* samples, size_t frames) override;
  size_t StreamQueued() const override;
  void ClearStream() override;

private:
  static void MixStream(void* self, uint8_t* stream, int bytes);

  bool Open = false;
  int Rate = 0, Channels = 0;
  bool SixteenBit = false;
  _Mix_Music* Music = nullptr;
  int32_t Volume = 100;
  bool Held = false;             // paused by Pause (not by a volume of 0)
  mutable std::mutex StreamLock; // the mixer's thread takes samples while the game adds them
  std::vector<int16_t> Stream;
  size_t StreamRead = 0;
};

// The music output behind clips: one music stream (modules, MIDI, MP3, tracks of the
// virtual disc) and one stream of samples for the sound of a video.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MusicDevice {
public:
  virtual ~MusicDevice() = default;

  // Whether music can be heard at all; false without an audio output.
  virtual bool Opened() const = 0;

  // Loads a music file in place of the loaded one, which stops, and sets the volume back to
  // full; false when the file cannot be read or played.
  virtual bool Load(const std::string& path) = 0;
  // Stops and releases the loaded music.
  virtual void Free() = 0;
  // Keeps a fresh copy of each of these files loaded ahead of its Load, so that loading
  // one costs no wait (a MIDI file loads its synthesiser and soundfont); the files asked
  // for before and not now are let go. A device that loads fast may do nothing.
  virtual void Prepare(const std::vector<std::string>& paths) { (void)paths; }
  // Returns once every file Prepare asked for is loaded ahead (or found not to load).
  virtual void WaitPrepared() {}
  // Plays the loaded music from its start, once or looping for ever.
  virtual bool Play(bool loop) = 0;
  // Holds the music where it is; Resume goes on from there.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Stops the music; it plays again only from its start.
  virtual void Halt() = 0;
  // Music is playing or held (not stopped, not run to its end).
  virtual bool Active() const = 0;
  virtual bool Paused() const = 0;
  // Seconds the loaded music lasts; 0 when the format does not tell.
  virtual double Length() const = 0;
  // 0 (silent) .. 100 (full).
  virtual void SetVolume(int32_t percent) = 0;

  // The sample stream of videos: the output's rate and channel count; false without output.
  virtual bool StreamFormat(int32_t& rate, int32_t& channels) const = 0;
  // Appends interleaved 16-bit frames (one sample per channel) to the stream.
  virtual void QueueStream(const int16_t* samples, size_t frames) = 0;
  // Frames queued and not heard yet.
  virtual size_t StreamQueued() const = 0;
  virtual void ClearStream() = 0;
};

// The device the clips play their music on; none: every clip is silent.
void SetMusicDevice(MusicDevice* device);
MusicDevice* GetMusicDevice();

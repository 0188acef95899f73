// The music device on SDL_mixer: its music stream for modules, MIDI, MP3 and disc tracks,
// and the sound of videos mixed in after everything else.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "media/music_device.h"

struct _Mix_Music;

// Where Debian installs General MIDI soundfonts, the system's choice first.
extern const std::vector<std::string> InstalledSoundFonts;

// The soundfont MIDI plays with: `chosen` (the settings' SoundFont) when it can be read,
// else the first of `installed` that can, else "". `complaint` says what is missing ("" when
// nothing is).
std::string FindSoundFont(const std::string& chosen, const std::vector<std::string>& installed,
                          std::string& complaint);

class SdlMusicDevice : public MusicDevice {
public:
  // Uses the audio output the sound device opened; without one every call does nothing.
  // MIDI plays with the soundfont FindSoundFont gives for `soundFont`; what is missing is
  // said once on stderr.
  explicit SdlMusicDevice(const std::string& soundFont = "");
  ~SdlMusicDevice() override;
  SdlMusicDevice(const SdlMusicDevice&) = delete;
  SdlMusicDevice& operator=(const SdlMusicDevice&) = delete;

  bool Opened() const override { return Open; }
  bool Load(const std::string& path) override;
  void Free() override;
  void Prepare(const std::vector<std::string>& paths) override;
  void WaitPrepared() override;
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

  // The soundfont MIDI plays with; "" none.
  const std::string& SoundFont() const { return Font; }

private:
  static void MixStream(void* self, uint8_t* stream, int bytes);
  // The worker: loads the wanted files that have no copy ready, frees spent music.
  void PrepareLoop();
  // The first wanted file without a copy ready; "" none. PrepareLock held.
  std::string NextToPrepare() const;
  // A ready copy of the file, waiting for one being loaded; nullptr when none is wanted.
  _Mix_Music* TakePrepared(const std::string& path);

  bool Open = false;
  int Rate = 0, Channels = 0;
  bool SixteenBit = false;
  _Mix_Music* Music = nullptr;
  int32_t Volume = 100;
  bool Held = false;             // paused by Pause (not by a volume of 0)
  mutable std::mutex StreamLock; // the mixer's thread takes samples while the game adds them
  std::vector<int16_t> Stream;
  size_t StreamRead = 0;

  std::string Font;
  std::mutex PrepareLock; // the worker's state below
  std::condition_variable PrepareWake;
  std::vector<std::string> Wanted;
  std::map<std::string, _Mix_Music*> Ready;
  std::set<std::string> Failed;    // wanted, but would not load
  std::vector<_Mix_Music*> Spent;  // played, freed by the worker
  std::string Loading;             // the file the worker loads now
  bool Quit = false;
  std::thread Worker;
};

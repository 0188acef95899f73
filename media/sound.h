// Sound buffers and positional playback as the rest of the program calls them. Without an
// open sound device every operation does nothing, so the programs run silent.
#pragma once

#include <cstdint>
#include <string>

struct G3DStuff; // the engine instance: camera and hearing range of positional sounds

// One loaded sample. Its device buffer is absent while no sound device is open or when
// the file is missing; every method then does nothing.
class TSoundBuffer {
public:
  TSoundBuffer() = default;
  explicit TSoundBuffer(const std::string& fileName);
  ~TSoundBuffer();
  TSoundBuffer(const TSoundBuffer&) = delete;
  TSoundBuffer& operator=(const TSoundBuffer&) = delete;

  void Play();
  void PlayFromStart();
  void PlayLooping();
  void Stop();
  void Restore();
  void SetPosition(uint32_t offset);
  // Hundredths of a decibel, 0 full to -10000 silent; kept for later plays.
  void SetVolume(int32_t volume);

  // The device's buffer; absent without a device.
  struct DeviceBuffer* Buffer = nullptr;
  // Bytes of sample data.
  uint32_t Size = 0;
  std::string FileName;

private:
  // Plays on a free plain voice from Position, once or looping.
  void Start(bool loop);
  // Whether it still plays on Voice; a voice it finished on, or that another sound took
  // since, is forgotten (Voice -1).
  bool OnVoice();

  uint32_t Position = 0; // where Play starts
  int Voice = -1;        // the plain voice it last played on
  int32_t Volume = 0;
};

// Whether a sound device was opened; false until one is.
bool SoundOn();

// Opens the device once per run (SetSoundDevice). With no device the flag stays off.
void OpenSound();
// Closes the device; the sound-on flag goes off.
void CloseSound();
void SetHearRange(int32_t range, G3DStuff& g3d);
// Releases what the variable held and loads the file (a content name) into a new buffer.
// A missing file gives a silent buffer; a malformed one is reported and is silent too.
void LoadSound(const std::string& fileName, TSoundBuffer*& buffer);
// Plays the sample once from its start, or looping.
void PlaySound(TSoundBuffer*& buffer, bool loop);
// Plays a copy of the sample at a world position with a volume 0..255.
void PlaySoundAt(int32_t x, int32_t y, int32_t z, int32_t volume, TSoundBuffer*& buffer,
                 G3DStuff& g3d);
// Volume and pan of every playing channel for the camera of g3d.
void UpdateAllSounds(G3DStuff& g3d);
void StopAllSounds();

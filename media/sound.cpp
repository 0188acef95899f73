// Sound buffers and the 256 positional channels, over the program's sound device.
#include "media/sound.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/g3d.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/host.h"
#include "media/numbers.h"
#include "media/sound_device.h"
#include "media/wav.h"

namespace {

SoundDevice* Device = nullptr;
bool DeviceOpen = false;
int32_t HearRange = 8192;

struct ChannelStuff {
  int32_t X = 0, Y = 0, Z = 0;
  int32_t Volume = 0;
};
ChannelStuff Channels[SoundDevice::ChannelVoices];
int NextPlainVoice = 0;
// The buffer each voice was last started for: a voice that has gone to another sound since
// is no longer the first one's to stop.
std::vector<const TSoundBuffer*> VoiceOwners;

// The plain voice a buffer plays on: the one it had when that still plays it, else the
// next free one in turn.
int PlainVoice() {
  const int first = SoundDevice::ChannelVoices, count = Device->VoiceCount() - first;
  if (count <= 0) return -1;
  for (int i = 0; i < count; ++i) {
    const int voice = first + (NextPlainVoice + i) % count;
    if (!Device->Playing(voice)) {
      NextPlainVoice = (NextPlainVoice + i + 1) % count;
      return voice;
    }
  }
  const int voice = first + NextPlainVoice;
  NextPlainVoice = (NextPlainVoice + 1) % count;
  return voice;
}

// Volume and pan of a channel heard from the engine's camera.
void PlaceChannel(int voice, const G3DStuff& g) {
  const ChannelStuff& c = Channels[voice];
  const double d[3] = {static_cast<double>(c.X) - g.CameraX, static_cast<double>(c.Y) - g.CameraY,
                       static_cast<double>(c.Z) - g.CameraZ};
  int64_t cam[3];
  for (int row = 0; row < 3; ++row)
    cam[row] = Rounded(g.ViewMatrix[row][0] * d[0] + g.ViewMatrix[row][1] * d[1] +
                       g.ViewMatrix[row][2] * d[2]);
  const int64_t dist =
      Rounded(std::sqrt(double(cam[0] * cam[0] + cam[1] * cam[1] + cam[2] * cam[2])));
  // No hearing range hears nothing; a negative one is taken as none.
  const int64_t att = HearRange > 0 ? std::max<int64_t>(10000 - dist * 10000 / HearRange, 0) : 0;
  int32_t volume = static_cast<int32_t>(att * (c.Volume / 2 + 384) / 512 - 10000);
  if (c.Volume == 255) volume = 0;
  const int32_t pan = static_cast<int32_t>(std::clamp<int64_t>(4 * cam[0], -10000, 10000));
  Device->SetVolumePan(voice, volume, pan);
}

} // namespace

void SetSoundDevice(SoundDevice* device) {
  if (DeviceOpen) CloseSound();
  Device = device;
}

TSoundBuffer::TSoundBuffer(const std::string& fileName) : FileName(fileName) {
  if (!DeviceOpen || !CanRead(fileName)) return;
  try {
    TIWave wave(fileName);
    if (wave.DataSize == 0) return;
    Buffer = Device->CreateBuffer(wave);
    if (Buffer) Size = wave.DataSize;
  } catch (const WaveError& e) {
    // Reported like any failing load, but a bad sample only leaves its sound silent.
    GetHost().ShowMessage(e.what());
  }
}

TSoundBuffer::~TSoundBuffer() {
  Stop();
  if (Voice >= 0 && static_cast<size_t>(Voice) < VoiceOwners.size() && VoiceOwners[Voice] == this)
    VoiceOwners[Voice] = nullptr;
  if (Buffer && Device) Device->FreeBuffer(Buffer);
}

bool TSoundBuffer::OnVoice() {
  if (Voice < 0 || !DeviceOpen) return false;
  const bool ours = static_cast<size_t>(Voice) < VoiceOwners.size() && VoiceOwners[Voice] == this;
  if (ours && Device->Playing(Voice)) return true;
  // Finished, or given to another sound: the voice is forgotten.
  if (ours) VoiceOwners[Voice] = nullptr;
  Voice = -1;
  return false;
}

void TSoundBuffer::Start(bool loop) {
  Voice = PlainVoice();
  if (Voice < 0) return;
  if (static_cast<size_t>(Voice) < VoiceOwners.size()) VoiceOwners[Voice] = this;
  Device->SetVolumePan(Voice, Volume, 0);
  Device->Play(Voice, Buffer, Position, loop);
  Position = 0;
}

void TSoundBuffer::Play() {
  if (!Buffer || !DeviceOpen) return;
  if (OnVoice()) return;
  Start(false);
}

void TSoundBuffer::PlayFromStart() {
  Stop();
  Position = 0;
  Play();
}

void TSoundBuffer::PlayLooping() {
  if (!Buffer || !DeviceOpen) return;
  Stop();
  Start(true);
}

void TSoundBuffer::Stop() {
  if (!Buffer || !OnVoice()) return;
  Device->Stop(Voice);
  VoiceOwners[Voice] = nullptr;
  Voice = -1;
}

void TSoundBuffer::Restore() {
  // SDL keeps its samples in memory: nothing is ever lost.
}

void TSoundBuffer::SetPosition(uint32_t offset) {
  Position = std::min(offset, Size);
}

void TSoundBuffer::SetVolume(int32_t volume) {
  Volume = std::clamp(volume, -10000, 0);
  if (Buffer && OnVoice()) Device->SetVolumePan(Voice, Volume, 0);
}

bool SoundOn() {
  return DeviceOpen;
}

void OpenSound() {
  if (DeviceOpen || !Device) return;
  DeviceOpen = Device->VoiceCount() > SoundDevice::ChannelVoices;
  for (ChannelStuff& c : Channels) c = ChannelStuff{};
  VoiceOwners.assign(static_cast<size_t>(std::max(Device->VoiceCount(), 0)), nullptr);
}

void CloseSound() {
  if (!DeviceOpen) return;
  StopAllSounds();
  DeviceOpen = false;
}

void SetHearRange(int32_t range, G3DStuff&) {
  HearRange = range;
}

void LoadSound(const std::string& fileName, TSoundBuffer*& buffer) {
  if (!DeviceOpen) return;
  delete buffer;
  buffer = new TSoundBuffer(ContentPath(fileName));
}

void PlaySound(TSoundBuffer*& buffer, bool loop) {
  if (!DeviceOpen || !buffer) return;
  if (loop)
    buffer->PlayLooping();
  else
    buffer->PlayFromStart();
}

void PlaySoundAt(int32_t x, int32_t y, int32_t z, int32_t volume, TSoundBuffer*& buffer,
                 G3DStuff& g) {
  if (!DeviceOpen || !buffer || !buffer->Buffer) return;
  int voice = SoundDevice::ChannelVoices - 1;
  for (int v = 0; v < SoundDevice::ChannelVoices - 1; ++v)
    if (!Device->Playing(v)) {
      voice = v;
      break;
    }
  Channels[voice] = {x, y, z, volume};
  PlaceChannel(voice, g);
  Device->Play(voice, buffer->Buffer, 0, false);
}

void UpdateAllSounds(G3DStuff& g) {
  if (!DeviceOpen) return;
  for (int v = 0; v < SoundDevice::ChannelVoices; ++v)
    if (Device->Playing(v)) PlaceChannel(v, g);
}

void StopAllSounds() {
  if (!DeviceOpen) return;
  for (int v = 0; v < SoundDevice::ChannelVoices; ++v)
    if (Device->Playing(v)) Device->Stop(v);
}

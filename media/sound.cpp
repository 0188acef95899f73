// Sound buffers and positional playback without a device: everything stays silent.
#include "media/sound.h"

namespace {

bool DeviceOpen = false;

} // namespace

TSoundBuffer::TSoundBuffer(const std::string& fileName) : FileName(fileName) {}

TSoundBuffer::~TSoundBuffer() {
  Stop();
}

void TSoundBuffer::Play() {}
void TSoundBuffer::PlayFromStart() {}
void TSoundBuffer::PlayLooping() {}
void TSoundBuffer::Stop() {}
void TSoundBuffer::Restore() {}
void TSoundBuffer::SetPosition(uint32_t) {}

bool SoundOn() {
  return DeviceOpen;
}

void OpenSound() {}

void SetHearRange(int32_t, G3DStuff&) {}

void LoadSound(const std::string&, TSoundBuffer*&) {
  // Without a device the variable keeps what it holds: nothing can be loaded into it.
}

void PlaySound(TSoundBuffer*& buffer, bool loop) {
  if (!DeviceOpen || buffer == nullptr || buffer->Buffer == nullptr) return;
  if (loop)
    buffer->PlayLooping();
  else
    buffer->PlayFromStart();
}

void PlaySoundAt(int32_t, int32_t, int32_t, int32_t, TSoundBuffer*& buffer, G3DStuff&) {
  if (!DeviceOpen || buffer == nullptr || buffer->Buffer == nullptr) return;
}

void UpdateAllSounds(G3DStuff&) {}

void StopAllSounds() {}

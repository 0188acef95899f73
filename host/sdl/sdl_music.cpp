// SDL_mixer's music behind the clips' music, and a post-mix stream for videos' sound.
#include "host/sdl/sdl_music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "media/files.h"

namespace {

// What a music file holds, by its first bytes: MIDI ("MThd", or "RIFF" with "RMID"), or
// anything else. None when it cannot be read as a regular file: a named pipe would hold
// the loader in open() for ever.
enum class Content { None, Midi, Other };

Content ContentOf(const std::string& path) {
  int64_t size = 0;
  const FileHandle file = OpenForRead(path, size);
  if (file == NoFile) return Content::None;
  char head[12] = {};
  const int64_t got = ReadAt(file, 0, head, sizeof head);
  CloseFile(file);
  if (got >= 4 && std::memcmp(head, "MThd", 4) == 0) return Content::Midi;
  if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "RMID", 4) == 0)
    return Content::Midi;
  return Content::Other;
}

} // namespace

SdlMusicDevice::SdlMusicDevice() {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) return;
  Rate = rate;
  Channels = channels;
  // The stream is mixed as signed 16-bit samples in the machine's order, as the sound
  // device opens the output.
  SixteenBit = format == AUDIO_S16SYS;
  Mix_SetPostMix(&SdlMusicDevice::MixStream, this);
  Open = true;
}

SdlMusicDevice::~SdlMusicDevice() {
  if (!Open) return;
  Mix_SetPostMix(nullptr, nullptr);
  Free();
}

bool SdlMusicDevice::Load(const std::string& path) {
  if (!Open) return false;
  Free();
  Volume = 100;
  const Content content = ContentOf(path);
  if (content == Content::None) return false;
  if (content == Content::Midi) {
    // MIDI goes to the MIDI player whatever the name says. Under a module's name it would
    // reach the module player's own MIDI reader, which a damaged file leaves locked: every
    // later load of MIDI there would then wait for ever.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    Music = file ? Mix_LoadMUSType_RW(file, MUS_MID, SDL_TRUE) : nullptr;
  } else {
    Music = Mix_LoadMUS(path.c_str());
  }
  return Music != nullptr;
}

void SdlMusicDevice::Free() {
  Held = false;
  if (!Music) return;
  Mix_HaltMusic();
  Mix_FreeMusic(Music);
  Music = nullptr;
}

bool SdlMusicDevice::Play(bool loop) {
  if (!Music) return false;
  if (Mix_PlayMusic(Music, loop ? -1 : 0) != 0) return false;
  Held = false;
  SetVolume(Volume);
  return true;
}

void SdlMusicDevice::Pause() {
  if (!Music) return;
  Held = true;
  Mix_PauseMusic();
}

void SdlMusicDevice::Resume() {
  if (!Music) return;
  Held = false;
  if (Volume > 0) Mix_ResumeMusic();
}

void SdlMusicDevice::Halt() {
  if (!Music) return;
  Held = false;
  Mix_HaltMusic();
}

bool SdlMusicDevice::Active() const {
  return Music && Mix_PlayingMusic() != 0;
}

bool SdlMusicDevice::Paused() const {
  return Music && Held && Mix_PlayingMusic() != 0;
}

double SdlMusicDevice::Length() const {
  if (!Music) return 0;
  const double seconds = Mix_MusicDuration(Music);
  return seconds > 0 ? seconds : 0;
}

void SdlMusicDevice::SetVolume(int32_t percent) {
  Volume = std::clamp(percent, 0, 100);
  if (!Open) return;
  Mix_VolumeMusic(Volume * MIX_MAX_VOLUME / 100);
  // Some decoders keep a whisper at volume 0 (modules): silence is music held.
  if (!Music || Held) return;
  if (Volume == 0)
    Mix_PauseMusic();
  else
    Mix_ResumeMusic();
}

bool SdlMusicDevice::StreamFormat(int32_t& rate, int32_t& channels) const {
  if (!Open || !SixteenBit || Channels < 1 || Channels > 2) return false;
  rate = Rate;
  channels = Channels;
  return true;
}

void SdlMusicDevice::QueueStream(const int16_t* samples, size_t frames) {
  if (!Open || !samples) return;
  std::lock_guard<std::mutex> hold(StreamLock);
  // What was heard is dropped before the queue grows.
  Stream.erase(Stream.begin(), Stream.begin() + static_cast<std::ptrdiff_t>(StreamRead));
  StreamRead = 0;
  Stream.insert(Stream.end(), samples, samples + frames * Channels);
}

size_t SdlMusicDevice::StreamQueued() const {
  if (!Open) return 0;
  std::lock_guard<std::mutex> hold(StreamLock);
  return (Stream.size() - StreamRead) / Channels;
}

void SdlMusicDevice::ClearStream() {
  std::lock_guard<std::mutex> hold(StreamLock);
  Stream.clear();
  StreamRead = 0;
}

void SdlMusicDevice::MixStream(void* self, uint8_t* stream, int bytes) {
  auto* d = static_cast<SdlMusicDevice*>(self);
  if (!d->SixteenBit) return;
  std::lock_guard<std::mutex> hold(d->StreamLock);
  auto* out = reinterpret_cast<int16_t*>(stream);
  const size_t count = std::min(static_cast<size_t>(bytes) / 2, d->Stream.size() - d->StreamRead);
  const int16_t* in = d->Stream.data() + d->StreamRead;
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<int16_t>(std::clamp(out[i] + in[i], -32768, 32767));
  d->StreamRead += count;
}

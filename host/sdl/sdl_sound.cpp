// SDL_mixer behind the sound buffers. Samples are converted once to the output's format;
// volume and pan arrive in hundredths of a decibel and become gains.
#include "host/sdl/sdl_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <vector>

#include "media/wav.h"

namespace {

constexpr int PlainVoices = 32;

// Hundredths of a decibel as a gain 0..1.
double Gain(int32_t hundredths) {
  if (hundredths <= -10000) return 0;
  return std::pow(10.0, std::min(hundredths, 0) / 2000.0);
}

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutId(std::vector<uint8_t>& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// The wave as a file again, for SDL's own reader to convert.
std::vector<uint8_t> WaveFile(const TIWave& wave) {
  const std::vector<uint8_t> format = wave.FormatRecord();
  const bool pcm = wave.Format.FormatTag == 1;
  std::vector<uint8_t> fmt(format.begin(), format.begin() + (pcm ? 16 : 18));
  fmt.insert(fmt.end(), wave.Extra.begin(), wave.Extra.end());
  if (fmt.size() % 2) fmt.push_back(0);
  std::vector<uint8_t> b;
  PutId(b, "RIFF");
  Put32(b, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + wave.Data.size() + wave.Data.size() % 2));
  PutId(b, "WAVE");
  PutId(b, "fmt ");
  Put32(b, static_cast<uint32_t>(fmt.size()));
  b.insert(b.end(), fmt.begin(), fmt.end());
  PutId(b, "data");
  Put32(b, static_cast<uint32_t>(wave.Data.size()));
  b.insert(b.end(), wave.Data.begin(), wave.Data.end());
  if (wave.Data.size() % 2) b.push_back(0);
  return b;
}

} // namespace

// A converted sample and, for starts inside it, the size of one frame of the file's data.
struct DeviceBuffer {
  Mix_Chunk* Chunk = nullptr;
  uint32_t FileBytes = 0;
  std::vector<Mix_Chunk> Tails; // chunks that start part way, kept while they may play
};

SdlSoundDevice::SdlSoundDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(ChannelVoices + PlainVoices);
  Open = true;
}

SdlSoundDevice::~SdlSoundDevice() {
  if (!Open) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlSoundDevice::VoiceCount() const {
  return Open ? ChannelVoices + PlainVoices : 0;
}

DeviceBuffer* SdlSoundDevice::CreateBuffer(const TIWave& wave) {
  if (!Open) return nullptr;
  const std::vector<uint8_t> file = WaveFile(wave);
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) return nullptr;
  auto* buffer = new DeviceBuffer;
  buffer->Chunk = chunk;
  buffer->FileBytes = wave.DataSize;
  return buffer;
}

void SdlSoundDevice::FreeBuffer(DeviceBuffer* buffer) {
  if (!buffer) return;
  if (Open) {
    for (int v = 0; v < VoiceCount(); ++v) {
      Mix_Chunk* playing = Mix_GetChunk(v);
      bool ours = playing == buffer->Chunk;
      for (Mix_Chunk& tail : buffer->Tails) ours = ours || playing == &tail;
      if (ours && Mix_Playing(v)) Mix_HaltChannel(v);
    }
  }
  Mix_FreeChunk(buffer->Chunk);
  delete buffer;
}

void SdlSoundDevice::Play(int voice, DeviceBuffer* buffer, uint32_t offset, bool loop) {
  if (!Open || !buffer || voice < 0 || voice >= VoiceCount()) return;
  Mix_Chunk* chunk = buffer->Chunk;
  if (offset > 0 && buffer->FileBytes > 0) {
    // The same bytes from part way: the offset scaled from the file's data to the output's,
    // kept on a whole output frame (4 bytes: 16-bit stereo).
    const uint64_t at = uint64_t{offset} * chunk->alen / buffer->FileBytes / 4 * 4;
    if (at < chunk->alen) {
      if (buffer->Tails.size() > 8) buffer->Tails.erase(buffer->Tails.begin());
      buffer->Tails.push_back(*chunk);
      Mix_Chunk& tail = buffer->Tails.back();
      tail.allocated = 0;
      tail.abuf = chunk->abuf + at;
      tail.alen = static_cast<Uint32>(chunk->alen - at);
      chunk = &tail;
    }
  }
  Mix_PlayChannel(voice, chunk, loop ? -1 : 0);
}

void SdlSoundDevice::Stop(int voice) {
  if (Open && voice >= 0 && voice < VoiceCount()) Mix_HaltChannel(voice);
}

bool SdlSoundDevice::Playing(int voice) const {
  return Open && voice >= 0 && voice < VoiceCount() && Mix_Playing(voice) != 0;
}

void SdlSoundDevice::SetVolumePan(int voice, int32_t volume, int32_t pan) {
  if (!Open || voice < 0 || voice >= VoiceCount()) return;
  Mix_Volume(voice, static_cast<int>(std::lround(Gain(volume) * MIX_MAX_VOLUME)));
  const double left = pan > 0 ? Gain(-pan) : 1.0, right = pan < 0 ? Gain(pan) : 1.0;
  Mix_SetPanning(voice, static_cast<Uint8>(std::lround(left * 255)),
                 static_cast<Uint8>(std::lround(right * 255)));
}

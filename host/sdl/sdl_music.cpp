// SDL_mixer's music behind the clips' music, and a post-mix stream for videos' sound.
#include "host/sdl/sdl_music.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

// The file as music; nullptr when it cannot be read or played.
_Mix_Music* LoadMusicFile(const std::string& path) {
  const Content content = ContentOf(path);
  if (content == Content::None) return nullptr;
  if (content == Content::Midi) {
    // MIDI goes to the MIDI player whatever the name says. Under a module's name it would
    // reach the module player's own MIDI reader, which a damaged file leaves locked: every
    // later load of MIDI there would then wait for ever.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    return file ? Mix_LoadMUSType_RW(file, MUS_MID, SDL_TRUE) : nullptr;
  }
  return Mix_LoadMUS(path.c_str());
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

const std::vector<std::string> InstalledSoundFonts = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2"};

std::string FindSoundFont(const std::string& chosen, const std::vector<std::string>& installed,
                          std::string& complaint) {
  complaint.clear();
  if (!chosen.empty() && CanRead(chosen)) return chosen;
  std::string found;
  for (const std::string& font : installed)
    if (CanRead(font)) {
      found = font;
      break;
    }
  if (!chosen.empty())
    complaint = "the soundfont " + chosen + " (SoundFont in the settings) cannot be read; ";
  if (found.empty())
    complaint += "no General MIDI soundfont is installed (the package timgm6mb-soundfont has "
                 "one; or name one as SoundFont in vorlin.ini): MIDI music is silent";
  else if (!chosen.empty())
    complaint += "MIDI music plays with " + found;
  return found;
}

SdlMusicDevice::SdlMusicDevice(const std::string& soundFont) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) return;
  Rate = rate;
  Channels = channels;
  // The stream is mixed as signed 16-bit samples in the machine's order, as the sound
  // device opens the output.
  SixteenBit = format == AUDIO_S16SYS;
  Mix_SetPostMix(&SdlMusicDevice::MixStream, this);
  std::string complaint;
  Font = FindSoundFont(soundFont, InstalledSoundFonts, complaint);
  static bool said = false;
  if (!complaint.empty() && !said) std::fprintf(stderr, "vorlin: %s\n", complaint.c_str());
  said = said || !complaint.empty();
  if (!Font.empty()) Mix_SetSoundFonts(Font.c_str());
  Open = true;
  Worker = std::thread(&SdlMusicDevice::PrepareLoop, this);
}

SdlMusicDevice::~SdlMusicDevice() {
  if (!Open) return;
  Mix_SetPostMix(nullptr, nullptr);
  Free();
  {
    std::lock_guard<std::mutex> hold(PrepareLock);
    Quit = true;
  }
  PrepareWake.notify_all();
  Worker.join();
  for (auto& [path, music] : Ready) Mix_FreeMusic(music);
  for (_Mix_Music* music : Spent) Mix_FreeMusic(music);
}

void SdlMusicDevice::PrepareLoop() {
  // Loading ahead can wait: the game's frames and the mixer come first.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
  std::unique_lock<std::mutex> hold(PrepareLock);
  auto next = [&] { return NextToPrepare(); };
  for (;;) {
    PrepareWake.wait(hold, [&] { return Quit || !Spent.empty() || !next().empty(); });
    if (Quit) return;
    if (!Spent.empty()) {
      const std::vector<_Mix_Music*> spent = std::move(Spent);
      Spent.clear();
      hold.unlock();
      for (_Mix_Music* music : spent) Mix_FreeMusic(music);
      hold.lock();
      continue;
    }
    Loading = next();
    const std::string path = Loading;
    hold.unlock();
    _Mix_Music* music = LoadMusicFile(path);
    hold.lock();
    Loading.clear();
    if (!music)
      Failed.insert(path);
    else if (Contains(Wanted, path) && !Ready.count(path))
      Ready[path] = music;
    else
      Spent.push_back(music);
    PrepareWake.notify_all();
  }
}

std::string SdlMusicDevice::NextToPrepare() const {
  for (const std::string& path : Wanted)
    if (!Ready.count(path) && !Failed.count(path)) return path;
  return "";
}

void SdlMusicDevice::WaitPrepared() {
  if (!Open) return;
  std::unique_lock<std::mutex> hold(PrepareLock);
  PrepareWake.wait(hold, [&] { return Loading.empty() && NextToPrepare().empty(); });
}

_Mix_Music* SdlMusicDevice::TakePrepared(const std::string& path) {
  std::unique_lock<std::mutex> hold(PrepareLock);
  if (!Contains(Wanted, path)) return nullptr;
  // The copy being loaded comes sooner than a load of its own.
  PrepareWake.wait(hold, [&] { return Loading != path; });
  const auto ready = Ready.find(path);
  if (ready == Ready.end()) return nullptr;
  _Mix_Music* music = ready->second;
  Ready.erase(ready);
  // The worker loads the next copy: a piece plays from its start only once.
  PrepareWake.notify_all();
  return music;
}

void SdlMusicDevice::Prepare(const std::vector<std::string>& paths) {
  if (!Open) return;
  std::lock_guard<std::mutex> hold(PrepareLock);
  Wanted = paths;
  Failed.clear();
  for (auto it = Ready.begin(); it != Ready.end();) {
    if (Contains(Wanted, it->first)) {
      ++it;
    } else {
      Spent.push_back(it->second);
      it = Ready.erase(it);
    }
  }
  PrepareWake.notify_all();
}

bool SdlMusicDevice::Load(const std::string& path) {
  if (!Open) return false;
  Free();
  Volume = 100;
  Music = TakePrepared(path);
  if (!Music) Music = LoadMusicFile(path);
  return Music != nullptr;
}

void SdlMusicDevice::Free() {
  Held = false;
  if (!Music) return;
  Mix_HaltMusic();
  // Freeing a MIDI piece frees its synthesiser: the worker does it, off the frame.
  {
    std::lock_guard<std::mutex> hold(PrepareLock);
    Spent.push_back(Music);
  }
  PrepareWake.notify_all();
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

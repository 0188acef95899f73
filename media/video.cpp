// The video player: pictures at their times from the start, the sound read ahead.
#include "media/video.h"

#include <memory>

#include "media/content_path.h"
#include "media/files.h"
#include "media/frame_clock.h"
#include "media/host.h"
#include "media/music.h"
#include "media/music_device.h"
#include "media/surface.h"
#include "media/video_decoder.h"
#include "world/clip_start.h"

namespace {

// How far the sound is read ahead of what is heard, in ms; and how many pieces of the file
// one frame may read for it.
constexpr int32_t SoundAheadMs = 500;
constexpr int ReadsPerFrame = 64;
// A picture stays up this long when the file does not say when the next would come.
constexpr int64_t LastPictureMs = 40;

struct VideoStuff {
  std::unique_ptr<VideoDecoder> Decoder;
  VideoFrame Shown, Next;
  bool HasShown = false, HasNext = false;
  int32_t StartTick = 0;
  int32_t Rate = 0, Channels = 0;
} Video;

MusicDevice* SoundOut() {
  MusicDevice* device = GetMusicDevice();
  return device && device->Opened() ? device : nullptr;
}

void QueueSound() {
  MusicDevice* out = SoundOut();
  if (!out || !Video.Decoder->HasSound()) return;
  const size_t ahead = static_cast<size_t>(Video.Rate) * SoundAheadMs / 1000;
  for (int i = 0; i < ReadsPerFrame && out->StreamQueued() < ahead; ++i) {
    const std::vector<int16_t> sound = Video.Decoder->TakeSound();
    if (!sound.empty()) out->QueueStream(sound.data(), sound.size() / Video.Channels);
    if (!Video.Decoder->ReadMore()) break;
  }
  const std::vector<int16_t> rest = Video.Decoder->TakeSound();
  if (!rest.empty()) out->QueueStream(rest.data(), rest.size() / Video.Channels);
}

void Present(const VideoFrame& frame) {
  const ClipWindow& window = GetClipWindow();
  if (!window.Target) return;
  int32_t w = 0, h = 0;
  if (window.ClientSize) window.ClientSize(w, h);
  RgbFrame f;
  f.Pixels = frame.Rgb.data();
  f.Width = frame.Width;
  f.Height = frame.Height;
  f.Pitch = frame.Width * 3;
  f.W = w > 0 ? w : frame.Width;
  f.H = h > 0 ? h : frame.Height;
  window.Target->PresentRgb(f);
}

bool Finished(int64_t now) {
  if (Video.HasNext || !Video.Decoder->AtEnd()) return false;
  if (Video.HasShown && now < Video.Shown.TimeMs + LastPictureMs) return false;
  MusicDevice* out = SoundOut();
  return !out || out->StreamQueued() == 0;
}

} // namespace

void PlayVideo(const std::string& fileName) {
  const std::string path = ContentPath(fileName);
  if (!CanRead(path)) return;
  auto decoder = std::make_unique<VideoDecoder>();
  int32_t rate = 0, channels = 0;
  if (MusicDevice* out = SoundOut()) out->StreamFormat(rate, channels);
  if (!decoder->Open(path, rate, channels)) return;
  if (MusicDevice* out = SoundOut()) out->ClearStream();
  Video = VideoStuff{};
  Video.Decoder = std::move(decoder);
  Video.Rate = rate;
  Video.Channels = channels;
  Video.HasNext = Video.Decoder->NextFrame(Video.Next);
  Video.StartTick = GetTick();
  VideoPlaying = true;
}

void ShowVideo() {
  if (!VideoPlaying || !Video.Decoder) return;
  const int64_t now = GetTick() - Video.StartTick;
  bool changed = false;
  while (Video.HasNext && Video.Next.TimeMs <= now) {
    std::swap(Video.Shown, Video.Next);
    Video.HasShown = changed = true;
    Video.HasNext = Video.Decoder->NextFrame(Video.Next);
  }
  QueueSound();
  if (changed) Present(Video.Shown);
  if (Finished(now)) CloseVideo();
}

void CloseVideo() {
  if (!VideoPlaying) return;
  if (MusicDevice* out = SoundOut()) out->ClearStream();
  Video = VideoStuff{};
  ResetFrameClock();
  VideoPlaying = false;
  StopMusic();
  StartClip(ClipState.NextClip);
}

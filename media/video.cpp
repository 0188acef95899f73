// The video player: pictures at their times from the start, the sound read ahead.
#include "media/video.h"

#include <chrono>
#include <future>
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
// one frame may read for it, and for how long once the sound is at least SoundLowMs ahead
// (each piece decodes the pictures it holds too).
constexpr int32_t SoundAheadMs = 500, SoundLowMs = 80;
constexpr int ReadsPerFrame = 64;
constexpr auto ReadingPerFrame = std::chrono::milliseconds(2);
// A picture stays up this long when the file does not say when the next would come.
constexpr int64_t LastPictureMs = 40;

// A file opened with its start decoded: the first two pictures and the first of its sound.
struct OpenedStuff {
  std::unique_ptr<VideoDecoder> Decoder;
  VideoFrame First, Second;
  bool HasFirst = false, HasSecond = false;
  std::vector<int16_t> Sound;
};

struct VideoStuff {
  std::future<OpenedStuff> Opening; // the file being opened off the frame
  std::unique_ptr<VideoDecoder> Decoder;
  VideoFrame Shown, Next, Ahead; // Ahead: decoded by the worker, due after Next
  bool HasShown = false, HasNext = false, HasAhead = false;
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
  const size_t low = static_cast<size_t>(Video.Rate) * SoundLowMs / 1000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < ReadsPerFrame && out->StreamQueued() < ahead; ++i) {
    if (out->StreamQueued() >= low && std::chrono::steady_clock::now() - start > ReadingPerFrame)
      break;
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
  // A client area wider than 4:3 (a widescreen view) shows the film in its centred 4:3 part,
  // as a 4:3 view shows it, rather than stretched; black bars fill the sides.
  if (int64_t{f.W} * 3 > int64_t{f.H} * 4) {
    const int32_t inner = static_cast<int32_t>(int64_t{f.H} * 4 / 3);
    f.X = (f.W - inner) / 2;
    f.W = inner;
  }
  window.Target->PresentRgb(f);
}

bool Finished(int64_t now) {
  if (Video.HasNext || Video.HasAhead || !Video.Decoder->AtEnd()) return false;
  if (Video.HasShown && now < Video.Shown.TimeMs + LastPictureMs) return false;
  MusicDevice* out = SoundOut();
  return !out || out->StreamQueued() == 0;
}

// Takes the opened file once the worker is done with it; false until then, and for a file
// that turned out to be no video, which then ends as if it had never started.
bool VideoOpened() {
  if (Video.Decoder) return true;
  if (!Video.Opening.valid() ||
      Video.Opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return false;
  OpenedStuff opened = Video.Opening.get();
  if (!opened.Decoder) {
    Video = VideoStuff{};
    VideoPlaying = false;
    return false;
  }
  Video.Decoder = std::move(opened.Decoder);
  Video.Next = std::move(opened.First);
  Video.HasNext = opened.HasFirst;
  Video.Ahead = std::move(opened.Second);
  Video.HasAhead = opened.HasSecond;
  MusicDevice* out = SoundOut();
  if (out && Video.Channels > 0 && !opened.Sound.empty())
    out->QueueStream(opened.Sound.data(), opened.Sound.size() / Video.Channels);
  Video.StartTick = GetTick();
  return true;
}

// The picture after Next: the one decoded ahead, else the decoder's next.
bool NextPicture(VideoFrame& frame) {
  if (!Video.HasAhead) return Video.Decoder->NextFrame(frame);
  frame = std::move(Video.Ahead);
  Video.HasAhead = false;
  return true;
}

} // namespace

void PlayVideo(const std::string& fileName) {
  const std::string path = ContentPath(fileName);
  if (!CanRead(path)) return;
  int32_t rate = 0, channels = 0;
  if (MusicDevice* out = SoundOut()) {
    out->StreamFormat(rate, channels);
    out->ClearStream();
  }
  Video = VideoStuff{};
  Video.Rate = rate;
  Video.Channels = channels;
  // Opening reads and decodes the start of the file: a worker does it, off the frame, and
  // the pictures start from the frame that finds it done.
  Video.Opening = std::async(std::launch::async, [path, rate, channels] {
    OpenedStuff opened;
    auto decoder = std::make_unique<VideoDecoder>();
    if (!decoder->Open(path, rate, channels)) return opened;
    opened.HasFirst = decoder->NextFrame(opened.First);
    opened.HasSecond = opened.HasFirst && decoder->NextFrame(opened.Second);
    const size_t low = static_cast<size_t>(rate) * channels * SoundLowMs / 1000;
    for (bool more = true; more;) {
      more = decoder->HasSound() && opened.Sound.size() < low && decoder->ReadMore();
      const std::vector<int16_t> sound = decoder->TakeSound();
      opened.Sound.insert(opened.Sound.end(), sound.begin(), sound.end());
    }
    opened.Decoder = std::move(decoder);
    return opened;
  });
  VideoPlaying = true;
}

bool VideoOpening() {
  return VideoPlaying && !Video.Decoder && Video.Opening.valid() &&
         Video.Opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void ShowVideo() {
  if (!VideoPlaying || !VideoOpened()) return;
  const int64_t now = GetTick() - Video.StartTick;
  bool changed = false;
  while (Video.HasNext && Video.Next.TimeMs <= now) {
    std::swap(Video.Shown, Video.Next);
    Video.HasShown = changed = true;
    Video.HasNext = NextPicture(Video.Next);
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

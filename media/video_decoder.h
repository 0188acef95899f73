// Video files read with FFmpeg: pictures as RGB frames at their times, the sound as 16-bit
// samples in the output's format.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VideoFrame {
  std::vector<uint8_t> Rgb; // Width * Height * 3 bytes, top row first
  int32_t Width = 0, Height = 0;
  int64_t TimeMs = 0; // from the start of the video
};

class VideoDecoder {
public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Opens a video file; false when it holds neither pictures nor sound that can be decoded.
  // The sound is converted to rate and channels (1 or 2); rate 0 leaves it out.
  bool Open(const std::string& path, int32_t rate, int32_t channels);
  bool HasPictures() const;
  bool HasSound() const;
  // Reads on to the next picture; false once there is none left (sound read on the way is
  // kept for TakeSound). Without pictures it reads a stretch of sound instead.
  bool NextFrame(VideoFrame& frame);
  // Reads one more piece of the file, keeping what it holds for NextFrame and TakeSound;
  // false at the end. For reading sound ahead of the pictures.
  bool ReadMore();
  // The sound decoded so far and not taken, interleaved samples.
  std::vector<int16_t> TakeSound();
  // All of the file has been read.
  bool AtEnd() const;

private:
  struct Stuff;
  std::unique_ptr<Stuff> P;
};

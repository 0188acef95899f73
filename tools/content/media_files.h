// Sound and video files written with FFmpeg's encoders: MP3 music, Ogg Vorbis tracks of
// the virtual disc, and videos for clips. The same input always gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "tools/content/image.h"

// Interleaved samples from -1 to 1 at a rate, one or two channels.
struct SoundClip {
  std::vector<float> Samples;
  int Rate = 22050;
  int Channels = 2;
};

// RGB pictures of one size, 3 bytes a pixel, shown one after another at Fps.
struct Film {
  int Width = 0, Height = 0, Fps = 12;
  std::vector<std::vector<uint8_t>> Pictures;
};

// The sound as an MP3 file. Throws std::runtime_error when FFmpeg cannot encode it.
Bytes EncodeMp3(const SoundClip& sound);
// The sound as an Ogg Vorbis file.
Bytes EncodeOggVorbis(const SoundClip& sound);
// The film and its sound as an AVI file: MPEG-4 pictures and MPEG audio.
Bytes EncodeAviFilm(const Film& film, const SoundClip& sound);

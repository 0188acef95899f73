// Music composed as note data in assets/music/, written as MIDI files, MOD and XM modules
// with synthesised instruments, and WAV, MP3 or Ogg Vorbis recordings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/content/image.h"

struct SongNote {
  int Key = -1;              // MIDI key (60 = C4); -1 rest; for drums the drum letter
  int Start = 0, Length = 0; // in steps
};

struct SongVoice {
  std::string Name, Sample;
  bool Drums = false;
  int Program = 0, Volume = 100, Pan = 64;
  std::vector<SongNote> Notes; // the whole song, parts laid out in order
};

struct Song {
  std::string Title;
  int Tempo = 120, Steps = 4;
  std::vector<SongVoice> Voices;
  std::vector<int> PartStarts; // step at which each part of the order begins
  int Length = 0;              // steps
};

// Reads note data; throws std::runtime_error naming the line at fault.
Song ReadSong(const std::string& text, const std::string& fileName);

Bytes WriteMidi(const Song& song);
Bytes WriteMod(const Song& song);
Bytes WriteXm(const Song& song);
Bytes WriteSongWav(const Song& song);
// The song played by its synthesised instruments: interleaved stereo samples at the rate.
std::vector<float> RenderSong(const Song& song, int rate);

// Every song of assets/music/songs.txt, by content name.
std::map<std::string, Bytes> BuildMusic(const std::string& assetsDir);

// WAV files: the RIFF WAVE reader behind every sound sample.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A malformed WAV file; the message says what was wrong.
struct WaveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The 18-byte format record of a WAVE file.
struct WaveFormat {
  uint16_t FormatTag = 0;
  uint16_t Channels = 0;
  uint32_t SamplesPerSec = 0;
  uint32_t AvgBytesPerSec = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 0;
  uint16_t ExtraSize = 0;
};

class TIWave {
public:
  // Reads the whole file. Throws WaveError for a file that cannot be opened or whose RIFF,
  // WAVE or "fmt " structure is wrong. A missing or cut "data" chunk leaves the wave empty.
  explicit TIWave(const std::string& fileName);

  std::string FileName;
  WaveFormat Format;
  std::vector<uint8_t> Extra; // the format's extra bytes (formats other than PCM)
  std::vector<uint8_t> Data;
  uint32_t DataSize = 0;

  int Channels() const { return Format.Channels; }
  int BitsPerSample() const { return Format.BitsPerSample; }
  // The 18-byte format record as stored in a file.
  std::vector<uint8_t> FormatRecord() const;
};

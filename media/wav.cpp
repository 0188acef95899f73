// RIFF WAVE reading, chunk by chunk, never past the end of the file.
#include "media/wav.h"

#include <cstring>
#include <new>

#include "media/files.h"

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
bool IdAt(const std::vector<uint8_t>& b, size_t at, const char* id) {
  return at + 4 <= b.size() && std::memcmp(&b[at], id, 4) == 0;
}

struct Chunk {
  size_t Data = 0; // offset of the chunk's data
  uint32_t Size = 0;
};

// The first chunk with the id between begin and end; chunks are padded to even sizes.
bool FindChunk(const std::vector<uint8_t>& b, size_t begin, size_t end, const char* id,
               Chunk& out) {
  size_t at = begin;
  while (at + 8 <= end) {
    uint32_t size = U32(b, at + 4);
    if (IdAt(b, at, id)) {
      out = {at + 8, size};
      return true;
    }
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return false;
}

} // namespace

TIWave::TIWave(const std::string& fileName) : FileName(fileName) {
  std::vector<uint8_t> b;
  try {
    if (!ReadWholeFile(fileName, b)) throw WaveError("mmioOpen Failed");
  } catch (const std::bad_alloc&) {
    throw WaveError("Failed to allocate memory");
  }
  if (b.size() < 12) throw WaveError("mmioDescend Failed");
  if (!IdAt(b, 0, "RIFF") || !IdAt(b, 8, "WAVE")) throw WaveError("Not a wave file");
  const size_t riffEnd = std::min(b.size(), 8 + static_cast<size_t>(U32(b, 4)));

  Chunk fmt;
  if (!FindChunk(b, 12, riffEnd, "fmt ", fmt)) throw WaveError("Error reading wave file");
  if (fmt.Size < 16) throw WaveError("Not a wave file");
  if (fmt.Data + 16 > b.size()) throw WaveError("Error reading wave file");
  Format.FormatTag = U16(b, fmt.Data);
  Format.Channels = U16(b, fmt.Data + 2);
  Format.SamplesPerSec = U32(b, fmt.Data + 4);
  Format.AvgBytesPerSec = U32(b, fmt.Data + 8);
  Format.BlockAlign = U16(b, fmt.Data + 12);
  Format.BitsPerSample = U16(b, fmt.Data + 14);
  // A 16-byte format block has no room for an extra size: it has none, whatever its tag.
  if (Format.FormatTag != 1 && fmt.Size >= 18) {
    if (fmt.Data + 18 > b.size()) throw WaveError("Error reading wave file");
    Format.ExtraSize = U16(b, fmt.Data + 16);
    const size_t extraEnd = fmt.Data + 18 + Format.ExtraSize;
    if (18u + Format.ExtraSize > fmt.Size || extraEnd > b.size())
      throw WaveError("Not a wave file");
    Extra.assign(b.begin() + static_cast<std::ptrdiff_t>(fmt.Data + 18),
                 b.begin() + static_cast<std::ptrdiff_t>(extraEnd));
  }

  // A missing or cut data chunk leaves the wave empty rather than failing.
  Chunk data;
  if (!FindChunk(b, 12, riffEnd, "data", data) || data.Data + data.Size > b.size()) {
    Format = {};
    Extra.clear();
    return;
  }
  Data.assign(b.begin() + static_cast<std::ptrdiff_t>(data.Data),
              b.begin() + static_cast<std::ptrdiff_t>(data.Data + data.Size));
  DataSize = data.Size;
}

std::vector<uint8_t> TIWave::FormatRecord() const {
  std::vector<uint8_t> r(18);
  auto put16 = [&](size_t at, uint16_t v) {
    r[at] = static_cast<uint8_t>(v);
    r[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v));
    put16(at + 2, static_cast<uint16_t>(v >> 16));
  };
  put16(0, Format.FormatTag);
  put16(2, Format.Channels);
  put32(4, Format.SamplesPerSec);
  put32(8, Format.AvgBytesPerSec);
  put16(12, Format.BlockAlign);
  put16(14, Format.BitsPerSample);
  put16(16, Format.ExtraSize);
  return r;
}

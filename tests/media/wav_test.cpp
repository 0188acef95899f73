/*
 * Tests the WAV reader TIWave. WavBytes builds a file chunk by chunk and Riff wraps it in a RIFF
 * header. Each test writes the bytes to a temporary folder, then checks the parsed format and
 * data, the WaveError message for malformed files, or an empty wave when the data chunk is missing
 * or cut short.
 */
#include <gtest/gtest.h>

#include "media/wav.h"
#include "support/temp_dir.h"

namespace {

// A WAV file chunk by chunk.
struct WavBytes {
  std::vector<uint8_t> B;
  WavBytes& Id(const char* id) {
    for (int i = 0; i < 4; ++i) B.push_back(uint8_t(id[i]));
    return *this;
  }
  // Little-endian: the low byte comes first.
  WavBytes& U16(uint16_t v) {
    B.push_back(uint8_t(v));
    B.push_back(uint8_t(v >> 8));
    return *this;
  }
  // The low half comes first, so 16 becomes 10 00 00 00.
  WavBytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  WavBytes& Bytes(std::initializer_list<uint8_t> v) {
    B.insert(B.end(), v);
    return *this;
  }
  // RIFF header with the size of what follows filled in.
  std::vector<uint8_t> Riff() const {
    WavBytes w;
    // The RIFF size counts the "WAVE" id plus the chunks: a 24-byte fmt chunk alone gives 28.
    w.Id("RIFF").U32(uint32_t(B.size() + 4)).Id("WAVE");
    w.B.insert(w.B.end(), B.begin(), B.end());
    return w.B;
  }
};

// Builds a 16-byte PCM fmt chunk (tag 1). For 2 channels, 22050 Hz and 16 bits, the byte rate is
// 88200 and the block align is 4.
WavBytes Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  WavBytes w;
  w.Id("fmt ")
      .U32(16)
      .U16(1)
      .U16(channels)
      .U32(rate)
      .U32(rate * channels * bits / 8)
      .U16(uint16_t(channels * bits / 8))
      .U16(bits);
  return w;
}

// Returns the WaveError message, or an empty string when the wave opens.
std::string ErrorOf(const std::string& path) {
  try {
    TIWave wave(path);
  } catch (const WaveError& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST(Wave, ReadsPcmAndSkipsOtherChunksWithTheirPadding) {
  TempDir dir;
  WavBytes w = Pcm(2, 22050, 16);
  // The size is odd, so one pad byte follows; the reader must skip it to reach "data".
  w.Id("LIST").U32(3).Bytes({1, 2, 3, 0}); // odd size: one pad byte
  w.Id("data").U32(4).Bytes({10, 20, 30, 40});
  WriteBytes(dir / "a.wav", w.Riff());
  TIWave wave(dir / "a.wav");
  EXPECT_EQ(wave.Channels(), 2);
  EXPECT_EQ(wave.BitsPerSample(), 16);
  EXPECT_EQ(wave.Format.SamplesPerSec, 22050u);
  EXPECT_EQ(wave.DataSize, 4u);
  EXPECT_EQ(wave.Data, (std::vector<uint8_t>{10, 20, 30, 40}));
  // Byte 16 of the format record holds the extra size: 0 here, and 4 in the next test.
  EXPECT_EQ(wave.FormatRecord().size(), 18u);
  EXPECT_EQ(wave.FormatRecord()[16], 0);
}

TEST(Wave, AFormatOtherThanPcmKeepsItsExtraBytes) {
  TempDir dir;
  WavBytes w;
  // The size is 22: 16 base bytes, 2 for the extra size and 4 extra bytes.
  w.Id("fmt ").U32(22).U16(2).U16(1).U32(8000).U32(4096).U16(256).U16(4).U16(4).Bytes({9, 8, 7, 6});
  w.Id("data").U32(2).Bytes({1, 2});
  WriteBytes(dir / "adpcm.wav", w.Riff());
  TIWave wave(dir / "adpcm.wav");
  EXPECT_EQ(wave.Format.FormatTag, 2);
  EXPECT_EQ(wave.Format.ExtraSize, 4);
  EXPECT_EQ(wave.Extra, (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_EQ(wave.FormatRecord()[16], 4);
}

TEST(Wave, MalformedFilesFailWithTheirMessages) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  WavBytes shortFmt;
  shortFmt.Id("fmt ").U32(8).U32(0).U32(0);
  WavBytes noFmt;
  noFmt.Id("data").U32(2).Bytes({1, 2});
  WavBytes cutExtra;
  // Declares 50 extra bytes but gives none.
  cutExtra.Id("fmt ").U32(18).U16(3).U16(1).U32(8000).U32(32000).U16(4).U16(32).U16(50);
  WavBytes badTag = Pcm(1, 8000, 8);
  std::vector<uint8_t> cutFmt = Pcm(1, 8000, 8).Riff();
  // Keeps the 12-byte RIFF header, the 8-byte chunk header and only 10 of the 16 fmt bytes.
  cutFmt.resize(12 + 8 + 10);
  std::vector<uint8_t> notWave = Pcm(1, 8000, 8).Riff();
  // Byte 8 starts the "WAVE" id.
  notWave[8] = 'A';
  Case cases[] = {
      {"tiny", {'R', 'I', 'F', 'F'}, "mmioDescend Failed"},
      {"notwave", notWave, "Not a wave file"},
      {"shortfmt", shortFmt.Riff(), "Not a wave file"},
      {"nofmt", noFmt.Riff(), "Error reading wave file"},
      {"cutfmt", cutFmt, "Error reading wave file"},
      {"cutextra", cutExtra.Riff(), "Not a wave file"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / c.name, c.bytes);
    EXPECT_EQ(ErrorOf(dir / c.name), c.message) << c.name;
  }
  EXPECT_EQ(ErrorOf(dir / "missing.wav"), "mmioOpen Failed");
}

TEST(Wave, AMissingOrCutDataChunkLeavesTheWaveEmpty) {
  TempDir dir;
  WriteBytes(dir / "nodata.wav", Pcm(1, 8000, 8).Riff());
  WavBytes cut = Pcm(1, 8000, 8);
  // Declares 1000 bytes but supplies only 3.
  cut.Id("data").U32(1000).Bytes({1, 2, 3});
  WriteBytes(dir / "cut.wav", cut.Riff());
  for (const char* name : {"nodata.wav", "cut.wav"}) {
    TIWave wave(dir / name);
    EXPECT_EQ(wave.DataSize, 0u) << name;
    EXPECT_TRUE(wave.Data.empty()) << name;
    EXPECT_EQ(wave.Channels(), 0) << name;
  }
}

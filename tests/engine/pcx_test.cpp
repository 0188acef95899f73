// PCX decoding: the two header fields, the run-length code, the palette from the tail.
#include <gtest/gtest.h>

#include "engine/pcx.h"
#include "tests/engine/test_content.h"

namespace {

std::vector<uint8_t> Header(int32_t xmax, int32_t ymax, const std::vector<uint8_t>& data = {}) {
  std::vector<uint8_t> file(128 + data.size(), 0);
  std::copy(data.begin(), data.end(), file.begin() + 128);
  file[8] = static_cast<uint8_t>(xmax), file[9] = static_cast<uint8_t>(xmax >> 8);
  file[10] = static_cast<uint8_t>(ymax), file[11] = static_cast<uint8_t>(ymax >> 8);
  return file;
}

} // namespace

TEST(Pcx, RoundTripsPixelsAndPalette) {
  Palette palette{};
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> pixels(6 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i < 8 ? 0xC5 : i);
  const PcxImage image = DecodePcx(EncodePcx(6, 3, pixels, palette));
  EXPECT_EQ(image.Width, 6);
  EXPECT_EQ(image.Height, 3);
  EXPECT_EQ(image.Pixels, pixels);
  EXPECT_EQ(image.Palette, palette); // planes, from the file's interleaved triples
}

TEST(Pcx, RunLengthCode) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    std::vector<uint8_t> pixels; // of a 4 x 2 image
  };
  const Case cases[] = {
      {"literal bytes", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"a run across lines", {0xC6, 9, 1, 2}, {9, 9, 9, 9, 9, 9, 1, 2}},
      {"a count of 0 writes nothing", {0xC0, 9, 5, 0xC1, 0xC7}, {5, 0xC7, 0, 0, 0, 0, 0, 0}},
      {"a run past the end is cut", {1, 0xFF, 3}, {1, 3, 3, 3, 3, 3, 3, 3}},
      {"data ends early", {7, 0xC3}, {7, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodePcx(Header(3, 1, c.data)).Pixels, c.pixels) << c.name;
  }
}

TEST(Pcx, MalformedFilesDecodeWhatIsThere) {
  EXPECT_EQ(DecodePcx({}).Pixels.size(), 1u); // no header: Xmax = Ymax = 0
  EXPECT_EQ(PcxXmax({1, 2, 3}), 0);
  // A short file: no palette (all 0), pixels missing.
  const PcxImage image = DecodePcx(Header(1, 1, {42}));
  EXPECT_EQ(image.Pixels, (std::vector<uint8_t>{42, 0, 0, 0}));
  EXPECT_EQ(image.Palette, Palette{});
  // A header promising 65536 x 65536 pixels is not allocated.
  EXPECT_TRUE(DecodePcx(Header(65535, 65535)).Pixels.empty());
  EXPECT_EQ(PcxXmax(Header(319, 199)), 319);
}

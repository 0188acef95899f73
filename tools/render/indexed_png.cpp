// PNG writing and reading: indexed over stb's zlib, RGB through stb itself.
#include "tools/render/indexed_png.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

// Table-driven CRC-32 as PNG chunks use it, built on the reflected polynomial; the table is filled
// on the first call, which is detected by entry 1 still being zero. The crc passed in is inverted
// on entry and the result on exit, so passing an earlier result back in continues the same
// checksum over several pieces.
uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static uint32_t table[256];
  if (!table[1])
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Appends v most significant byte first, the byte order PNG uses for its integers: 0x01020304
// becomes 01 02 03 04.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Appends one chunk: the data length, which counts neither the type nor the CRC, then the
// four-letter type, the data, and a CRC over the type and data only. An empty chunk such as IEND
// takes 12 bytes.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Be32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Be32(out, Crc(&out[start], out.size() - start));
}

// The eight bytes every PNG starts with; they are written first, and reading requires them at the
// start of the file.
const uint8_t Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// The PNG Paeth predictor over the left (a), upper (b) and upper-left (c) bytes: whichever is
// closest to a + b - c wins, with ties going to a and then to b. For a = 10, b = 20, c = 15, p is
// 15, so c is returned.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

} // namespace

bool WriteIndexedPng(const std::string& path, const IndexedImage& image) {
  // Pixels must hold exactly Width * Height indices, so a mismatched image is refused before
  // anything is written.
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height)
    return false;
  std::vector<uint8_t> out(Signature, Signature + 8);
  std::vector<uint8_t> header;
  Be32(header, static_cast<uint32_t>(image.Width));
  Be32(header, static_cast<uint32_t>(image.Height));
  // Bit depth 8 and colour type 3 (palette), followed by zero compression, filter and interlace
  // fields; ReadIndexedPng insists on the depth, type and interlace values written here.
  header.insert(header.end(), {8, 3, 0, 0, 0});
  Chunk(out, "IHDR", header);
  std::vector<uint8_t> palette;
  // PLTE wants interleaved triples but Palette is stored in planes, so index c takes its red from
  // c, its green from 256 + c and its blue from 512 + c; for c = 5 those are 5, 261 and 517.
  for (int c = 0; c < 256; ++c)
    for (int channel = 0; channel < 3; ++channel)
      palette.push_back(image.Palette[channel * 256 + c]);
  Chunk(out, "PLTE", palette);
  std::vector<uint8_t> raw;
  raw.reserve(image.Pixels.size() + image.Height);
  for (int32_t y = 0; y < image.Height; ++y) {
    // Every row starts with filter byte 0 (no prediction), which is why the reserve above adds one
    // byte per row.
    raw.push_back(0);
    const uint8_t* row = &image.Pixels[static_cast<size_t>(y) * image.Width];
    raw.insert(raw.end(), row, row + image.Width);
  }
  int size = 0;
  // The whole filtered stream is compressed into a single IDAT chunk.
  unsigned char* packed = stbi_zlib_compress(raw.data(), static_cast<int>(raw.size()), &size, 8);
  if (!packed) return false;
  Chunk(out, "IDAT", std::vector<uint8_t>(packed, packed + size));
  STBIW_FREE(packed);
  Chunk(out, "IEND", {});
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

bool ReadIndexedPng(const std::string& path, IndexedImage& image) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
  // A missing or short file yields fewer than 8 bytes and fails here.
  if (bytes.size() < 8 || std::memcmp(bytes.data(), Signature, 8) != 0) return false;
  std::vector<uint8_t> packed;
  bool header = false;
  // Walks the chunks while a whole length, type and CRC frame (12 bytes) still fits. Chunk CRCs
  // are not checked, and chunks other than the three handled here are stepped over.
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = ReadBe32(&bytes[at]);
    // The bound is written as a subtraction so that a huge length cannot wrap it; once this
    // passes, the chunk ends inside the file.
    if (length > bytes.size() - at - 12) return false;
    const uint8_t* type = &bytes[at + 4];
    const uint8_t* data = &bytes[at + 8];
    if (!std::memcmp(type, "IHDR", 4) && length >= 13) {
      image.Width = static_cast<int32_t>(ReadBe32(data));
      image.Height = static_cast<int32_t>(ReadBe32(data + 4));
      // Only 8-bit, palette, non-interlaced images of at most 2^28 pixels are taken, which bounds
      // the buffers allocated below.
      if (data[8] != 8 || data[9] != 3 || data[12] != 0 || image.Width <= 0 || image.Height <= 0 ||
          int64_t{image.Width} * image.Height > (int64_t{1} << 28))
        return false;
      header = true;
    } else if (!std::memcmp(type, "PLTE", 4)) {
      // Entries the chunk does not cover stay zero; a file with no PLTE leaves the caller's
      // palette as it was.
      image.Palette.fill(0);
      for (uint32_t c = 0; c < 256 && c * 3 + 2 < length; ++c)
        for (int channel = 0; channel < 3; ++channel)
          image.Palette[channel * 256 + c] = data[c * 3 + channel];
    } else if (!std::memcmp(type, "IDAT", 4)) {
      // IDAT chunks are joined in file order because together they form one zlib stream.
      packed.insert(packed.end(), data, data + length);
    }
    at += 12 + length;
  }
  if (!header) return false;
  int size = 0;
  char* raw = stbi_zlib_decode_malloc(reinterpret_cast<const char*>(packed.data()),
                                      static_cast<int>(packed.size()), &size);
  if (!raw) return false;
  const size_t w = static_cast<size_t>(image.Width), h = static_cast<size_t>(image.Height);
  // Each row needs its filter byte plus w indices, so for w = 4 and h = 2 the stream needs at
  // least 10 bytes. With a shorter stream every pixel stays zero and the function returns false.
  const bool complete = static_cast<size_t>(size) >= (w + 1) * h;
  image.Pixels.assign(w * h, 0);
  for (size_t y = 0; complete && y < h; ++y) {
    const uint8_t filter = static_cast<uint8_t>(raw[y * (w + 1)]);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(raw) + y * (w + 1) + 1;
    uint8_t* row = &image.Pixels[y * w];
    // Rows are undone top down in place, so the previous row already holds final indices;
    // neighbours past the top or left edge count as zero.
    const uint8_t* up = y ? row - w : nullptr;
    for (size_t x = 0; x < w; ++x) {
      const int a = x ? row[x - 1] : 0, b = up ? up[x] : 0, c = (x && up) ? up[x - 1] : 0;
      int predicted = 0;
      if (filter == 1)
        predicted = a;
      else if (filter == 2)
        predicted = b;
      else if (filter == 3)
        predicted = (a + b) / 2;
      else if (filter == 4)
        predicted = Paeth(a, b, c);
      // The sum wraps modulo 256, as the filters require; filter 0 adds nothing.
      row[x] = static_cast<uint8_t>(in[x] + predicted);
    }
  }
  STBI_FREE(raw);
  return complete;
}

bool WriteRgbPng(const std::string& path, const RgbImage& image) {
  // Needs exactly three bytes per pixel; the stride passed below assumes rows packed with no
  // padding.
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height * 3)
    return false;
  return stbi_write_png(path.c_str(), image.Width, image.Height, 3, image.Pixels.data(),
                        image.Width * 3) != 0;
}

bool ReadRgbPng(const std::string& path, RgbImage& image) {
  int w = 0, h = 0, channels = 0;
  // Asking for three channels makes stb convert grey or alpha images to RGB; channels receives the
  // file's own count and is not used.
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (!pixels) return false;
  image.Width = w;
  image.Height = h;
  image.Pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * 3);
  STBI_FREE(pixels);
  return true;
}

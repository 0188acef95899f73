// The PCX writer.
#include "tools/content/pcx.h"

namespace {

// Stores v as two bytes, low byte first; every offset used here lies inside the 128-byte header,
// so out is always large enough.
void Put16(Bytes& out, size_t at, int v) {
  out[at] = uint8_t(v & 255);
  out[at + 1] = uint8_t((v >> 8) & 255);
}

} // namespace

Bytes EncodePcx(const Image& image, const Palette& palette) {
  Bytes out(128, 0);
  out[0] = 10; // manufacturer
  out[1] = 5;  // version with a 256-colour palette
  out[2] = 1;  // run-length coding
  out[3] = 8;  // bits per pixel
  Put16(out, 8, image.Width - 1);
  Put16(out, 10, image.Height - 1);
  Put16(out, 12, 72);
  Put16(out, 14, 72);
  out[65] = 1; // planes
  // Bytes per row are rounded up to even: a width of 5 gives 6, matched by the padding zero pushed
  // after each row of an odd-width image.
  Put16(out, 66, image.Width + (image.Width & 1));
  Put16(out, 68, 1); // colour palette
  for (int y = 0; y < image.Height; ++y) {
    int x = 0;
    while (x < image.Width) {
      uint8_t v = image.At(x, y);
      int run = 1;
      while (x + run < image.Width && run < 63 && image.At(x + run, y) == v) ++run;
      // A marker is 0xC0 plus the count, which caps runs at 63; a lone byte of 0xC0 or more also
      // gets a marker with a count of one, or it would be read as a marker.
      if (run > 1 || v >= 0xC0) out.push_back(uint8_t(0xC0 + run));
      out.push_back(v);
      x += run;
    }
    if (image.Width & 1) out.push_back(0);
  }
  out.push_back(12);
  for (const Rgb& c : palette) {
    out.push_back(c.R);
    out.push_back(c.G);
    out.push_back(c.B);
  }
  return out;
}

bool DecodePcx(const Bytes& file, Image& image, Palette& palette) {
  if (file.size() < 128 + 769) return false;
  int w = (file[8] | file[9] << 8) + 1, h = (file[10] | file[11] << 8) + 1;
  image = Image(w, h, 0);
  size_t at = 128, out = 0, total = size_t(w) * h;
  while (out < total && at < file.size()) {
    uint8_t b = file[at++];
    size_t count = 1;
    if (b >= 0xC0) {
      // A bare 0xC0 gives a count of zero, so its data byte is consumed and nothing is written.
      count = b - 0xC0u;
      if (at >= file.size()) break;
      b = file[at++];
    }
    for (size_t i = 0; i < count && out < total; ++i) image.Pixels[out++] = b;
  }
  // The length check on entry keeps this offset past the header, whatever the length of the run
  // data.
  size_t p = file.size() - 768;
  for (int i = 0; i < 256; ++i)
    palette[i] = {file[p + 3 * i], file[p + 3 * i + 1], file[p + 3 * i + 2]};
  return true;
}

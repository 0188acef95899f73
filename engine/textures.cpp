// Texture lists: the "#IMAGES" and "#TEXTURES" sections, and texture animation.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "engine/backend.h"
#include "engine/g3d.h"
#include "engine/pcx.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/host.h"

namespace {

// At most 255 characters of a line count; blanks and carriage returns go, letters go up.
std::string NormaliseLine(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size() && i < 255; ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

// A whole decimal number; false for anything else or a value beyond 32 bits.
bool ParseNumber(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Loads one PCX file of the list, fatal when it cannot be read.
PcxImage LoadListImage(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(ContentPath(name), bytes))
    GetHost().Fatal(G3DMissingMessage(MissingKind::Image, name));
  return DecodePcx(bytes);
}

} // namespace

// Lines the list cannot use (no "=", an empty file name, no "-", numbers that are not
// decimal or lie outside 0..32767) are skipped.
void G3DLoadTextureList(const std::string& name, G3DStuff& g) {
  std::string text;
  if (name.empty() || !ReadTextFile(ContentPath(name), text))
    GetHost().Fatal(G3DMissingMessage(MissingKind::TextureList, name));
  std::istringstream list(text);

  BackBeginTextureList(g);
  g.LastTexture = 0;
  enum { Before, InImages, InTextures } section = Before;
  int entries = 0;
  std::string raw;
  while (std::getline(list, raw)) {
    const std::string line = NormaliseLine(raw);
    if (section == Before) {
      if (line == "#IMAGES") section = InImages;
      continue;
    }
    if (line.empty()) continue;
    if (section == InImages && line == "#TEXTURES") {
      section = InTextures;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    int32_t number = 0;
    if (!ParseNumber(line.substr(0, equals), number) || number < 0 || number >= ImageCount)
      continue;
    const std::string rest = line.substr(equals + 1);
    if (section == InImages) {
      if (rest.empty()) continue;
      const PcxImage image = LoadListImage(rest);
      if (entries == 0) g.MainPalette = image.Palette;
      if (entries == 1) g.ColourPalette = image.Palette;
      BackLoadImage(g, number, image, entries == 0);
      ++entries;
    } else {
      const size_t dash = rest.find('-');
      int32_t first = 0, last = 0;
      if (dash == std::string::npos || !ParseNumber(rest.substr(0, dash), first) ||
          !ParseNumber(rest.substr(dash + 1), last))
        continue;
      g.Textures[number] = {first, last, first};
      g.LastTexture = std::max(g.LastTexture, number);
    }
  }
  BackEndTextureList(g, name);
}

void G3DAnimateTextures(G3DStuff& g) {
  for (int32_t i = 0; i <= g.LastTexture && i < TextureCount; ++i) {
    TextureStuff& t = g.Textures[i];
    if (t.First < t.Last) {
      if (++t.Current > t.Last) t.Current = t.First;
    } else if (t.First > t.Last) {
      if (--t.Current < t.Last) t.Current = t.First;
    } else {
      t.Current = t.First;
    }
  }
}

void G3DShareImages(G3DStuff& from, G3DStuff& to) {
  if (&from == &to) return;
  to.Textures = from.Textures;
  to.LastTexture = from.LastTexture;
  to.MainPalette = from.MainPalette;
  to.ColourPalette = from.ColourPalette;
  BackShareImages(from, to);
}

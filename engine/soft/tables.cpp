// Software back-end: the 17-level blend table with its ".POT" cache, and the shade table.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/palette.h"
#include "engine/pcx.h"
#include "engine/soft/soft.h"
#include "media/content_path.h"
#include "media/files.h"

namespace {

// Rounded(n / 16) for n >= 0, halves to even.
int32_t RoundSixteenth(int32_t n) {
  const int32_t q = n >> 4, rest = n & 15;
  if (rest > 8 || (rest == 8 && (q & 1))) return q + 1;
  return q;
}

int32_t Mix(int32_t a, int32_t b, int32_t level) {
  return RoundSixteenth(16 * a + (b - a) * level);
}

} // namespace

void ComputeBlendTableSlowly(const uint8_t* p, uint8_t* table) {
  for (int32_t level = 0; level < BlendLevels; ++level)
    for (int32_t a = 0; a < 256; ++a)
      for (int32_t b = 0; b < 256; ++b)
        *table++ = NearestColour(p, Mix(p[a], p[b], level), Mix(p[256 + a], p[256 + b], level),
                                 Mix(p[512 + a], p[512 + b], level), 0, 254);
}

// Entry (L, A, B) and entry (16 - L, B, A) are the same colour, and level 0 depends on A
// only, so a little over 7 of the 17 levels are searched; each search goes through the
// candidate grid.
void ComputeBlendTable(const uint8_t* p, uint8_t* table) {
  const ColourSearch search(p, 0, 254);
  uint8_t* level0 = table;
  for (int32_t a = 0; a < 256; ++a)
    std::memset(level0 + a * 256, search.Find(p[a], p[256 + a], p[512 + a]), 256);
  for (int32_t level = 1; level <= 8; ++level) {
    uint8_t* out = table + level * 65536;
    for (int32_t a = 0; a < 256; ++a)
      for (int32_t b = 0; b < 256; ++b) {
        if (level == 8 && b < a) {
          out[a * 256 + b] = out[b * 256 + a];
          continue;
        }
        out[a * 256 + b] = search.Find(Mix(p[a], p[b], level), Mix(p[256 + a], p[256 + b], level),
                                       Mix(p[512 + a], p[512 + b], level));
      }
  }
  for (int32_t level = 9; level < BlendLevels; ++level) {
    const uint8_t* mirror = table + (16 - level) * 65536;
    uint8_t* out = table + level * 65536;
    for (int32_t a = 0; a < 256; ++a)
      for (int32_t b = 0; b < 256; ++b) out[a * 256 + b] = mirror[b * 256 + a];
  }
}

std::vector<std::string> BlendCachePaths(const std::string& listName) {
  const std::string name =
      (listName.size() > 4 ? listName.substr(0, listName.size() - 4) : std::string()) + ".POT";
  std::vector<std::string> paths;
  const std::string beside = ContentPath(name);
  if (!beside.empty()) paths.push_back(beside);
  // Beside the list when the content folder allows it, else in the user's cache folder,
  // named after the full path so that two content folders never share a table.
  std::string base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.cache";
  if (!base.empty()) {
    std::error_code ec;
    const std::string full =
        std::filesystem::absolute(beside.empty() ? name : beside, ec).lexically_normal().string();
    uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : full) hash = (hash ^ c) * 1099511628211ull;
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(hash));
    paths.push_back(base + "/vorlin/" + tag + "-" +
                    std::filesystem::path(full).filename().string());
  }
  return paths;
}

namespace {

// Reads a cache file larger than 254 bytes into the table; entries past a short file's
// end are computed. False when the file is absent or too small to count.
bool ReadCache(const std::string& path, const uint8_t* palette, uint8_t* table, bool& exists) {
  int64_t size = 0;
  exists = CanRead(path);
  const FileHandle file = exists ? OpenForRead(path, size) : NoFile;
  if (file == NoFile) return false;
  int64_t got = 0;
  if (size > 254) got = std::max<int64_t>(ReadAt(file, 0, table, BlendTableSize), 0);
  CloseFile(file);
  if (size <= 254) return false;
  if (got < BlendTableSize) {
    std::vector<uint8_t> computed(BlendTableSize);
    ComputeBlendTable(palette, computed.data());
    std::memcpy(table + got, computed.data() + got, BlendTableSize - got);
  }
  return true;
}

} // namespace

void LoadBlendTable(G3DStuff& g, const std::string& listName) {
  uint8_t* table = Soft(g).BlendTable.data();
  const std::vector<std::string> paths = BlendCachePaths(listName);
  bool exists = false;
  for (const std::string& path : paths) {
    if (ReadCache(path, g.MainPalette.data(), table, exists)) return;
    // A small file beside the list is rewritten there; only an absent one looks further.
    if (exists) break;
  }
  ComputeBlendTable(g.MainPalette.data(), table);
  for (const std::string& path : paths) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (WriteFileAtomic(path, table, BlendTableSize)) return;
  }
}

void ComputeShadeTable(const uint8_t* p, int32_t r, int32_t green, int32_t b, uint8_t* table) {
  const ColourSearch search(p, 1, 254);
  for (int32_t level = 0; level < 256; ++level) {
    uint8_t* row = table + level * 256;
    row[0] = 0;
    for (int32_t c = 1; c < 256; ++c)
      row[c] = search.Find(r + level * (p[c] - r) / 256, green + level * (p[256 + c] - green) / 256,
                           b + level * (p[512 + c] - b) / 256);
  }
}

// The text form of a level.
#include "content/level_source.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// Canonical symbols: '.' is 0, then digits, letters and punctuation; wider symbols are
// numbers in this base, most significant first.
const std::string Digits =
    ".123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!$%&*+,-/:;<=>?@[]^_{|}~()";

// Writes value in base Digits.size() (88) using exactly width symbols, filling from the right, and
// drops any digits beyond width. For example, 89 at width 2 is 1*88 + 1, which gives "11", and 0
// at width 2 gives "..".
std::string Symbol(uint32_t value, int width) {
  std::string s(size_t(width), '.');
  for (int i = width - 1; i >= 0; --i) {
    s[size_t(i)] = Digits[value % Digits.size()];
    value /= uint32_t(Digits.size());
  }
  return s;
}

// Wraps s in double quotes. '"' and '\\' get a backslash, and every byte outside 32..126 becomes
// \xHH with two upper-case hex digits; these are the three escapes Words undoes. Spaces stay
// literal because Words keeps a quoted string as one word.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\')
      out += '\\', out += char(c);
    else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else
      out += char(c);
  }
  return out + "\"";
}

// Nine significant digits bring every finite float back exactly; the others keep their bits.
std::string Float(float v) {
  char buf[32];
  // Non-finite values are written as "bits:" and eight hex digits, 13 characters in all, which is
  // the exact length ReadFloat demands, so NaN payloads come back with their bits.
  if (std::isfinite(v))
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
  else
    std::snprintf(buf, sizeof buf, "bits:%08X", std::bit_cast<uint32_t>(v));
  return buf;
}

// Accepts either the "bits:" form that Float writes or a word that strtof consumes completely; an
// empty or partly numeric word fails. v may already be overwritten when false is returned.
bool ReadFloat(const std::string& s, float& v) {
  char* end = nullptr;
  if (s.rfind("bits:", 0) == 0 && s.size() == 13) {
    unsigned long bits = std::strtoul(s.c_str() + 5, &end, 16);
    v = std::bit_cast<float>(uint32_t(bits));
    return !*end;
  }
  v = std::strtof(s.c_str(), &end);
  return !s.empty() && !*end;
}

// Reads the words of a line; a quoted string is one word, unescaped.
bool Words(const std::string& line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string w;
    // An unquoted word runs to the next blank or tab, so a '"' inside it is kept as an ordinary
    // character.
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
      words.push_back(w);
      continue;
    }
    // Inside quotes, a closing quote ends the word and a backslash takes the next character as an
    // escape; reaching the line end first is "unterminated string".
    ++i;
    for (;;) {
      if (i >= line.size()) return error = "unterminated string", false;
      char c = line[i++];
      if (c == '"') break;
      if (c != '\\') {
        w += c;
        continue;
      }
      if (i >= line.size()) return error = "unterminated string", false;
      char e = line[i++];
      // \x needs two more characters, read as hex; with fewer left on the line it falls through to
      // "unknown escape".
      if (e == 'x' && i + 2 <= line.size()) {
        char* end = nullptr;
        std::string hex = line.substr(i, 2);
        long v = std::strtol(hex.c_str(), &end, 16);
        if (*end) return error = "bad \\x escape", false;
        w += char(v);
        i += 2;
      } else if (e == '"' || e == '\\') {
        w += e;
      } else {
        return error = "unknown escape", false;
      }
    }
    words.push_back(w);
  }
  return true;
}

// Stores a whole decimal word into v only when it lies in lo..hi inclusive. The value strtoll
// clamps to on overflow lies outside every range used here, so overflow is rejected.
bool Int(const std::string& s, int64_t lo, int64_t hi, int64_t& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long x = std::strtoll(s.c_str(), &end, 10);
  if (*end || x < lo || x > hi) return false;
  v = x;
  return true;
}

} // namespace

// Writes the header fields, then a legend of only the cell values present, then every layer, then
// the non-default per-cell values, sentries, clip spots and events, with each group after one
// blank line.
std::string LevelSourceText(const LevelFile& f) {
  std::ostringstream o;
  o << "# Vorlin level\n";
  o << "bank " << Quote(f.Bank) << "\n";
  o << "size " << f.SizeX << " " << f.SizeY << " " << f.SizeZ << "\n";
  o << "start " << f.StartX << " " << f.StartY << " " << f.StartZ << " angle " << f.StartAngle
    << "\n";
  o << "exit " << f.ExitX << " " << f.ExitY << " " << f.ExitZ << "\n";
  o << "sky " << int(f.Sky) << "\n";
  o << "seed " << f.RandomSeed << "\n";
  o << "fog " << int(f.FogRed) << " " << int(f.FogGreen) << " " << int(f.FogBlue) << "\n";
  o << "description " << Quote(f.Description) << "\n";
  o << "author " << Quote(f.Author) << "\n";
  // std::map keeps the values sorted, so keys come out in ascending order and rbegin() gives the
  // largest value.
  std::map<uint16_t, bool> used;
  for (uint16_t c : f.Cells) used[c] = true;
  uint32_t top = used.empty() ? 0 : used.rbegin()->first;
  // The width is the fewest symbols that can hold the largest value: a top of 87 fits width 1 (88
  // > 87), while a top of 88 needs width 2. An empty grid keeps width 1.
  int width = 1;
  while (top >= uint32_t(std::pow(Digits.size(), width))) ++width;
  // Each key's symbol is its value written in Digits at the common width, so the same cells always
  // give the same text.
  o << "\n";
  for (const auto& [value, unused] : used)
    o << "key " << Symbol(value, width) << " " << value << "\n";
  // Cells are indexed x + SizeX*(y + SizeY*z); with SizeX 8 and SizeY 3, cell (2,1,4) is 2 + 8*(1
  // + 3*4) = 106. Each layer is one y, with one row per z.
  for (int32_t y = 0; y < f.SizeY; ++y) {
    o << "\nlayer " << y << "\n";
    for (int32_t z = 0; z < f.SizeZ; ++z) {
      for (int32_t x = 0; x < f.SizeX; ++x)
        o << Symbol(f.Cells[size_t(x) + size_t(f.SizeX) * (size_t(y) + size_t(f.SizeY) * z)],
                    width);
      o << "\n";
    }
  }
  // section() writes one blank line before the first line of a group. gap is reset between groups,
  // but light and stretch lines share one group.
  bool gap = false;
  auto section = [&] {
    if (!gap) o << "\n";
    gap = true;
  };
  // Pass 0 writes light and pass 1 writes stretch, walking z, then y, then x. Only values other
  // than 128 for light or 0 for stretch appear, since these are the values ParseLevelSource fills
  // a new grid with.
  for (int pass = 0; pass < 2; ++pass)
    for (int32_t z = 0; z < f.SizeZ; ++z)
      for (int32_t y = 0; y < f.SizeY; ++y)
        for (int32_t x = 0; x < f.SizeX; ++x) {
          size_t i = size_t(x) + size_t(f.SizeX) * (size_t(y) + size_t(f.SizeY) * z);
          int v = pass == 0 ? f.Light[i] : f.Stretch[i];
          if (v == (pass == 0 ? 128 : 0)) continue;
          section();
          o << (pass == 0 ? "light " : "stretch ") << x << " " << y << " " << z << " " << v << "\n";
        }
  gap = false;
  // A negative count gets its own line. A count of 0 or more is not written, because the reader
  // takes it from the number of sentry lines.
  if (f.SentryCount < 0) section(), o << "sentries " << f.SentryCount << "\n";
  for (const LevelFile::Sentry& s : f.Sentries) {
    section();
    o << "sentry " << Float(s.X) << " " << Float(s.Y) << " " << Float(s.Z) << " " << Float(s.Yaw)
      << "\n";
  }
  gap = false;
  for (size_t i = 0; i < f.ClipSpots.size(); ++i) {
    const ClipSpotStuff& c = f.ClipSpots[i];
    // A clip spot holding FreeSlot and zeros is left out; any other spot is written with its
    // index, so the reader puts it back in the same slot.
    if (c.X == FreeSlot && c.Y == 0 && c.Z == 0 && c.Clip == 0) continue;
    section();
    o << "clipspot " << i << " cell " << c.X << " " << c.Y << " " << c.Z << " clip " << c.Clip
      << "\n";
  }
  gap = false;
  for (size_t i = 0; i < f.Events.size(); ++i) {
    const EventStuff& e = f.Events[i];
    // Events are skipped under the same rule. pc, tick and state are appended only when nonzero,
    // and the reader resets the event before reading them.
    if (e.X == FreeSlot && e.Y == 0 && e.Z == 0 && e.Behaviour == 0 && e.Pc == 0 &&
        e.StepTick == 0 && e.MoveState == 0)
      continue;
    section();
    o << "event " << i << " behaviour " << e.Behaviour << " cell " << e.X << " " << e.Y << " "
      << e.Z;
    if (e.Pc) o << " pc " << e.Pc;
    if (e.StepTick) o << " tick " << e.StepTick;
    if (e.MoveState) o << " state " << int(e.MoveState);
    o << "\n";
  }
  return o.str();
}

// Builds the level in a local record and moves it into out only on success, so out is untouched on
// failure. Lines may come in any order, except that size must precede layers and light or stretch
// lines, and a key must precede any layer.
bool ParseLevelSource(const std::string& text, LevelFile& out, std::string& error) {
  LevelFile f;
  f.Bank = EditorBankName; // what the editor writes, when the text names no bank
  std::istringstream in(text);
  std::string line;
  // n counts every line read, including the rows inside a layer, so each error message names the
  // text line where reading stopped.
  int n = 0;
  std::map<std::string, uint16_t> legend;
  // width stays 0 until the first key fixes the symbol width.
  size_t width = 0;
  bool sized = false, countGiven = false;
  std::vector<bool> layerSeen;
  // Prefixes the message with the current line number and returns false.
  auto fail = [&](const std::string& message) {
    error = "line " + std::to_string(n) + ": " + message;
    return false;
  };
  std::vector<std::string> w;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Words(line, w, error)) return fail(error);
    // A line whose first word starts with '#' is a comment; a blank line yields no words at all.
    if (w.empty() || w[0][0] == '#') continue;
    const std::string& k = w[0];
    int64_t a = 0, b = 0, c = 0, d = 0;
    // Checks that w holds at least from + count words, then parses the words from `from` onward
    // into the given targets within lo..hi. A failure here makes the branch condition false.
    auto ints = [&](size_t from, size_t count, int64_t lo, int64_t hi,
                    std::initializer_list<int64_t*> to) {
      if (w.size() < from + count) return false;
      size_t i = from;
      for (int64_t* p : to)
        if (!Int(w[i++], lo, hi, *p)) return false;
      return true;
    };
    const int64_t I32 = 2147483647, M32 = -2147483648LL;
    // A line whose word count or values do not fit its key, such as a bank over 255 bytes, falls
    // through every branch to the "cannot read" error at the end.
    if (k == "bank" && w.size() == 2 && w[1].size() <= 255) {
      f.Bank = w[1];
    } else if (k == "size" && w.size() == 4 && ints(1, 3, 1, I32, {&a, &b, &c})) {
      if (sized) return fail("size given twice");
      if (!GridSizeAllowed(int32_t(a), int32_t(b), int32_t(c))) return fail("grid too large");
      f.SizeX = int32_t(a), f.SizeY = int32_t(b), f.SizeZ = int32_t(c);
      // Each size is at least 1 by the range given to ints. The grid starts as cell 0, light 128
      // and stretch 0, which is why the writer omits those values.
      size_t cells = size_t(a) * size_t(b) * size_t(c);
      f.Cells.assign(cells, 0);
      f.Light.assign(cells, 128);
      f.Stretch.assign(cells, 0);
      layerSeen.assign(size_t(b), false);
      sized = true;
    } else if (k == "start" && w.size() == 6 && w[4] == "angle" &&
               ints(1, 3, M32, I32, {&a, &b, &c}) && Int(w[5], M32, I32, d)) {
      f.StartX = int32_t(a), f.StartY = int32_t(b), f.StartZ = int32_t(c),
      f.StartAngle = int32_t(d);
    } else if (k == "exit" && w.size() == 4 && ints(1, 3, M32, I32, {&a, &b, &c})) {
      f.ExitX = int32_t(a), f.ExitY = int32_t(b), f.ExitZ = int32_t(c);
    } else if (k == "sky" && w.size() == 2 && ints(1, 1, 0, 255, {&a})) {
      f.Sky = uint8_t(a);
    } else if (k == "seed" && w.size() == 2 && ints(1, 1, M32, I32, {&a})) {
      f.RandomSeed = int32_t(a);
    } else if (k == "fog" && w.size() == 4 && ints(1, 3, 0, 255, {&a, &b, &c})) {
      f.FogRed = uint8_t(a), f.FogGreen = uint8_t(b), f.FogBlue = uint8_t(c);
    } else if ((k == "description" || k == "author") && w.size() == 2 && w[1].size() <= 255) {
      (k == "author" ? f.Author : f.Description) = w[1];
    } else if (k == "key" && w.size() == 3 && ints(2, 1, 0, 65535, {&a})) {
      // Keys may come before or after size, but every symbol must have the first key's width. Two
      // symbols for one value are allowed; one symbol given twice is not.
      if (width == 0) width = w[1].size();
      if (w[1].size() != width) return fail("every symbol has the width of the first");
      if (!legend.emplace(w[1], uint16_t(a)).second) return fail("symbol given twice");
    } else if (k == "layer" && w.size() == 2 && ints(1, 1, 0, I32, {&a})) {
      if (!sized) return fail("layer before size");
      if (a >= f.SizeY) return fail("layer outside the grid");
      if (layerSeen[size_t(a)]) return fail("layer given twice");
      if (width == 0) return fail("layer before any key");
      layerSeen[size_t(a)] = true;
      // The SizeZ lines after "layer" are read raw, not split into words, so only a trailing
      // carriage return is dropped and blanks count as characters. A layer never given keeps its
      // cells at 0.
      for (int32_t z = 0; z < f.SizeZ; ++z) {
        if (!std::getline(in, line)) return fail("layer cut short");
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A row must be exactly width*SizeX characters long: with width 2 and SizeX 8, that is 16.
        if (width == 0 || line.size() != width * size_t(f.SizeX))
          return fail("a row holds SizeX symbols");
        for (int32_t x = 0; x < f.SizeX; ++x) {
          auto it = legend.find(line.substr(size_t(x) * width, width));
          if (it == legend.end()) return fail("symbol without a key");
          f.Cells[size_t(x) + size_t(f.SizeX) * (size_t(a) + size_t(f.SizeY) * z)] = it->second;
        }
      }
    } else if ((k == "light" || k == "stretch") && w.size() == 5 &&
               ints(1, 3, 0, I32, {&a, &b, &c}) && ints(4, 1, 0, 255, {&d})) {
      // Coordinates are checked against a size given earlier. A later line for the same cell
      // overwrites an earlier one.
      if (!sized || a >= f.SizeX || b >= f.SizeY || c >= f.SizeZ)
        return fail("cell outside the grid");
      size_t i = size_t(a) + size_t(f.SizeX) * (size_t(b) + size_t(f.SizeY) * c);
      (k == "light" ? f.Light : f.Stretch)[i] = uint8_t(d);
    } else if (k == "sentries" && w.size() == 2 && ints(1, 1, M32, -1, {&a})) {
      f.SentryCount = int32_t(a);
      countGiven = true;
    } else if (k == "sentry" && w.size() == 5) {
      LevelFile::Sentry s;
      float* to[4] = {&s.X, &s.Y, &s.Z, &s.Yaw};
      for (int i = 0; i < 4; ++i)
        if (!ReadFloat(w[size_t(i) + 1], *to[i])) return fail("a sentry is four numbers");
      // 255 is also the sentry bound stated for ParseLevelFile.
      if (f.Sentries.size() >= 255) return fail("at most 255 sentries");
      f.Sentries.push_back(s);
    } else if (k == "clipspot" && w.size() == 8 && w[2] == "cell" && w[6] == "clip" &&
               ints(1, 1, 0, ClipSpotCount - 1, {&a})) {
      // Reached only for an index within the slots; an index outside them fails the branch
      // condition and is reported as an unreadable line.
      ClipSpotStuff& s = f.ClipSpots[size_t(a)];
      int64_t x, y, z, clip;
      if (!ints(3, 3, M32, I32, {&x, &y, &z}) || !Int(w[7], M32, I32, clip))
        return fail("bad clip spot");
      s = {int32_t(x), int32_t(y), int32_t(z), int32_t(clip)};
    } else if (k == "event" && w.size() >= 8 && w[2] == "behaviour" && w[4] == "cell" &&
               ints(1, 1, 0, EventCount - 1, {&a})) {
      EventStuff& e = f.Events[size_t(a)];
      int64_t beh, x, y, z;
      if (!Int(w[3], M32, I32, beh) || !ints(5, 3, M32, I32, {&x, &y, &z}))
        return fail("bad event");
      // Clearing first makes a later event line for the same index replace the earlier one
      // completely; fields it omits stay as {} leaves them.
      e = {};
      e.Behaviour = int32_t(beh), e.X = int32_t(x), e.Y = int32_t(y), e.Z = int32_t(z);
      // Optional fields follow as name/value pairs from word 8 onward. A name with no value or a
      // number out of range fails, and state must lie in 0..255.
      for (size_t i = 8; i < w.size(); i += 2) {
        int64_t v;
        if (i + 1 >= w.size() || !Int(w[i + 1], M32, I32, v)) return fail("bad event field");
        if (w[i] == "pc")
          e.Pc = int32_t(v);
        else if (w[i] == "tick")
          e.StepTick = int32_t(v);
        else if (w[i] == "state" && v >= 0 && v <= 255)
          e.MoveState = uint8_t(v);
        else
          return fail("unknown event field " + w[i]);
      }
    } else {
      return fail("cannot read '" + line + "'");
    }
  }
  if (!sized) return fail("no size");
  // Without a "sentries" line, the count is the number of sentry lines: three lines give 3, and
  // none gives 0.
  if (!countGiven)
    f.SentryCount = int32_t(f.Sentries.size());
  else if (!f.Sentries.empty())
    return fail("sentries below 0 with sentry lines");
  out = std::move(f);
  return true;
}

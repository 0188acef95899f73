// JSON strings and numbers.
#include "tools/level/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        // Bytes 0x80..0xFF are the Latin-1 code points U+0080..U+00FF and are written as two UTF-8
        // bytes: 0xE9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
  return out + "\"";
}

std::string JsonNumber(float value) {
  // JSON has no NaN or infinities.
  if (!std::isfinite(value)) return "null";
  char buf[32];
  // Tries 6 to 9 significant digits and stops at the first that reads back equal. Nine digits
  // always round-trip a float, so buf holds at most that.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
}

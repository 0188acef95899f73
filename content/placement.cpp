// Placement parsing: each number ends at its own delimiter; parsing stops at the first missing one.
#include "content/placement.h"

#include "content/profile.h"

void ParsePlacement(const std::string& text, int32_t values[6]) {
  size_t pos = text.find('(');
  if (pos == std::string::npos) return;
  ++pos;
  static const char* const delimiters[6] = {",", ",", "),(", ",", ",", ")"};
  for (int i = 0; i < 6; ++i) {
    size_t end = text.find(delimiters[i], pos);
    if (end == std::string::npos) return;
    int32_t v = 0;
    if (ParseNumber(text.substr(pos, end - pos), v)) values[i] = v;
    pos = end + std::char_traits<char>::length(delimiters[i]);
  }
}

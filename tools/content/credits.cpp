// Scrambled credits.
#include "tools/content/credits.h"

#include "content/settings.h"
#include "tools/content/text_source.h"

Bytes BuildCredits(const std::string& source, const std::string& fileName) {
  std::vector<std::string> lines = SourceLines(source);
  std::vector<std::string> kept;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    // Comment lines are dropped before any check, so they may hold any bytes.
    if (!line.empty() && line[0] == '#') continue;
    for (char c : line)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 131)
        SourceError(fileName, int(n) + 1, "characters 32..131 only");
    std::string s = Scramble(line);
    // The check runs on the scrambled text, because a CR, LF, NUL or 0x1A byte produced by
    // scrambling would split or cut the line when it is read back.
    if (s.find('\r') != std::string::npos || s.find('\n') != std::string::npos ||
        s.find('\0') != std::string::npos || s.find('\x1a') != std::string::npos)
      SourceError(fileName, int(n) + 1, "scrambled, this line would break in two; reword it");
    kept.push_back(s);
  }
  // The closing line is a scrambled "-" added after all the kept lines.
  kept.push_back(Scramble("-"));
  Bytes out;
  for (const std::string& s : kept) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  return out;
}

// Expanding the bank source.
#include "tools/content/bank.h"

#include <cctype>

#include "tools/content/palette.h"
#include "tools/content/text_source.h"
#include "tools/content/textures.h"

namespace {

bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

} // namespace

std::string ExpandBankSource(const std::string& source, const std::string& fileName) {
  std::string out;
  std::vector<std::string> lines = SourceLines(source);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if ((c != '@' && c != '&') || line[0] == ';') {
        out += c;
        continue;
      }
      size_t end = i + 1;
      while (end < line.size() && NameChar(line[end])) ++end;
      std::string name = line.substr(i + 1, end - i - 1);
      if (c == '@') {
        int number = WorldTextures().Number(name);
        if (number < 0) SourceError(fileName, int(n) + 1, "no texture named '" + name + "'");
        out += std::to_string(number);
      } else {
        uint8_t colour = 0;
        if (!ColourByName(name, colour))
          SourceError(fileName, int(n) + 1, "no colour named '" + name + "'");
        out += std::to_string(colour);
      }
      i = end - 1;
    }
    out += "\r\n";
  }
  return out;
}

// Expanding the bank source.
#include "tools/content/bank.h"

#include <cctype>
#include <cstdlib>

#include "tools/content/palette.h"
#include "tools/content/text_source.h"
#include "tools/content/textures.h"

namespace {

bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Animation speeds are mesh frames per 10000 ms. Below 5 a frame lasts over two seconds;
// above 600 a frame at 60 frames per second skips meshes, and the animation is a blur.
constexpr long SlowestSpeed = 5, FastestSpeed = 600;

// Refuses a "Speed" line whose value is not 0 or within the sane range.
void CheckSpeed(const std::string& line, const std::string& fileName, int lineNumber) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return;
  std::string key;
  for (char c : line.substr(0, eq))
    if (c != ' ' && c != '\t') key += char(std::toupper(static_cast<unsigned char>(c)));
  if (key != "SPEED") return;
  const std::string value = line.substr(eq + 1);
  char* end = nullptr;
  const long speed = std::strtol(value.c_str(), &end, 10);
  const bool number = !value.empty() && *end == '\0';
  if (!number || (speed != 0 && (speed < SlowestSpeed || speed > FastestSpeed)))
    SourceError(fileName, lineNumber,
                "speed '" + value + "' is not 0 or " + std::to_string(SlowestSpeed) + ".." +
                    std::to_string(FastestSpeed) + " frames per 10000 ms");
}

} // namespace

std::string ExpandBankSource(const std::string& source, const std::string& fileName) {
  std::string out;
  std::vector<std::string> lines = SourceLines(source);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty() || line[0] != ';') CheckSpeed(line, fileName, int(n) + 1);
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

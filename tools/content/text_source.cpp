// Reading the text sources of assets/.
#include "tools/content/text_source.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::string ReadSource(const std::string& path) {
  // Binary mode leaves the bytes unchanged; the carriage returns of CRLF files are dropped later
  // by SourceLines.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> SourceLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // A last line without a newline is kept, while a trailing newline adds no empty line; blank
  // lines inside the text are kept.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> SplitWords(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  // Splits on any whitespace, so runs of spaces give no empty words.
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

void SourceError(const std::string& file, int line, const std::string& message) {
  // Messages take the form file:line: message.
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + message);
}

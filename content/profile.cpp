// Profile files, read and written the way the original platform's profile functions did.
#include "content/profile.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <strings.h>

#include "media/files.h"

// Empty or all-blank text gives an empty string.
std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Only ASCII letters change, so lookups ignore case for ASCII letters alone.
std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool SameText(const std::string& a, const std::string& b) {
  // strncasecmp over the shared length compares without regard to case; texts of different lengths
  // never match.
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool ParseNumber(const std::string& text, int32_t& value) {
  // The character check rejects '+', blanks and any other form strtoll would accept, so only
  // digits and minus signs reach it.
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '-')) return false;
  // Only a leading minus makes a number; "1-2" or "--" do not.
  const char* begin = text.c_str();
  char* end = nullptr;
  // errno is cleared so that ERANGE reflects only this call.
  errno = 0;
  long long v = std::strtoll(begin, &end, 10);
  if (end == begin || *end != '\0' || errno == ERANGE) return false;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ProfileFile::Load(const std::string& path) {
  // Both are cleared first, so a file that cannot be read leaves an empty profile.
  Lines.clear();
  Index.clear();
  std::string text;
  if (!ReadTextFile(path, text)) return false;
  Parse(text);
  return true;
}

void ProfileFile::Parse(const std::string& text) {
  Lines.clear();
  std::string current;
  std::istringstream in(text);
  std::string raw;
  // Every line is kept with its original text, so Text() reproduces unchanged lines, though always
  // with CRLF endings.
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    Line line;
    line.Text = raw;
    std::string t = Trim(raw);
    // A header's name is what lies between '[' and the first ']', trimmed, or the rest of the line
    // when there is no ']'. The key lines that follow belong to it.
    if (!t.empty() && t.front() == '[') {
      size_t close = t.find(']');
      current = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      line.IsSection = true;
      line.Section = current;
    } else if (!t.empty() && t.front() != ';') {
      // Lines starting with ';' and lines without '=' are kept but count as neither key nor
      // section. Keys before any header get an empty section name.
      size_t eq = t.find('=');
      if (eq != std::string::npos) {
        line.IsKey = true;
        line.Section = current;
        // The line is split at the first '=', so a value may itself contain '='.
        line.Key = Trim(t.substr(0, eq));
        line.Value = Trim(t.substr(eq + 1));
      }
    }
    Lines.push_back(std::move(line));
  }
  Reindex();
}

std::string ProfileFile::IndexName(const std::string& section, const std::string& key) {
  // Section and key are joined by a line feed, which no name read from a line can contain.
  return UpperCase(section) + '\n' + UpperCase(key);
}

void ProfileFile::Reindex() {
  Index.clear();
  // emplace keeps an existing entry, so for a duplicated key the index points at its first line.
  for (size_t i = 0; i < Lines.size(); ++i)
    if (Lines[i].IsKey)
      Index.emplace(IndexName(Lines[i].Section, Lines[i].Key), static_cast<int>(i));
}

int ProfileFile::FindKey(const std::string& section, const std::string& key) const {
  auto found = Index.find(IndexName(section, key));
  return found == Index.end() ? -1 : found->second;
}

std::string ProfileFile::Get(const std::string& section, const std::string& key,
                             const std::string& fallback) const {
  int i = FindKey(section, key);
  return i < 0 ? fallback : Lines[i].Value;
}

bool ProfileFile::Has(const std::string& section, const std::string& key) const {
  return FindKey(section, key) >= 0;
}

bool ProfileFile::HasKeys(const std::string& section) const {
  for (const Line& l : Lines)
    if (l.IsKey && SameText(l.Section, section)) return true;
  return false;
}

int32_t ProfileFile::GetInt(const std::string& section, const std::string& key,
                            int32_t fallback) const {
  int32_t v = 0;
  return ParseNumber(Get(section, key), v) ? v : fallback;
}

void ProfileFile::Set(const std::string& section, const std::string& key,
                      const std::string& value) {
  Line line;
  line.IsKey = true;
  line.Section = section;
  line.Key = key;
  line.Value = Trim(value);
  // The line's text is rebuilt as key=value, so a replaced line loses its original spacing.
  line.Text = key + "=" + line.Value;
  int i = FindKey(section, key);
  if (i >= 0) {
    // Replacing a line in place keeps every index entry valid, so no reindex is needed.
    Lines[i] = line;
    return;
  }
  // After the last line of the section, or a new section at the end.
  int last = -1;
  for (size_t j = 0; j < Lines.size(); ++j) {
    const Line& l = Lines[j];
    // Headers count as well, so a section with only a header gets the key right after it, and a
    // section that appears twice gets it after its last appearance.
    if ((l.IsSection || l.IsKey) && SameText(l.Section, section)) last = static_cast<int>(j);
  }
  if (last < 0) {
    Line header;
    header.IsSection = true;
    header.Section = section;
    header.Text = "[" + section + "]";
    Lines.push_back(header);
    Lines.push_back(line);
  } else {
    Lines.insert(Lines.begin() + last + 1, line);
  }
  // The insertion shifts later lines, so the index must be rebuilt.
  Reindex();
}

std::string ProfileFile::Text() const {
  std::string out;
  for (const Line& l : Lines) {
    out += l.Text;
    out += "\r\n";
  }
  return out;
}

bool ProfileFile::Save(const std::string& path) const {
  std::string text = Text();
  return WriteFileAtomic(path, text.data(), static_cast<int64_t>(text.size()));
}

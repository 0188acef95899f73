// Profile (INI) files: sections in brackets, key=value lines, names without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ProfileFile {
public:
  // Reads a profile file; a missing or unreadable file is an empty profile (false).
  bool Load(const std::string& path);
  void Parse(const std::string& text);

  // The value of the first matching key, trimmed; fallback when section or key is absent.
  std::string Get(const std::string& section, const std::string& key,
                  const std::string& fallback = "") const;
  bool Has(const std::string& section, const std::string& key) const;
  // Whether the section exists with at least one key.
  bool HasKeys(const std::string& section) const;
  // Decimal integer; fallback when absent or malformed.
  int32_t GetInt(const std::string& section, const std::string& key, int32_t fallback) const;

  // Replaces the first matching key, or appends it (and its section) when absent.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  std::string Text() const;
  // Writes through a temporary file renamed over the target; false on failure.
  bool Save(const std::string& path) const;

private:
  struct Line {
    std::string Text;    // the line as read or written
    std::string Section; // for section headers: the name; else empty
    std::string Key;     // for key lines: the key, trimmed; else empty
    std::string Value;   // for key lines: the value, trimmed
    bool IsSection = false, IsKey = false;
  };
  std::vector<Line> Lines;
  // First line of each section and key, by their upper-cased names: files of any size
  // are looked up in constant time.
  std::unordered_map<std::string, int> Index;

  static std::string IndexName(const std::string& section, const std::string& key);
  void Reindex();
  int FindKey(const std::string& section, const std::string& key) const;
};

// Text without blanks (spaces, tabs, carriage returns, line feeds) at either end.
std::string Trim(const std::string& text);
std::string UpperCase(std::string text);
bool SameText(const std::string& a, const std::string& b);

// A number written with the characters 0..9 and '-' alone, not empty, that reads as a
// 32-bit integer.
bool ParseNumber(const std::string& text, int32_t& value);

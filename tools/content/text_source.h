// Reading the text sources of assets/.
#pragma once

#include <string>
#include <vector>

// The whole file; throws std::runtime_error naming it when it cannot be read.
std::string ReadSource(const std::string& path);
// Lines without their end-of-line characters.
std::vector<std::string> SourceLines(const std::string& text);
std::vector<std::string> SplitWords(const std::string& s);
// Throws std::runtime_error with "file:line: message".
[[noreturn]] void SourceError(const std::string& file, int line, const std::string& message);

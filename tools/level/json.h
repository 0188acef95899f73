// A small JSON writer for the tools' reports.
#pragma once

#include <cstdint>
#include <string>

// A JSON string literal. Bytes are read as Latin-1, the character set of the level texts.
std::string JsonString(const std::string& bytes);
// A JSON number for a single float: shortest form that reads back as the same float.
std::string JsonNumber(float value);

// The desktop icon as a PNG file.
#pragma once

#include <string>

// Writes the icon as an RGBA PNG, colour 0 transparent. False, with a message, on failure.
bool WriteIconPng(const std::string& path, std::string& error);

// The whole content folder, built in memory from the sources in assets/.
#pragma once

#include <map>
#include <string>

#include "tools/content/image.h"

// Content name ("LEVEL/START.lev", "3DO/HIGH/HERO.3DO", ...) to the file's bytes.
using ContentFiles = std::map<std::string, Bytes>;

// Builds every file. Throws std::runtime_error naming the source at fault.
ContentFiles BuildContent(const std::string& assetsDir);
// Writes the files under outDir, creating folders. False, with a message, on failure.
bool WriteContent(const ContentFiles& files, const std::string& outDir, std::string& error);

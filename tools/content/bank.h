// The object bank "Standard.bnk", written from its source with texture and colour names
// replaced by their numbers.
#pragma once

#include <string>

// Replaces @texture and &colour names; other text stands. Lines end in CR LF.
// Throws std::runtime_error naming the line of an unknown name, or of an animation speed
// that is neither 0 nor 5..600 frames per 10000 ms.
std::string ExpandBankSource(const std::string& source, const std::string& fileName);

// Placements "(x,y,z),(a,b,c)": the bank's positions with angles, and the scripts' boxes.
#pragma once

#include <cstdint>
#include <string>

// Reads up to six numbers into values, which the caller has set to its defaults (0).
// Parts that are missing or malformed keep their value; a missing delimiter ends the parse.
void ParsePlacement(const std::string& text, int32_t values[6]);

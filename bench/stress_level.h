// The stress level of the performance suite: a large grid a twelfth full of mixed objects,
// 255 sentries and 255 events that drop stones and slide crates, written as level text.
#pragma once

#include <cstdint>
#include <string>

// The text form of the stress level with a grid of size cells on each axis (at least 16).
// The same size always gives the same text.
std::string StressLevelSource(int32_t size);
// Its behaviour script: stone droppers and crate sliders of several paces.
std::string StressLevelScript();

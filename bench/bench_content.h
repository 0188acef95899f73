// What the benchmarks share: the test content of the reference room and the game's default
// content with a level being played.
#pragma once

#include <cstdint>
#include <string>

#include "host/headless/headless_host.h"

// A temporary folder holding the engine tests' content (texture list TEST.LST), made on
// first use, set as the content root and removed at exit.
const std::string& TestContentFolder();

// The program's headless host, installed on first use.
HeadlessHost& BenchHost();

// The default content folder (build/data) and the stress levels (build/bench/LEVEL).
std::string DataFolder();
std::string StressLevel(int32_t size);

// Starts playing a level the way the game does: engine at width x height, the bank of the
// data folder, the level read, the play screen entered. The clock starts at 1000.
void StartBenchGame(const std::string& levelPath, int32_t width, int32_t height);

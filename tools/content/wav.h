// RIFF WAVE files of PCM samples.
#pragma once

#include <vector>

#include "tools/content/image.h"

// Samples in -1..1, interleaved when there are two channels; 8-bit files store them
// unsigned, 16-bit files signed little-endian.
Bytes EncodeWav(const std::vector<float>& samples, int rate, int bits, int channels);

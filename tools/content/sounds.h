// The sound effects, synthesised: steps, hurt and death, interface sounds, object sounds
// and the loops of lava and machinery.
#pragma once

#include <map>
#include <string>

#include "tools/content/image.h"

// Content name to WAV bytes.
std::map<std::string, Bytes> BuildSounds();

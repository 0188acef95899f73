// Starting a clip from the world (scripts, clip spots): the clip player, which sits above
// the world, installs itself here; without one no clip plays.
#pragma once

#include <cstdint>

using ClipStarter = void (*)(int32_t clip);
extern ClipStarter ClipPlayer;

// Starts clip n through the installed player.
void StartClip(int32_t clip);

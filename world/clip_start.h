// Starting a clip from the world (scripts, clip spots): the clip player, which sits above
// the world, installs itself here; without one no clip plays.
#pragma once

#include <cstdint>

using ClipStarter = void (*)(int32_t clip);
extern ClipStarter ClipPlayer;

// The clip player's state as the world and the screens read it: the clip started last
// (-1 none), and whether a timed clip or a video is being shown.
extern int32_t LastClip;
extern bool ClipPlaying;
extern bool VideoPlaying;

// Starts clip n through the installed player.
void StartClip(int32_t clip);

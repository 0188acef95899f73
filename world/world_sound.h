// Positional sounds of the world: heard from the camera of the program's engine instance.
#pragma once

#include <cstdint>

struct G3DStuff;
class TSoundBuffer;

// The engine instance whose camera hears the world (the game's one, the editor's level
// view). Until the program sets it the world plays nothing.
extern G3DStuff* WorldG3D;

// Sees every sound the world asks for, heard or not: for tools and tests.
using WorldSoundWatch = void (*)(const TSoundBuffer* buffer, int32_t x, int32_t y, int32_t z,
                                 int32_t volume);
extern WorldSoundWatch WatchWorldSound;

// Plays buffer at a world position (rounded to integers); nothing for an absent buffer.
void PlayWorldSound(TSoundBuffer* buffer, double x, double y, double z, int32_t volume);

// The module player: tracker modules (MOD, XM) on the music device.
#pragma once

#include <cstdint>
#include <string>

// Turns the player on when the music device can be heard; false leaves it off and every
// module silent.
bool InitModules();
// Stops and releases the playing module, loads the file (a content name) and plays it at
// the volume (0..63), looping or once. A module that cannot be loaded plays nothing.
void PlayModule(const std::string& fileName, int32_t volume, bool loop);
void StopModule();
// 0..63; only while a module plays.
void SetModuleVolume(int32_t volume);
// At program end: the module released and the player off.
void CloseModules();
// A module is loaded and was started.
bool ModulePlaying();

// A level pictured as the game draws it: its bank, its fog, the world and the hero.
#pragma once

#include <cstdint>
#include <string>

struct G3DStuff;

// Reads the level (a content name, or a path to a level file) with its bank in high detail
// into the world record; false with a message when it cannot be read.
bool ReadSceneLevel(G3DStuff& g, const std::string& file, std::string& error);
// Where the game's camera settles behind the hero at the start of the level read.
void StartCamera(int32_t& x, int32_t& y, int32_t& z, int32_t& yaw, int32_t& pitch);
// Steps the world read and queues it with the hero as the world's drawing does, seen from
// the camera. The caller draws the queue.
void QueueSceneLevel(G3DStuff& g, int32_t x, int32_t y, int32_t z, int32_t yaw, int32_t pitch,
                     int32_t roll);

// Reads the level (a content name, or a path to a level file) with its bank in high detail
// and queues it as the world's drawing does, seen from the camera; when fromStart is set the
// camera is where the game's camera settles behind the hero at the start. The caller draws
// the queue. False with a message when the level cannot be read.
bool QueueLevel(G3DStuff& g, const std::string& file, bool fromStart, int32_t x, int32_t y,
                int32_t z, int32_t yaw, int32_t pitch, int32_t roll, std::string& error);

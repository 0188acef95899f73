// The interactive objects of a level: animation of the object definitions and of single
// cells, moving blocks, dug cells, pick-ups, levers, doors, pushing and block keys.
// Cells are given as three cell coordinates; object numbers outside 0..256 act as the
// empty object.
#pragma once

#include <cstdint>

// The centre of a cell along one axis, in world units.
inline float CellCentre(int32_t cell) {
  return 512.0f * cell + 256;
}

// Object definitions: loop-sound timing (LoopDue) and the frame animation shared by every
// cell holding the object; now is the tick read at the start of the world update.
void StepObjects(int32_t now);
// Every object definition back at its first frame, its loop sound due: how a level starts,
// whichever level was played before with the same bank.
void RestartObjects(int32_t now);

// Plays object anim's frames in the cell (empty meanwhile), then writes final there. With
// no free slot final is written at once.
void StartAnim(int32_t x, int32_t y, int32_t z, int32_t final, int32_t anim);
// Ends an animation slot and writes its final object; slots outside 0..256 are ignored.
void FinishAnim(int32_t slot);
void StepAnims();

// Turns the cell's object into a block that falls and slides with the velocity (per
// 90 ms). False, with nothing changed, when the list is full or the object is empty.
bool StartFall(int32_t x, int32_t y, int32_t z, float vz, float vy, float vx);
// Turns the cell's object into a block moving in a straight line to the target cell over
// duration ms. Refused like StartFall.
bool StartMove(int32_t x, int32_t y, int32_t z, int32_t duration, int32_t targetX, int32_t targetY,
               int32_t targetZ);
void StepMovers();
// Puts mover i's object into the cell holding its position and removes the entry; a key
// block landing on its sensor may open the sensor's doors. Ignored outside 0..MoverLast.
void FinishMover(int32_t i);
// Whether every cell holding the sensor object has a key for that sensor right above it.
bool SensorsCovered(int32_t sensor);

// Digs a Dig object out of the cell for duration ms (for good without Recover). False when
// refused: not a Dig object, something defined above it, or the list full.
bool DigCell(int32_t x, int32_t y, int32_t z, int32_t duration);
void StepHoles();
// Brings hole i's object back when its cell is still empty, and removes the entry.
void RecoverHole(int32_t i);

// Pushes a CanPush block (not one under another CanPush block) along the grid axis
// nearest to yaw. False when refused.
bool PushBlock(int32_t x, int32_t y, int32_t z, int32_t yaw);
// Throws every lever of the cell's object and opens its door.
void OperateLever(int32_t x, int32_t y, int32_t z);
// Opens every door of the object: each animates into its DoorOpen object.
void OpenDoors(int32_t door);

// The pick-ups of the hero's cell: ingots, timers, springs, extra lives, light switches.
void TakeObjects();
// Button 3: dig, push or throw a lever at the hero's action target cell.
void ActOnTarget();

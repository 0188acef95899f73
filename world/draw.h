// The world's frame: stepping every object and queueing the level for the engine.
#pragma once

#include <cstdint>

struct G3DStuff;

// One step of texture animation, objects, movers, holes, cell animations and scripts.
void UpdateWorld(G3DStuff& g);

// Steps the world, then clears the view, draws the sky and queues every cell, mover and
// animation within 16 cells of the camera that may be seen. The caller adds what else
// belongs to the scene and draws the queue (G3DRenderFaces).
// The faces queued so far drawn by the engine, timed as drawing in the frame log.
void DrawQueuedFaces(G3DStuff& g);

void DrawWorld(G3DStuff& g, int32_t targetX, int32_t targetY, int32_t targetZ, float lightRadius,
               int32_t roll, int32_t pitch, int32_t yaw, float cameraX, float cameraY,
               float cameraZ);
// The same without the step: the world drawn as it stands.
void DrawWorldAsItStands(G3DStuff& g, int32_t targetX, int32_t targetY, int32_t targetZ,
                         float lightRadius, int32_t roll, int32_t pitch, int32_t yaw, float cameraX,
                         float cameraY, float cameraZ);

// Whether the cell may be seen from the camera: no step of the way from it to the camera
// is fully blocked by opaque cubes. The target cell never blocks.
bool CellVisible(int32_t a, int32_t b, int32_t c, int32_t i, int32_t j, int32_t k, int32_t targetX,
                 int32_t targetY, int32_t targetZ);

// Gives face mesh f (0..5, faces A..F) the colour or texture of that face of object bloc.
void SetFaceMaterial(int32_t face, int32_t bloc);

// Queues the shadow mesh on the ground below (x, y, z), when there is ground below and the
// position's own cell is empty.
void DrawShadow(G3DStuff& g, float x, float y, float z, int32_t yaw);

// Queueing a mesh as the OpenGL and Direct3D builds draw it: faces kept in world orientation
// relative to the camera, with opacity, depth key, material and a shade per corner. (The
// software back-end transforms and clips while queueing instead, with its own record.)
#pragma once

#include <cstdint>
#include <vector>

#include "engine/g3d.h"

struct QueuedFaceStuff {
  float X[3], Y[3], Z[3]; // corners relative to the camera position, not rotated
  float R, G, B;          // flat colour: ColourPalette entry / 256
  float Opacity;
  float Shade[3]; // per corner: 0 fully lit, 1 black
  int32_t Key;    // sum-of-axes distance of the centroid
  int32_t Image;  // textured faces: the image shown
  bool Flat, Keyed, FirstHalf;
};

// Appends the visible faces of a mesh placed at (x, y, z) with the given angles, base light
// and transparency, up to FaceQueueSize faces in all; FaceCount follows. A sprite face
// becomes two keyed faces of a rectangle facing the camera, showing the view the software
// build would; faces whose corners lie beyond the mesh's vertices are left out.
void QueueMeshFaces(const MeshStuff* mesh, int32_t x, int32_t y, int32_t z, int32_t yaw,
                    int32_t roll, int32_t pitch, int32_t light, int32_t transparency, G3DStuff& g,
                    std::vector<QueuedFaceStuff>& queue);

// The light level 0..1 at a camera-relative point: light / 256 plus, for every light, up
// to 1 falling linearly to 0 at its radius.
float LightLevel(const G3DStuff& g, int32_t light, float x, float y, float z);

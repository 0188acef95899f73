// The OpenGL back-end's own part of an engine instance, and what its files share: the
// texture names and image copies kept once for the program, and the context they live in.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/g3d.h"
#include "engine/queue.h"

constexpr float VertexScale = 20.0f; // one OpenGL unit is 20 world units

// One corner of a queued face as the vertex arrays hold it.
struct GlVertex {
  float X, Y, Z;
  float R, G, B, A;
  float U, V;
};

struct G3DBackStuff {
  std::vector<QueuedFaceStuff> Queue; // the scene's faces, FaceCount of them
  std::vector<GlVertex> Vertices;     // their corners in drawing order, kept between frames
};

// Kept once for the whole program, whatever the number of instances. Every surface a
// program draws on with this back-end shares one context's objects.
struct GlShared {
  Surface* Form = nullptr;            // the surface of the last start
  bool Live = false;                  // its context is current and ready for drawing
  uint32_t Marker = 0;                // a texture that exists only in the context it was made in
  std::vector<uint32_t> TextureNames; // ImageCount names, image slot N uses name N
  std::vector<std::unique_ptr<uint8_t[]>> ImageRgba; // per image slot: 128 x 128 RGBA, or empty
};
GlShared& Gl();

// The OpenGL part of an instance, made on first use.
G3DBackStuff& GlBack(G3DStuff& g);

// Makes the shared context current for loading textures; false when there is none.
bool CurrentForLoading();
// After the context is made current at a start: when it is a context the textures were
// never made in, generates the names and uploads every image and picture kept in memory.
void AdoptContext();
// Uploads image slot N's RGBA copy to its texture name, made anew.
void UploadImage(int32_t slot);
// Uploads a picture's padded RGBA buffer to a new texture name of its own.
void UploadPicture(PictureStuff& picture);

// The smallest power of two that is at least n and at least 2.
int32_t PaddedSide(int32_t n);

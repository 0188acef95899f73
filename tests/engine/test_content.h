// Small content made in code for the engine's tests and golden scenes: PCX files, a
// texture list, meshes and the two font sheets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/mesh.h"

using Palette = std::array<uint8_t, 768>; // in planes, as the engine keeps it

// A PCX file: header with Xmax and Ymax, run-length pixels, marker and palette.
std::vector<uint8_t> EncodePcx(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                               const Palette& palette);
// A ".3do" file.
std::vector<uint8_t> EncodeMesh(const std::vector<int32_t>& x, const std::vector<int32_t>& y,
                                const std::vector<int32_t>& z, const std::vector<FaceStuff>& faces);

// The test main palette: 0 black, 1..216 a 6 x 6 x 6 colour cube, 217..254 greys, 255 magenta.
Palette TestMainPalette();
// The flat-colour palette: colour c is a spread of hues, distinct from the main palette.
Palette TestColourPalette();

// Writes the test content into folder:
//   TEST.LST with images 0 (BASE), 1 (FLAT), 2 (CHECK), 3 (KEYED), 4 (BRICK), 10..17 (VIEW0..7)
//   and textures 0=0-0, 1=2-2, 2=3-3, 3=10-17, 4=4-4, 5=2-4;
//   meshes QUAD.3DO (textured square), FLAT.3DO (flat square, colour 9), KEYQUAD.3DO,
//   TRI.3DO (one flat triangle, colour 20), SPRITE.3DO (one 256 x 256 sprite of texture 3),
//   WIDESPRITE.3DO (the same 768 x 192),
//   CUBE.3DO (textured and flat faces), ROOM.3DO (a room seen from inside), FLOOR.3DO (a
//   flat floor facing up, 2048 square) and PATCH.3DO (a flat patch 768 square, 5 units above
//   its origin);
//   pictures PIC.PCX (32 x 16, colour 0 border) and the fonts INTERF/SMALFONT.PCX,
//   INTERF/BIGFONT.PCX.
void WriteTestContent(const std::string& folder);

// The room mesh of the benchmark and golden scenes: side cells on each axis of a box of
// size units, every wall cut into cells of two triangles, some flat, some see-through.
MeshStuff* MakeRoomMesh(int32_t cells, int32_t size);

// PCX files: 8 bits per pixel, one plane, run-length coded, palette at the end.
#pragma once

#include "tools/content/image.h"

// The file's bytes. Rows are coded one by one; runs never cross a row.
Bytes EncodePcx(const Image& image, const Palette& palette);

// Decodes the way the game does: Xmax and Ymax at bytes 8 and 10, run-length data from
// byte 128, the palette in the last 768 bytes. False for a file too short to hold them.
bool DecodePcx(const Bytes& file, Image& image, Palette& palette);

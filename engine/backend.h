// What the common core asks of the back-end it is linked with. Each back-end library
// defines these once, besides the G3D operations of engine/g3d.h that differ per build.
#pragma once

#include <string>

#include "engine/g3d.h"
#include "engine/pcx.h"

enum class MissingKind { TextureList, Image, Mesh };

// The back-end this program is linked with.
enum class BackKind { Software, OpenGl, Direct3D };
extern const BackKind LinkedBack;

// The fatal message for a missing file, in this build's words.
std::string G3DMissingMessage(MissingKind kind, const std::string& name);

// Start of a texture list: the back-end drops the images it holds.
void BackBeginTextureList(G3DStuff& g);
// Image slot (0..32767) of the list receives a decoded image; first: it is the list's
// first entry (its palette is MainPalette).
void BackLoadImage(G3DStuff& g, int32_t slot, const PcxImage& image, bool first);
// The list is read (name as passed): the back-end builds what depends on the palettes.
void BackEndTextureList(G3DStuff& g, const std::string& name);
// A picture slot receives a decoded picture.
void BackLoadPicture(G3DStuff& g, PictureStuff& slot, const PcxImage& image);
// Makes destination a w x h picture cut out of source at (x, y).
void BackCutPicture(const PictureStuff& source, int32_t x, int32_t y, int32_t w, int32_t h,
                    PictureStuff& destination);
// Part of G3DStart and G3DSetCamera after the common fields are set.
void BackStart(G3DStuff& g);
void BackSetCamera(G3DStuff& g);
// Called by G3DShareImages once the common tables are copied: what else the build keeps of
// its images per instance.
void BackShareImages(G3DStuff& from, G3DStuff& to);
// Releases the back-end's part of an instance.
void BackFree(G3DBackStuff* back);

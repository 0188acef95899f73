// Software back-end: images quantised to the main palette, pictures, the flat-colour remap.
#include <algorithm>
#include <cstring>

#include "engine/backend.h"
#include "engine/palette.h"
#include "engine/soft/soft.h"

// Every software call reaches its state through here, so the state is made on first use whatever
// the order of calls; G3DStuff's destructor frees it through BackFree. The shade table is kept at
// 256 levels of 256 colours.
G3DBackStuff& Soft(G3DStuff& g) {
  if (!g.Back) {
    g.Back = new G3DBackStuff;
    g.Back->Images.resize(ImageCount);
    g.Back->BlendTable.assign(BlendTableSize, 0);
    g.Back->Faces.resize(FaceQueueSize);
  }
  if (g.ShadeTable.size() != 65536) g.ShadeTable.assign(65536, 0);
  return *g.Back;
}

void BackFree(G3DBackStuff* back) {
  delete back;
}

std::string G3DMissingMessage(MissingKind kind, const std::string& name) {
  // Any kind other than Mesh gives the PCX message.
  if (kind == MissingKind::Mesh) return "G3D: The 3D file " + name + " is missing";
  return "G3D: The PCX file " + name + " is missing";
}

namespace {

// Index 0 stays 0 (transparent); every other colour of an image's own palette goes to the
// nearest main-palette colour in 1..254.
std::array<uint8_t, 256> RemapTo(const uint8_t* mainPalette, const uint8_t* ownPalette) {
  // Entry 0 stays zero from the initialiser; 0 and 255 are never chosen for the others.
  std::array<uint8_t, 256> remap{};
  for (int32_t i = 1; i < 256; ++i)
    remap[i] =
        NearestColour(mainPalette, ownPalette[i], ownPalette[256 + i], ownPalette[512 + i], 1, 254);
  return remap;
}

} // namespace

void BackBeginTextureList(G3DStuff& g) {
  // Empties every slot; BackShareImages then empties the same slots in its target.
  for (auto& image : Soft(g).Images) image.reset();
}

// Images are taken to be 128 x 128: the first 16384 decoded pixels fill the slot.
void BackLoadImage(G3DStuff& g, int32_t slot, const PcxImage& image, bool first) {
  G3DBackStuff& soft = Soft(g);
  // Zero-filled, so an image with fewer than ImageBytes pixels leaves the rest at index 0.
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[ImageBytes]());
  const size_t count = std::min<size_t>(image.Pixels.size(), ImageBytes);
  // The first image's indices are stored as they are; later ones go through the remap of their own
  // palette.
  if (first) {
    std::memcpy(pixels.get(), image.Pixels.data(), count);
  } else {
    const auto remap = RemapTo(g.MainPalette.data(), image.Palette.data());
    for (size_t i = 0; i < count; ++i) pixels[i] = remap[image.Pixels[i]];
  }
  soft.Images[slot] = std::move(pixels);
}

void BackEndTextureList(G3DStuff& g, const std::string& name) {
  G3DBackStuff& soft = Soft(g);
  // Flat colours are mapped once per texture list, after its images, and the blend table for name
  // is loaded.
  soft.ColourRemap = RemapTo(g.MainPalette.data(), g.ColourPalette.data());
  LoadBlendTable(g, name);
}

void BackLoadPicture(G3DStuff& g, PictureStuff& slot, const PcxImage& image) {
  // Pictures are remapped in full at their own size, keeping 0 as the keyed colour.
  const auto remap = RemapTo(g.MainPalette.data(), image.Palette.data());
  slot.Width = image.Width;
  slot.Height = image.Height;
  slot.Pixels.resize(image.Pixels.size());
  for (size_t i = 0; i < image.Pixels.size(); ++i) slot.Pixels[i] = remap[image.Pixels[i]];
}

void BackCutPicture(const PictureStuff& source, int32_t x, int32_t y, int32_t w, int32_t h,
                    PictureStuff& destination) {
  destination.Width = w;
  destination.Height = h;
  // Zero-filled first, so whatever part of the rectangle lies outside the source stays 0: x = -2
  // with w = 5 leaves the first two columns 0.
  destination.Pixels.assign(static_cast<size_t>(w) * h, 0);
  for (int32_t row = 0; row < h; ++row) {
    // Sums in 64 bits so an offset near the int32 limit cannot wrap.
    const int64_t sy = int64_t{y} + row;
    if (sy < 0 || sy >= source.Height) continue;
    for (int32_t col = 0; col < w; ++col) {
      const int64_t sx = int64_t{x} + col;
      if (sx < 0 || sx >= source.Width) continue;
      destination.Pixels[static_cast<size_t>(row) * w + col] =
          source.Pixels[static_cast<size_t>(sy * source.Width + sx)];
    }
  }
}

// The software build copies the images themselves, its colour remap, the blend table and
// the bitmap's colour table.
void BackShareImages(G3DStuff& from, G3DStuff& to) {
  G3DBackStuff& source = Soft(from);
  G3DBackStuff& target = Soft(to);
  // Copies over the shorter of the two tables; an empty source slot empties the target's.
  for (size_t i = 0; i < source.Images.size() && i < target.Images.size(); ++i) {
    if (!source.Images[i]) {
      target.Images[i].reset();
      continue;
    }
    // A missing target buffer is made before copying; an existing one is overwritten in place.
    if (!target.Images[i]) target.Images[i] = std::make_unique<uint8_t[]>(ImageBytes);
    std::copy_n(source.Images[i].get(), ImageBytes, target.Images[i].get());
  }
  target.ColourRemap = source.ColourRemap;
  target.BlendTable = source.BlendTable;
  target.BitmapPalette = source.BitmapPalette;
}

// Direct3D back-end: image textures at the size their file states, pictures as textures of
// their own, the missing-file messages.
#include <algorithm>
#include <cstring>

#include "engine/backend.h"
#include "engine/d3d/d3d.h"

// The same words for a texture list, an image and a mesh, as in the OpenGL build.
std::string G3DMissingMessage(MissingKind, const std::string& name) {
  return "G3D: The file " + name + " is missing";
}

namespace {

// Decoded indices to B, G, R, A through the image's own palette; index 0 is transparent.
std::vector<uint8_t> ToBgra(const PcxImage& image) {
  std::vector<uint8_t> bgra(image.Pixels.size() * 4);
  for (size_t i = 0; i < image.Pixels.size(); ++i) {
    const uint8_t c = image.Pixels[i];
    bgra[4 * i] = image.Palette[512 + c];
    bgra[4 * i + 1] = image.Palette[256 + c];
    bgra[4 * i + 2] = image.Palette[c];
    bgra[4 * i + 3] = c == 0 ? 0 : 255;
  }
  return bgra;
}

// The smallest power of two at least n and at least 2.
int32_t PowerOfTwo(int32_t n) {
  int32_t p = 2;
  while (p < n) p *= 2;
  return p;
}

// Makes the slot's texture from its texels: W x H in the top-left of a power-of-two
// texture, the rest transparent, with the extents that show only the picture.
void MakePictureTexture(PictureStuff& slot) {
  D3DStuff& d3d = D3D();
  if (slot.Texture > 0 && slot.Texture <= d3d.Pictures.size())
    d3d.Pictures[slot.Texture - 1].reset();
  slot.Texture = 0;
  const int32_t pw = PowerOfTwo(slot.Width), ph = PowerOfTwo(slot.Height);
  slot.UExtent = static_cast<float>(slot.Width) / pw;
  slot.VExtent = static_cast<float>(slot.Height) / ph;
  std::vector<uint8_t> padded(static_cast<size_t>(pw) * ph * 4, 0);
  for (int32_t row = 0; row < slot.Height; ++row)
    std::memcpy(&padded[static_cast<size_t>(row) * pw * 4],
                &slot.Pixels[static_cast<size_t>(row) * slot.Width * 4],
                static_cast<size_t>(slot.Width) * 4);
  std::unique_ptr<D3DTexture> texture = MakeTexture(pw, ph, padded.data(), pw * 4);
  if (!texture) return;
  // A free place in the table, or a new one.
  auto place = std::find(d3d.Pictures.begin(), d3d.Pictures.end(), nullptr);
  if (place == d3d.Pictures.end()) place = d3d.Pictures.insert(place, nullptr);
  *place = std::move(texture);
  slot.Texture = static_cast<uint32_t>(place - d3d.Pictures.begin()) + 1;
}

} // namespace

std::unique_ptr<D3DTexture> MakeTexture(int32_t w, int32_t h, const uint8_t* bgra, int32_t pitch) {
  D3DStuff& d3d = D3D();
  std::unique_ptr<D3DTexture> texture;
  if (!d3d.Device || w <= 0 || h <= 0) return texture;
  if (d3d.Device->CreateTexture(w, h, 0, D3DFormat::A8R8G8B8, texture) != D3DResult::Ok)
    return texture;
  D3DLockedRect locked;
  if (texture->LockRect(0, locked) != D3DResult::Ok) return nullptr;
  for (int32_t row = 0; row < h; ++row)
    std::memcpy(locked.Bits + static_cast<size_t>(row) * locked.Pitch,
                bgra + static_cast<size_t>(row) * pitch, static_cast<size_t>(w) * 4);
  texture->UnlockRect(0);
  return texture;
}

void BackBeginTextureList(G3DStuff& g) {
  Back(g);
}

void BackLoadImage(G3DStuff&, int32_t slot, const PcxImage& image, bool) {
  D3DStuff& d3d = D3D();
  if (slot < 0 || slot >= ImageCount) return;
  if (d3d.Images.size() != static_cast<size_t>(ImageCount)) d3d.Images.resize(ImageCount);
  if (d3d.ImageCopies.size() != static_cast<size_t>(ImageCount)) d3d.ImageCopies.resize(ImageCount);
  D3DStuff::ImageTexels& copy = d3d.ImageCopies[slot];
  copy = {image.Width, image.Height, ToBgra(image)};
  d3d.Images[slot] = MakeTexture(copy.Width, copy.Height, copy.Bgra.data(), copy.Width * 4);
}

void RestoreTextures() {
  D3DStuff& d3d = D3D();
  d3d.Images.clear();
  d3d.Images.resize(ImageCount);
  for (size_t slot = 0; slot < d3d.ImageCopies.size(); ++slot) {
    const D3DStuff::ImageTexels& copy = d3d.ImageCopies[slot];
    if (!copy.Bgra.empty())
      d3d.Images[slot] = MakeTexture(copy.Width, copy.Height, copy.Bgra.data(), copy.Width * 4);
  }
  d3d.Pictures.clear();
  for (PictureStuff& picture : Pictures) {
    picture.Texture = 0;
    if (!picture.Pixels.empty()) MakePictureTexture(picture);
  }
}

void BackEndTextureList(G3DStuff&, const std::string&) {}

void BackLoadPicture(G3DStuff&, PictureStuff& slot, const PcxImage& image) {
  slot.Width = image.Width;
  slot.Height = image.Height;
  slot.Pixels = ToBgra(image);
  MakePictureTexture(slot);
}

void BackCutPicture(const PictureStuff& source, int32_t x, int32_t y, int32_t w, int32_t h,
                    PictureStuff& destination) {
  std::vector<uint8_t> cut(static_cast<size_t>(w) * h * 4, 0);
  for (int32_t row = 0; row < h; ++row) {
    const int64_t sy = int64_t{y} + row;
    if (sy < 0 || sy >= source.Height) continue;
    for (int32_t col = 0; col < w; ++col) {
      const int64_t sx = int64_t{x} + col;
      if (sx < 0 || sx >= source.Width) continue;
      std::memcpy(&cut[(static_cast<size_t>(row) * w + col) * 4],
                  &source.Pixels[static_cast<size_t>(sy * source.Width + sx) * 4], 4);
    }
  }
  destination.Width = w;
  destination.Height = h;
  destination.Pixels = std::move(cut);
  MakePictureTexture(destination);
}

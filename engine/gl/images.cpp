// OpenGL back-end: texture images in their own palettes, pictures padded to powers of two,
// texture names, and uploading them again into a context that never had them.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/backend.h"
#include "engine/gl/gl.h"
#include "media/surface.h"

GlShared& Gl() {
  static GlShared shared;
  return shared;
}

G3DBackStuff& GlBack(G3DStuff& g) {
  if (!g.Back) g.Back = new G3DBackStuff;
  // Only the clear colour uses the shade table in this build: one entry per fog level.
  if (g.ShadeTable.size() != 256) g.ShadeTable.assign(256, 0);
  return *g.Back;
}

// The textures are the program's, in the one context every view draws with.
void BackShareImages(G3DStuff&, G3DStuff&) {}

void BackFree(G3DBackStuff* back) {
  delete back;
}

std::string G3DMissingMessage(MissingKind, const std::string& name) {
  return "G3D: The file " + name + " is missing";
}

int32_t PaddedSide(int32_t n) {
  int32_t side = 2;
  while (side < n && side < (1 << 30)) side *= 2;
  return side;
}

namespace {

// Indices through a palette in planes into RGBA; colour 0 is transparent.
void ToRgba(const uint8_t* indices, size_t count, const uint8_t* palette, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t c = indices[i];
    out[4 * i] = palette[c];
    out[4 * i + 1] = palette[256 + c];
    out[4 * i + 2] = palette[512 + c];
    out[4 * i + 3] = c == 0 ? 0 : 255;
  }
}

// Pictures whose padded sides pass this have no texture on most cards, and would take up
// to a gigabyte of memory: such a slot is left empty and draws nothing.
constexpr int32_t MaxPictureSide = 8192;

bool FitsTexture(int32_t paddedWidth, int32_t paddedHeight) {
  return paddedWidth <= MaxPictureSide && paddedHeight <= MaxPictureSide;
}

void EmptyPicture(PictureStuff& slot) {
  if (slot.Texture && Gl().Live) glDeleteTextures(1, &slot.Texture);
  slot = PictureStuff{};
}

void LinearFilters() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

} // namespace

bool CurrentForLoading() {
  GlShared& gl = Gl();
  gl.Live = gl.Form && gl.Form->MakeCurrent();
  return gl.Live;
}

void UploadImage(int32_t slot) {
  GlShared& gl = Gl();
  if (gl.TextureNames.empty() || !gl.ImageRgba[slot]) return;
  GLuint& name = gl.TextureNames[slot];
  glDeleteTextures(1, &name);
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  LinearFilters();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ImageSide, ImageSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               gl.ImageRgba[slot].get());
}

void UploadPicture(PictureStuff& picture) {
  if (picture.Pixels.empty()) return;
  if (picture.Texture) glDeleteTextures(1, &picture.Texture);
  glGenTextures(1, &picture.Texture);
  glBindTexture(GL_TEXTURE_2D, picture.Texture);
  LinearFilters();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, PaddedSide(picture.Width), PaddedSide(picture.Height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, picture.Pixels.data());
}

void AdoptContext() {
  GlShared& gl = Gl();
  if (gl.Marker && glIsTexture(gl.Marker)) return;
  // A fresh context: names of another context mean nothing here.
  glGenTextures(1, &gl.Marker);
  glBindTexture(GL_TEXTURE_2D, gl.Marker);
  gl.TextureNames.assign(ImageCount, 0);
  glGenTextures(ImageCount, gl.TextureNames.data());
  if (gl.ImageRgba.size() != static_cast<size_t>(ImageCount)) gl.ImageRgba.resize(ImageCount);
  for (int32_t slot = 0; slot < ImageCount; ++slot)
    if (gl.ImageRgba[slot]) UploadImage(slot);
  for (PictureStuff& picture : Pictures) {
    picture.Texture = 0;
    UploadPicture(picture);
  }
}

void BackBeginTextureList(G3DStuff& g) {
  GlBack(g);
  // Image slots the new list leaves out keep their textures.
  if (Gl().ImageRgba.size() != static_cast<size_t>(ImageCount)) Gl().ImageRgba.resize(ImageCount);
}

// Images are taken to be 128 x 128: the first 16384 decoded pixels fill the texture.
void BackLoadImage(G3DStuff&, int32_t slot, const PcxImage& image, bool) {
  GlShared& gl = Gl();
  if (gl.ImageRgba.size() != static_cast<size_t>(ImageCount)) gl.ImageRgba.resize(ImageCount);
  std::unique_ptr<uint8_t[]> rgba(new uint8_t[ImageSide * ImageSide * 4]());
  const size_t count = std::min<size_t>(image.Pixels.size(), ImageSide * ImageSide);
  ToRgba(image.Pixels.data(), count, image.Palette.data(), rgba.get());
  gl.ImageRgba[slot] = std::move(rgba);
  if (CurrentForLoading()) UploadImage(slot);
}

void BackEndTextureList(G3DStuff&, const std::string&) {}

void BackLoadPicture(G3DStuff&, PictureStuff& slot, const PcxImage& image) {
  const int32_t pw = PaddedSide(image.Width), ph = PaddedSide(image.Height);
  if (!FitsTexture(pw, ph)) {
    EmptyPicture(slot);
    return;
  }
  slot.Width = image.Width;
  slot.Height = image.Height;
  slot.Pixels.assign(static_cast<size_t>(pw) * ph * 4, 0);
  for (int32_t row = 0; row < image.Height; ++row)
    ToRgba(&image.Pixels[static_cast<size_t>(row) * image.Width], image.Width, image.Palette.data(),
           &slot.Pixels[static_cast<size_t>(row) * pw * 4]);
  slot.UExtent = static_cast<float>(image.Width) / pw;
  slot.VExtent = static_cast<float>(image.Height) / ph;
  if (CurrentForLoading()) UploadPicture(slot);
}

// Pixels of the rectangle outside the source stay transparent.
void BackCutPicture(const PictureStuff& source, int32_t x, int32_t y, int32_t w, int32_t h,
                    PictureStuff& destination) {
  const int32_t sourcePitch = PaddedSide(source.Width);
  const int32_t pw = PaddedSide(w), ph = PaddedSide(h);
  if (!FitsTexture(pw, ph)) {
    EmptyPicture(destination);
    return;
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(pw) * ph * 4, 0);
  for (int32_t row = 0; row < h; ++row) {
    const int64_t sy = int64_t{y} + row;
    if (sy < 0 || sy >= source.Height) continue;
    for (int32_t col = 0; col < w; ++col) {
      const int64_t sx = int64_t{x} + col;
      if (sx < 0 || sx >= source.Width) continue;
      std::memcpy(&pixels[(static_cast<size_t>(row) * pw + col) * 4],
                  &source.Pixels[static_cast<size_t>(sy * sourcePitch + sx) * 4], 4);
    }
  }
  const uint32_t oldTexture = destination.Texture;
  destination.Pixels = std::move(pixels);
  destination.Width = w;
  destination.Height = h;
  destination.UExtent = static_cast<float>(w) / pw;
  destination.VExtent = static_cast<float>(h) / ph;
  destination.Texture = oldTexture;
  if (CurrentForLoading()) UploadPicture(destination);
}

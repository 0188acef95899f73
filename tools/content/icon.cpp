// The desktop icon as a PNG file: the icon picture in the main palette's colours.
#include "tools/content/icon.h"

#include <stb/stb_image_write.h>

#include <vector>

#include "tools/content/palette.h"
#include "tools/content/pictures.h"

bool WriteIconPng(const std::string& path, std::string& error) {
  const Image icon = IconPicture();
  const Palette& palette = MainPalette();
  std::vector<uint8_t> rgba;
  rgba.reserve(icon.Pixels.size() * 4);
  for (uint8_t index : icon.Pixels) {
    const Rgb c = palette[index];
    rgba.insert(rgba.end(), {c.R, c.G, c.B, uint8_t(index == 0 ? 0 : 255)});
  }
  if (!stbi_write_png(path.c_str(), icon.Width, icon.Height, 4, rgba.data(), icon.Width * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The world's textures: 128 x 128 tiles drawn in code, and the texture list naming them.
#pragma once

#include <string>
#include <vector>

#include "tools/content/image.h"

constexpr int TextureSize = 128;

struct TextureImage {
  std::string File;    // content name, for example "TEXTURE/STONE.PCX"
  Image Pixels;        // main-palette indices
  bool Framed = false; // fills one face with its own border; every other image tiles
};

// One "#TEXTURES" entry: texture Number shows images First..Last.
struct TextureEntry {
  int Number = 0;
  std::string Name;
  int First = 0, Last = 0;
  bool Keyed = false; // colour 0 shows through: faces use kind 1
};

struct TextureSet {
  std::vector<TextureImage> Images; // image number = position
  std::vector<TextureEntry> Textures;
  // The number of a named texture; -1 when there is none.
  int Number(const std::string& name) const;
  const TextureEntry* Find(const std::string& name) const;
};

// The content name of the texture list.
inline const char* const TextureListName = "TEXTURE/WORLD.TXT";

const TextureSet& WorldTextures();
// The texture list file: comment lines, "#IMAGES" and "#TEXTURES".
std::string TextureListText(const TextureSet& set);

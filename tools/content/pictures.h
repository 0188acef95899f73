// The interface pictures: logo, demonstration overlay, options menu, select marker,
// publisher card, loading card. Every picture has an even pixel width (odd Xmax).
#pragma once

#include "tools/content/fonts.h"
#include "tools/content/image.h"

Image LogoPicture(const GlyphArt& big);
Image IntroOverlayPicture(const GlyphArt& big, const GlyphArt& small);
// The six rows sit where the select marker lands: y = 0.366 + 0.072 * row, x from 0.2.
Image OptionsPicture(const GlyphArt& big);
Image SelectPicture();
Image PublisherPicture(const GlyphArt& big, const GlyphArt& small);
// 98 x 78: shown in the middle of the window while the game starts.
Image LoadingPicture(const GlyphArt& small);
// The pictures of the vault film: ingots fall one by one into a pyramid, then its name.
std::vector<Image> VaultFilmPictures(const GlyphArt& big, int count);
// The desktop icon, IconSize square; colour 0 is transparent.
constexpr int IconSize = 128;
Image IconPicture();

// The options rows, top to bottom.
inline const char* const OptionRows[7] = {"RESTART LEVEL", "LOAD GAME", "SAVE GAME", "CAMERA",
                                          "QUIT",          "RESUME",    "KEYS"};

// Picture slots: loading, cutting, and the interface pictures and fonts built from them.
#include <cstring>

#include "engine/backend.h"
#include "engine/g3d.h"
#include "engine/pcx.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/host.h"

std::array<PictureStuff, PictureCount> Pictures;

void G3DLoadPicture(int32_t slot, const std::string& name, G3DStuff& g) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(ContentPath(name), bytes))
    GetHost().Fatal(G3DMissingMessage(MissingKind::Image, name));
  // Line padding is not read, so only even pixel widths (odd Xmax) decode right.
  if (PcxXmax(bytes) % 2 == 0)
    GetHost().Fatal("G3D: The image " + name + " must have an odd width");
  if (slot < 0 || slot >= PictureCount) return;
  BackLoadPicture(g, Pictures[slot], DecodePcx(bytes));
}

void G3DCutPicture(int32_t source, int32_t x, int32_t y, int32_t w, int32_t h,
                   int32_t destination) {
  if (source < 0 || source >= PictureCount || destination < 0 || destination >= PictureCount)
    return;
  if (Pictures[source].Pixels.empty() || w <= 0 || h <= 0) return;
  if (int64_t{w} * h > MaxPcxPixels) return; // larger than any picture can be
  if (source == destination) {
    const PictureStuff copy = Pictures[source];
    BackCutPicture(copy, x, y, w, h, Pictures[destination]);
  } else {
    BackCutPicture(Pictures[source], x, y, w, h, Pictures[destination]);
  }
}

namespace {

// Cuts count cells of cellW x cellH from the sheet in slot 0, on a grid of gridW x gridH,
// into slots first.. onward.
void CutFont(int32_t first, int32_t cellW, int32_t cellH, int32_t gridW, int32_t gridH) {
  const int32_t sheetWidth = Pictures[0].Width;
  int32_t x = 0, y = 0;
  for (int32_t i = 0; i < 100; ++i) {
    G3DCutPicture(0, x, y, cellW, cellH, first + i);
    x += gridW;
    if (x >= sheetWidth - cellW) {
      x = 0;
      y += gridH;
    }
  }
}

} // namespace

void G3DLoadFonts(G3DStuff& g) {
  G3DLoadPicture(0, "INTERF/SMALFONT.PCX", g);
  CutFont(50, 3, 7, 4, 8);
  G3DLoadPicture(0, "INTERF/BIGFONT.PCX", g);
  CutFont(150, 8, 15, 9, 16);
}

void G3DLoadInterface(G3DStuff& g) {
  G3DLoadPicture(1, "INTERF/LOGO.PCX", g);
  G3DLoadPicture(2, "INTERF/INTROTXT.PCX", g);
  G3DLoadPicture(4, "INTERF/OPTION.PCX", g);
  G3DLoadPicture(5, "INTERF/SELECT.PCX", g);
  G3DLoadPicture(6, "INTERF/PUBLISHER.PCX", g);
  G3DLoadFonts(g);
}

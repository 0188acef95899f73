// Software back-end: bitmaps, palette, clear, fog, stereoscopic mode and presentation.
#include <algorithm>
#include <cstring>

#include "engine/backend.h"
#include "engine/soft/soft.h"
#include "media/numbers.h"
#include "media/surface.h"

// G3DProjection checks this to use the rasteriser's own focal factors.
const BackKind LinkedBack = BackKind::Software;

void BackStart(G3DStuff& g) {
  G3DBackStuff& soft = Soft(g);
  // G3DInView rejects points whose depth is below this.
  g.Near = 10;
  // The view spans 2 * CentreX - 1 pixels: a width of 320 (CentreX 160) gives 319, and so does
  // 321.
  g.ViewWidth = static_cast<uint16_t>(std::max(2 * g.CentreX - 1, 0));
  g.ViewHeight = static_cast<uint16_t>(std::max(2 * g.CentreY - 1, 0));
  // Both bitmaps get five rows beyond the height; clearing and presenting only touch Width *
  // Height bytes.
  const size_t bytes = static_cast<size_t>(g.Width) * (g.Height + 5);
  soft.Eye.assign(bytes, 0);
  soft.View.assign(bytes, 0);
  soft.BitmapPalette = g.MainPalette;
}

void BackSetCamera(G3DStuff& g) {
  // While drawing, the focal factors follow the last pixel rather than the size; across,
  // that of the 4:3 view whose fields the view has.
  const int32_t fieldWidth =
      g.FieldWidth == g.Width ? g.ViewWidth : std::max(2 * (g.FieldWidth / 2) - 1, 0);
  // Scale is 128 from G3DStart. For 320 x 240 this gives 128 * 319 / 320 = 127 across and 128 *
  // 239 / 240 = 127 down; for a shaped 800 x 480 view the field width is 640, giving 128 * 639 /
  // 320 = 255 across.
  g.FocalX = static_cast<uint16_t>(g.Scale * fieldWidth / 320);
  g.FocalY = static_cast<uint16_t>(g.Scale * g.ViewHeight / 240);
}

void G3DStop(Surface*) {}

void G3DFullScreen(Surface* form, G3DStuff& g) {
  // FullScreen decides in G3DSetPalette whether the palette reaches the form.
  g.FullScreen = true;
  if (form) form->SetFullScreen(true, g.Width, g.Height);
}

void G3DWindowed(Surface* form, G3DStuff& g) {
  g.FullScreen = false;
  if (form) form->SetFullScreen(false, g.Width, g.Height);
}

void G3DSetPalette(Surface* form, G3DStuff& g) {
  Soft(g).BitmapPalette = g.MainPalette;
  // The bitmap's palette always follows MainPalette; the form's only while windowed.
  if (form && !g.FullScreen) form->SetPalette(g.MainPalette.data());
}

void G3DClearScreen(uint8_t colour, G3DStuff& g) {
  G3DBackStuff& soft = Soft(g);
  // The min covers a bitmap not yet sized by BackStart, which is then left untouched.
  const size_t bytes = std::min(soft.View.size(), static_cast<size_t>(g.Width) * g.Height);
  std::memset(soft.View.data(), colour, bytes);
  // The eye bitmap is only used in stereoscopic mode.
  if (g.StereoOn) std::memset(soft.Eye.data(), colour, bytes);
}

// During the stereoscopic mode the palette is the mixing one; the normal table is built
// from the palette saved underneath it.
void G3DSetFogColour(G3DStuff& g, int32_t r, int32_t green, int32_t b) {
  G3DBackStuff& soft = Soft(g);
  const uint8_t* palette = g.StereoOn ? soft.SavedPalette.data() : g.MainPalette.data();
  ComputeShadeTable(palette, r, green, b, g.ShadeTable.data());
  // Keeping this table in SavedShade lets G3DStereoOff restore the newest fog rather than an older
  // one.
  soft.SavedShade = g.ShadeTable;
}

// Switching on twice keeps the palette and table saved the first time.
void G3DStereoOn(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2,
                 int32_t gap, G3DStuff& g, Surface* form) {
  G3DBackStuff& soft = Soft(g);
  if (!g.StereoOn) {
    soft.SavedPalette = g.MainPalette;
    // SavedShade is only filled here while it lacks the table's size, so a table stored by
    // G3DSetFogColour is kept.
    if (soft.SavedShade.size() != g.ShadeTable.size()) soft.SavedShade = g.ShadeTable;
  }
  g.StereoOn = true;
  g.StereoGap = gap;
  const uint8_t* p = soft.SavedPalette.data();
  // Each row maps a colour to an intensity 0..14 from its grey level: level 255 with grey 200
  // gives 255 * 200 * 1.8 / 256 = 358, capped at 239 and shifted to 14; level 128 with grey 100
  // gives 90, so 5. Colour 0 stays 0.
  for (int32_t level = 0; level < 256; ++level) {
    uint8_t* row = &g.ShadeTable[level * 256];
    row[0] = 0;
    for (int32_t c = 1; c < 256; ++c) {
      const int32_t grey = (p[c] + p[256 + c] + p[512 + c]) / 3;
      row[c] = static_cast<uint8_t>(std::min(239, Rounded(level * grey * 1.8) / 256) >> 4);
    }
  }
  const uint8_t first[3] = {r1, g1, b1}, second[3] = {r2, g2, b2};
  // Entry 16 * i + j mixes i/16 of the first colour with j/16 of the second, halved and raised by
  // 1.4: red 255 at i = 8 with a second red of 0 gives (127 + 0) / 2 = 63, then 88.
  for (int32_t i = 0; i < 16; ++i)
    for (int32_t j = 0; j < 16; ++j)
      for (int32_t channel = 0; channel < 3; ++channel) {
        const int32_t sum = (first[channel] * i / 16 + second[channel] * j / 16) / 2;
        g.MainPalette[channel * 256 + 16 * i + j] =
            static_cast<uint8_t>(std::min(255, Rounded(1.4 * sum)));
      }
  G3DSetPalette(form, g);
}

void G3DStereoOff(G3DStuff& g, Surface* form) {
  G3DBackStuff& soft = Soft(g);
  if (g.StereoOn) {
    g.ShadeTable = soft.SavedShade;
    g.MainPalette = soft.SavedPalette;
  }
  g.StereoOn = false;
  G3DSetPalette(form, g);
}

void G3DShowFrame(Surface* form, bool stretch, int32_t x, int32_t y, int32_t width, int32_t height,
                  G3DStuff& g) {
  G3DBackStuff& soft = Soft(g);
  const size_t bytes = std::min(soft.View.size(), static_cast<size_t>(g.Width) * g.Height);
  // In stereo View holds the second colour's intensity and Eye the first's, so 16 * Eye + View
  // indexes the mixing palette; this runs even without a form.
  if (g.StereoOn)
    for (size_t i = 0; i < bytes; ++i)
      soft.View[i] = static_cast<uint8_t>(soft.View[i] + 16 * soft.Eye[i]);
  if (!form || g.Width <= 0 || g.Height <= 0) return;
  IndexedFrame frame;
  // Bottom-up: the top screen row is the bitmap's last line.
  frame.Pixels = soft.View.data() + static_cast<size_t>(g.Height - 1) * g.Width;
  frame.Width = g.Width;
  frame.Height = g.Height;
  frame.Pitch = -g.Width;
  frame.Palette = soft.BitmapPalette.data();
  // Stretching is asked for only when the target size differs from the bitmap.
  frame.Stretch = stretch && (width != g.Width || height != g.Height);
  frame.X = x, frame.Y = y, frame.W = width, frame.H = height;
  form->PresentIndexed(frame);
}

// How a window shows the game's frame: scaled to fit with its aspect kept, black bars
// round it, and the window size a game takes on its first start.
#pragma once

#include <cstdint>

struct ViewRect {
  int32_t X = 0, Y = 0, W = 0, H = 0;
};

// What a window does with the client area the game draws into.
struct Presentation {
  // The game's client area; 0 x 0: the window's own (nothing is scaled).
  int32_t Width = 0, Height = 0;
  // Whole multiples only (nearest pixels); otherwise as large as fits, smoothly where the
  // surface can filter.
  bool Sharp = false;
  // Full screen changes the display mode to the frame's size; otherwise the window covers
  // the desktop as it is.
  bool ChangeDisplayMode = false;
  // Presents at the display's refresh where the driver allows it.
  bool VSync = true;
};

// The rectangle a frame of frameW x frameH takes in an area of areaW x areaH: centred,
// aspect kept, as large as fits. Sharp: the largest whole multiple that fits; a frame
// larger than the area is still shrunk to fit. Empty sizes give an empty rectangle.
ViewRect FitFrame(int32_t frameW, int32_t frameH, int32_t areaW, int32_t areaH, bool sharp);

// Where a rectangle of the game's client area lands in a drawable of outW x outH. Without
// scaling it is centred as the game placed it in its own client area.
ViewRect MapToDrawable(const ViewRect& rect, const Presentation& p, int32_t outW, int32_t outH);

// The window's client size on a first start: the largest whole multiple of the frame that
// fits in three quarters of the desktop's width and height; a frame larger than that room
// is fitted into it with its aspect kept.
void FirstWindowSize(int32_t frameW, int32_t frameH, int32_t desktopW, int32_t desktopH,
                     int32_t& width, int32_t& height);

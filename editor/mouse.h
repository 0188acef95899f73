// The mouse in the level view: the face under the pointer, a click that moves the cursor,
// a drag that paints, Ctrl+click that empties, a right drag that turns and tilts, the wheel
// that zooms, Shift+drag that sets points A and B, and the object under the pointer taken
// as the current one.
#pragma once

#include <cstdint>

#include "editor/pick.h"

enum class ViewButton { Left, Right, Middle };

// The face under the pointer as the last frame drew the level; no hit while the pointer is
// off the view.
extern CellFace Hover;

// The pointer over the level view, in its panel's pixels (Layout.LevelView's top-left is 0).
void ViewMouseMove(int32_t x, int32_t y);
void ViewMousePress(ViewButton button, int32_t x, int32_t y, bool control, bool shift);
void ViewMouseRelease(ViewButton button, int32_t x, int32_t y);
// Wheel notches: positive away from the user (zooms in).
void ViewMouseWheel(int32_t notches);
// The pointer has left the view: no face under it.
void ViewMouseLeave();
// A gesture in progress ends where it is (the focus went, a dialog opened): a paint stroke
// is one step of the history.
void EndMouseGesture();
// Whether a drag (paint, box or turn) is in progress.
bool MouseGestureActive();

// From the frame, once the level view's camera is set: the face under the pointer.
void UpdateHover();
// The eyedropper: the object of the cell under the pointer becomes the current object.
// False (said on the status line) when the pointer is over no cell.
bool TakeObjectUnderPointer();

// The view's panel pixel (x, y) as a point of MainView's frame, which is centred on the panel.
void PanelToView(int32_t x, int32_t y, float& vx, float& vy);

// The mouse in the level view. Every pick is made against the frame on the screen: the
// level view's camera as the last frame set it, and the world that frame drew.
#include "editor/mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/level_tools.h"
#include "world/collision.h"

CellFace Hover;

namespace {

enum class Gesture { None, Pressed, Paint, Box, Turn };

// A press moves the cursor; held and moved this far (pixels) it becomes a drag.
constexpr int32_t DragStart = 4;
// A right drag turns the view by this much of an angle a pixel.
constexpr float TurnPerPixel = 64;

struct MouseState {
  bool Over = false;
  int32_t X = 0, Y = 0;           // the pointer, panel pixels
  int32_t PressX = 0, PressY = 0; // where the gesture's button went down
  Gesture Now = Gesture::None;
  bool Control = false;
  CellFace PressFace; // the face under the press
  int32_t LastPainted[3] = {FreeSlot, 0, 0};
};
MouseState Mouse;

// Runs f with the view's world in the world record when that is what the view draws.
template <class F> auto InDrawnWorld(F f) {
  decltype(f()) result{};
  if (AnimateLevel)
    InViewWorld([&] { result = f(); });
  else
    result = f();
  return result;
}

CellFace PickAt(int32_t x, int32_t y) {
  float vx = 0, vy = 0;
  PanelToView(x, y, vx, vy);
  return InDrawnWorld([&] { return PickView(MainView, vx, vy); });
}

bool InGrid(const int32_t c[3]) {
  return c[0] >= 0 && c[1] >= 0 && c[2] >= 0 && c[0] < Level.SizeX && c[1] < Level.SizeY &&
         c[2] < Level.SizeZ;
}

void PaintCell(const CellFace& face) {
  if (!face.Hit || !InGrid(face.Cell)) return;
  if (std::equal(face.Cell, face.Cell + 3, Mouse.LastPainted)) return;
  std::copy(face.Cell, face.Cell + 3, Mouse.LastPainted);
  if (!PaintStrokeOpen()) BeginPaintStroke();
  PaintStrokeCell(face.Cell[0], face.Cell[1], face.Cell[2]);
}

// The cell of the box's plane under the pointer: the plane of the first face, one cell
// thick (the face's own cells).
bool BoxCellAt(int32_t x, int32_t y, int32_t cell[3]) {
  const CellFace& first = Mouse.PressFace;
  float vx = 0, vy = 0, dir[3];
  PanelToView(x, y, vx, vy);
  if (!G3DPixelRay(MainView, vx, vy, dir)) return false;
  const int axis = first.Axis;
  if (std::fabs(dir[axis]) < 1e-6f) return false;
  // The plane of the face: the side of its cell the face is on.
  const double plane = double(first.Cell[axis] + (first.Side > 0 ? 1 : 0)) * CellSize;
  const double origin[3] = {double(MainView.CameraX), double(MainView.CameraY),
                            double(MainView.CameraZ)};
  const double t = (plane - origin[axis]) / dir[axis];
  if (t <= 0) return false;
  for (int k = 0; k < 3; ++k)
    cell[k] = k == axis ? first.Cell[k]
                        : static_cast<int32_t>(std::floor((origin[k] + t * dir[k]) / CellSize));
  const int32_t sizes[3] = {Level.SizeX, Level.SizeY, Level.SizeZ};
  for (int k = 0; k < 3; ++k) cell[k] = std::clamp(cell[k], 0, sizes[k] - 1);
  return true;
}

void SetBoxEnd(int32_t x, int32_t y) {
  int32_t b[3];
  if (BoxCellAt(x, y, b)) PointB = {b[0], b[1], b[2]};
}

// Dragged down, the eye rises over the cursor and looks down at it.
void Turn(int32_t dx, int32_t dy) {
  TargetYaw += static_cast<float>(dx) * TurnPerPixel;
  ViewPitchTarget =
      std::clamp(ViewPitchTarget - static_cast<float>(dy) * TurnPerPixel, -8192.0f, 8192.0f);
}

} // namespace

void PanelToView(int32_t x, int32_t y, float& vx, float& vy) {
  const FormRect& panel = Layout.LevelView;
  vx = static_cast<float>(x + (MainView.Width - panel.Width) / 2) + 0.5f;
  vy = static_cast<float>(y + (MainView.Height - panel.Height) / 2) + 0.5f;
}

void UpdateHover() {
  if (!Mouse.Over || Mouse.Now == Gesture::Turn) {
    Hover = {};
    return;
  }
  Hover = PickAt(Mouse.X, Mouse.Y);
}

void ViewMouseMove(int32_t x, int32_t y) {
  const int32_t dx = x - Mouse.X, dy = y - Mouse.Y;
  Mouse.Over = true;
  Mouse.X = x, Mouse.Y = y;
  switch (Mouse.Now) {
  case Gesture::Pressed:
    if (std::abs(x - Mouse.PressX) + std::abs(y - Mouse.PressY) < DragStart) break;
    if (Mouse.Control) break; // Ctrl+click empties one cell, dragged or not
    Mouse.Now = Gesture::Paint;
    PaintCell(Mouse.PressFace);
    PaintCell(PickAt(x, y));
    break;
  case Gesture::Paint:
    PaintCell(PickAt(x, y));
    break;
  case Gesture::Box:
    SetBoxEnd(x, y);
    break;
  case Gesture::Turn:
    Turn(dx, dy);
    break;
  case Gesture::None:
    break;
  }
}

void ViewMousePress(ViewButton button, int32_t x, int32_t y, bool control, bool shift) {
  EndMouseGesture();
  Mouse.Over = true;
  Mouse.X = Mouse.PressX = x, Mouse.Y = Mouse.PressY = y;
  Mouse.Control = control;
  if (button == ViewButton::Right) {
    Mouse.Now = Gesture::Turn;
    return;
  }
  if (button == ViewButton::Middle) {
    TakeObjectUnderPointer();
    return;
  }
  Mouse.PressFace = PickAt(x, y);
  if (!Mouse.PressFace.Hit) return;
  if (shift) {
    const int32_t* a = Mouse.PressFace.Cell;
    PointA = {a[0], a[1], a[2]};
    PointB = PointA;
    Mouse.Now = Gesture::Box;
    return;
  }
  Mouse.Now = Gesture::Pressed;
}

void ViewMouseRelease(ViewButton button, int32_t x, int32_t y) {
  Mouse.X = x, Mouse.Y = y;
  const Gesture was = Mouse.Now;
  if (button == ViewButton::Right) {
    if (was == Gesture::Turn) Mouse.Now = Gesture::None;
    return;
  }
  if (button != ViewButton::Left) return;
  if (was == Gesture::Pressed) {
    const CellFace& f = Mouse.PressFace;
    if (Mouse.Control) {
      if (InGrid(f.Cell)) RunCommand(*FindCommand("DeleteCell"), [&] { EmptyCell(f.Cell); });
    } else {
      const int32_t sizes[3] = {Level.SizeX, Level.SizeY, Level.SizeZ};
      int32_t c[3];
      for (int k = 0; k < 3; ++k) c[k] = std::clamp(f.Front[k], 0, sizes[k] - 1);
      // The cursor glides there as it does after a key, the view with it.
      TargetX = static_cast<float>(c[0]) * CellSize + CellSize / 2;
      TargetY = static_cast<float>(c[1]) * CellSize + CellSize / 2;
      TargetZ = static_cast<float>(c[2]) * CellSize + CellSize / 2;
    }
  } else if (was == Gesture::Box) {
    SetBoxEnd(x, y);
  }
  EndMouseGesture();
}

void ViewMouseWheel(int32_t notches) {
  ZoomTarget = std::clamp(ZoomTarget - 256.0f * static_cast<float>(notches), 0.0f, float(MaxZoom));
}

void ViewMouseLeave() {
  Mouse.Over = false;
  Hover = {};
}

void EndMouseGesture() {
  if (Mouse.Now == Gesture::Paint) EndPaintStroke();
  Mouse.Now = Gesture::None;
  Mouse.LastPainted[0] = FreeSlot;
}

bool MouseGestureActive() {
  return Mouse.Now != Gesture::None && Mouse.Now != Gesture::Pressed;
}

bool TakeObjectUnderPointer() {
  const CellFace f = Mouse.Over ? PickAt(Mouse.X, Mouse.Y) : CellFace{};
  if (!f.Hit) {
    SayOnStatusLine("Take object: the pointer is over no cell.");
    return false;
  }
  const int32_t bloc =
      InDrawnWorld([&] { return int32_t{GetCell(Level, f.Cell[0], f.Cell[1], f.Cell[2])}; });
  if (bloc <= 0 || bloc >= BlocCount) return false;
  ObjectComboChange(Level.Blocs[bloc].Name);
  CurrentObject = bloc;
  SayOnStatusLine("Current object: " + Level.Blocs[bloc].Name + ".");
  return true;
}

// Polled input over the host's key table.
#include "media/input.h"

KeyTable Keys;
bool DisplayFullScreen = false;

namespace {

bool NoJoystick = true;
JoyCaps Caps;
bool CursorShown = true;
bool WarpPending = false;
int32_t WarpX = 0, WarpY = 0;

bool ValidKey(int key) {
  return key >= 0 && key < 256;
}

bool ReadJoystick(JoyState& state) {
  if (Keys.JoystickChanged) InitJoystick();
  if (NoJoystick) return false;
  return GetHost().JoystickPosition(state);
}

} // namespace

void HostKeyEvent(int key, bool down) {
  if (!ValidKey(key)) return;
  Keys.Down[key] = down;
  if (down) Keys.Pressed[key] = true;
}

void ClearKeys() {
  for (int k = 0; k < 256; ++k) Keys.Down[k] = Keys.Pressed[k] = false;
  Keys.MouseMoveX = Keys.MouseMoveY = 0;
  WarpPending = false;
}

void HostPointerMoved(int32_t x, int32_t y) {
  if (WarpPending && x == WarpX && y == WarpY) {
    HostPointerWarped(x, y);
    return;
  }
  Keys.MouseMoveX += x - Keys.MouseX;
  Keys.MouseMoveY += y - Keys.MouseY;
  Keys.MouseX = x;
  Keys.MouseY = y;
}

void HostPointerWarping(int32_t x, int32_t y) {
  WarpPending = true;
  WarpX = x;
  WarpY = y;
}

void HostPointerWarped(int32_t x, int32_t y) {
  WarpPending = false;
  Keys.MouseX = x;
  Keys.MouseY = y;
}

void TakePointerMove(int32_t& dx, int32_t& dy) {
  GetHost().PumpInput();
  dx = Keys.MouseMoveX;
  dy = Keys.MouseMoveY;
  Keys.MouseMoveX = Keys.MouseMoveY = 0;
}

bool KeyDown(const HostWindow* window, int key) {
  Host& host = GetHost();
  if (window && !DisplayFullScreen && !host.WindowActive(window)) return false;
  if (!ValidKey(key)) return false;
  // The programs read keys only by polling: taking in the queued events here keeps
  // them from piling up.
  host.PumpInput();
  bool result = Keys.Down[key] || Keys.Pressed[key];
  Keys.Pressed[key] = false;
  if (result) host.PumpInput();
  return result;
}

void WaitKeysUp(const HostWindow* window) {
  // Counted in sleeps, not read from the clock: a recording holds every reading of the clock,
  // and waiting must not add any.
  for (int32_t slept = 0;; ++slept) {
    bool any = false;
    for (int key = 0; key < 256; ++key) any = KeyDown(window, key) || any;
    // A key still down after a second is held on purpose or its release went to another
    // window (a dialog's): waiting on would hold the program for good.
    if (!any || slept >= KeysUpPatience) return;
    GetHost().Sleep(1);
  }
}

void InitJoystick() {
  Keys.JoystickChanged = false;
  Host& host = GetHost();
  JoyState state;
  NoJoystick = !host.JoystickCaps(Caps) || !host.JoystickPosition(state);
}

void HostJoystickChanged() {
  Keys.JoystickChanged = true;
}

bool JoyLeft() {
  JoyState s;
  return ReadJoystick(s) && s.X < (Caps.XMax - Caps.XMin) / 4;
}

bool JoyRight() {
  JoyState s;
  return ReadJoystick(s) && s.X > 3 * ((Caps.XMax - Caps.XMin) / 2) / 2;
}

bool JoyUp() {
  JoyState s;
  return ReadJoystick(s) && s.Y < (Caps.YMax - Caps.YMin) / 4;
}

bool JoyDown() {
  JoyState s;
  return ReadJoystick(s) && s.Y > 3 * ((Caps.YMax - Caps.YMin) / 2) / 2;
}

bool JoyButton(int n) {
  JoyState s;
  if (n < 1 || n > 4 || !ReadJoystick(s)) return false;
  return (s.Buttons >> (n - 1)) & 1u;
}

void SetCursorShown(bool shown) {
  if (shown == CursorShown) return;
  CursorShown = shown;
  GetHost().ShowPointer(shown);
}

// The headless host.
#include "host/headless/headless_host.h"

#include "media/input.h"

// Registers this object through SetHost and then empties the key table, so each new headless host
// starts with no key or button held.
HeadlessHost::HeadlessHost() {
  SetHost(this);
  ClearKeys();
}

HeadlessHost::~HeadlessHost() {
  SetHost(nullptr);
}

void HeadlessHost::TapKey(int key) {
  QueueKey(key, true);
  QueueKey(key, false);
}

void HeadlessHost::HoldKey(int key, bool down) {
  HostKeyEvent(key, down);
}

// Moves the manual clock forward, adds to the total in Slept, and then delivers queued events, as
// a real wait would let window events arrive.
void HeadlessHost::Sleep(int32_t ms) {
  // Time passes for the program even though nobody waits.
  Slept += ms;
  Now += ms;
  PumpInput();
}

void HeadlessHost::PumpInput() {
  ++Pumps;
  // Events go out in the order they were queued, so a TapKey gives its press and then its release
  // within one pump.
  while (!Queue.empty()) {
    const Event e = Queue.front();
    Queue.pop_front();
    if (e.Key == MotionEvent) {
      HostPointerMoved(e.X, e.Y);
    } else if (e.Key == PlugEvent || e.Key == UnplugEvent) {
      // Joystick changes only when the event is delivered, so JoystickCaps reports the old state
      // until the next pump.
      Joystick = e.Key == PlugEvent;
      HostJoystickChanged();
    } else
      HostKeyEvent(e.Key, e.Down);
  }
}

bool HeadlessHost::JoystickCaps(JoyCaps& caps) {
  if (!Joystick) return false;
  caps = Caps;
  return true;
}

bool HeadlessHost::JoystickPosition(JoyState& state) {
  if (!Joystick || JoystickFails) return false;
  state = Stick;
  return true;
}

void HeadlessHost::ShowPointer(bool shown) {
  ++PointerSwitches;
  PointerShown = shown;
}

void HeadlessHost::WarpPointer(int32_t x, int32_t y) {
  WarpX = x;
  WarpY = y;
  // No event when the pointer is where it is sent, as with SDL.
  int32_t px = Keys.MouseX, py = Keys.MouseY;
  for (const Event& e : Queue)
    if (e.Key == MotionEvent) {
      px = e.X;
      py = e.Y;
    }
  if (px == x && py == y) return;
  HostPointerWarping(x, y);
  MoveMouse(x, y);
}

void HeadlessHost::ShowMessage(const std::string& text) {
  Messages.push_back(text);
}

void HeadlessHost::Fatal(const std::string& text) {
  // The text is recorded before the throw, so a test that catches HostFatalError still finds it in
  // Messages.
  Messages.push_back(text);
  throw HostFatalError(text);
}

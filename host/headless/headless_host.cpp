// The headless host.
#include "host/headless/headless_host.h"

#include "media/input.h"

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

void HeadlessHost::MoveMouse(int32_t x, int32_t y) {
  Keys.MouseX = x;
  Keys.MouseY = y;
}

void HeadlessHost::Sleep(int32_t ms) {
  // Time passes for the program even though nobody waits.
  Slept += ms;
  Now += ms;
  PumpInput();
}

void HeadlessHost::PumpInput() {
  ++Pumps;
  while (!Queue.empty()) {
    HostKeyEvent(Queue.front().Key, Queue.front().Down);
    Queue.pop_front();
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
  MoveMouse(x, y);
}

void HeadlessHost::ShowMessage(const std::string& text) {
  Messages.push_back(text);
}

void HeadlessHost::Fatal(const std::string& text) {
  Messages.push_back(text);
  throw HostFatalError(text);
}

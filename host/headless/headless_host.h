// The headless host: a manual clock, scripted keys, mouse and joystick, recorded messages.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/host.h"

// What Fatal raises under the headless host, so a test can observe the failure.
struct HostFatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HeadlessHost : public Host {
public:
  // Installs itself as the program's host and clears the key table.
  HeadlessHost();
  ~HeadlessHost() override;

  // Clock.
  int32_t Now = 0;
  void SetTick(int32_t tick) { Now = tick; }
  void Advance(int32_t ms) { Now += ms; }

  // Keys and mouse buttons by virtual-key code; queued events are delivered at the next
  // PumpInput, the way window events arrive.
  void QueueKey(int key, bool down) { Queue.push_back({key, down, 0, 0}); }
  // Press and release before the next poll: a tap between two polls.
  void TapKey(int key);
  // Immediately, as if pumped already.
  void HoldKey(int key, bool down);
  // A pointer motion event to (x, y), delivered at the next PumpInput. Like SDL's, the
  // pointer's warps arrive the same way, behind the motion queued before them.
  void MoveMouse(int32_t x, int32_t y) { Queue.push_back({MotionEvent, false, x, y}); }

  // A joystick plugged in (or pulled out) while the program runs: Joystick changes and
  // the host says so at the next PumpInput, the way SDL's device events arrive.
  void PlugJoystick(bool plugged) {
    Queue.push_back({plugged ? PlugEvent : UnplugEvent, false, 0, 0});
  }

  // Window activation.
  bool Active = true;

  // Joystick: absent unless Joystick is set.
  bool Joystick = false;
  bool JoystickFails = false;
  JoyCaps Caps;
  JoyState Stick;

  // What the program asked of the host.
  int PointerSwitches = 0;
  bool PointerShown = true;
  int32_t WarpX = -1, WarpY = -1;
  std::vector<std::string> Messages;
  int Pumps = 0;
  int32_t Slept = 0;

  int32_t Tick() override { return Now; }
  void Sleep(int32_t ms) override;
  void PumpInput() override;
  bool WindowActive(const HostWindow*) override { return Active; }
  bool JoystickCaps(JoyCaps& caps) override;
  bool JoystickPosition(JoyState& state) override;
  void ShowPointer(bool shown) override;
  void WarpPointer(int32_t x, int32_t y) override;
  void ShowMessage(const std::string& text) override;
  [[noreturn]] void Fatal(const std::string& text) override;

private:
  static constexpr int MotionEvent = -1, PlugEvent = -2, UnplugEvent = -3;
  struct Event {
    int Key; // or one of the events above
    bool Down;
    int32_t X, Y;
  };
  std::deque<Event> Queue;
  Host* Previous = nullptr;
};

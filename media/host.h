// The host seam: everything the programs need from the platform that hosts them.
#pragma once

#include <cstdint>
#include <string>

// A top-level window of the host. Opaque to everything above the host.
struct HostWindow;

// Joystick capabilities and position as the host's device reports them.
struct JoyCaps {
  int32_t XMin = 0, XMax = 65535, YMin = 0, YMax = 65535;
};
struct JoyState {
  int32_t X = 32767, Y = 32767;
  uint32_t Buttons = 0; // bit n-1 set: button n held
};

class Host {
public:
  virtual ~Host() = default;

  // Milliseconds of the host's tick counter; wraps like a 32-bit counter.
  virtual int32_t Tick() = 0;
  virtual void Sleep(int32_t ms) = 0;

  // Moves queued window-system input into the key table (media/input.h).
  virtual void PumpInput() = 0;
  virtual bool WindowActive(const HostWindow* window) = 0;

  // False when there is no joystick or the device cannot be read.
  virtual bool JoystickCaps(JoyCaps& caps) = 0;
  virtual bool JoystickPosition(JoyState& state) = 0;

  virtual void ShowPointer(bool shown) = 0;
  virtual void WarpPointer(int32_t x, int32_t y) = 0;

  // A message box with the program's title and an OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
  // A message box, then the end of the program. Never returns.
  [[noreturn]] virtual void Fatal(const std::string& text) = 0;
};

// The host of this program; set once at start-up before anything else runs.
Host& GetHost();
void SetHost(Host* host);

// Shorthand for GetHost().Tick().
int32_t GetTick();

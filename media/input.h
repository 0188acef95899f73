// Keyboard, mouse buttons, joystick and pointer, read by polling.
#pragma once

#include <cstdint>

#include "media/host.h"
#include "media/keys.h"

// What the host has seen of each key (and mouse button, by its virtual-key code):
// held now, and pressed at some time since the key was last queried.
struct KeyTable {
  bool Down[256] = {};
  bool Pressed[256] = {};
  int32_t MouseX = 0, MouseY = 0; // pointer position in the window's client area
};
extern KeyTable Keys;

// The host reports key and button changes here.
void HostKeyEvent(int key, bool down);
// Forgets every key (focus lost, program start).
void ClearKeys();

// Set while the engine holds the display in full screen; keys are then read regardless
// of which window is active.
extern bool DisplayFullScreen;

// True when the key is held or was pressed since its last query. With a window given,
// windowed, and that window not active, false.
bool KeyDown(const HostWindow* window, int key);
// Polls every key until none is held, so a key held from before does not act.
void WaitKeysUp(const HostWindow* window);

// Reads the joystick's ranges and position once; no joystick from then on when that fails.
void InitJoystick();
bool JoyLeft();
bool JoyRight();
bool JoyUp();
bool JoyDown();
// n = 1..4; any other n is false.
bool JoyButton(int n);

// Switches the pointer only when shown differs from the last call; starts "shown".
void SetCursorShown(bool shown);

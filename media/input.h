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
  // The movement the player made since it was last taken; bringing the pointer back to
  // the centre is no movement.
  int32_t MouseMoveX = 0, MouseMoveY = 0;
  // A joystick came or went since the joystick was last read: it is read afresh.
  bool JoystickChanged = false;
};
extern KeyTable Keys;

// The host reports key and button changes here.
void HostKeyEvent(int key, bool down);
// Forgets every key (focus lost, program start).
void ClearKeys();

// The host reports each pointer motion event here, in the order they come.
void HostPointerMoved(int32_t x, int32_t y);
// The host is about to warp the pointer to (x, y): the motion event that brings it there
// arrives later, after any motion the player made meanwhile, and is no movement.
void HostPointerWarping(int32_t x, int32_t y);
// The host knows the pointer is at (x, y) without any movement of the player's: a warp
// whose motion event never came (the pointer was there already).
void HostPointerWarped(int32_t x, int32_t y);
// Takes in the queued events and hands over the movement made since the last call.
void TakePointerMove(int32_t& dx, int32_t& dy);

// Set while the engine holds the display in full screen; keys are then read regardless
// of which window is active.
extern bool DisplayFullScreen;

// True when the key is held or was pressed since its last query. With a window given,
// windowed, and that window not active, false.
bool KeyDown(const HostWindow* window, int key);
// Polls every key until none is held, so a key held from before does not act; gives up after
// KeysUpPatience sleeps of a millisecond (a second or a little more).
void WaitKeysUp(const HostWindow* window);
constexpr int32_t KeysUpPatience = 1000;

// Reads the joystick's ranges and position once; no joystick from then on when that fails.
void InitJoystick();
// The host saw a joystick or game controller come or go: it is read afresh at the next
// joystick query.
void HostJoystickChanged();
bool JoyLeft();
bool JoyRight();
bool JoyUp();
bool JoyDown();
// n = 1..4; any other n is false.
bool JoyButton(int n);

// Switches the pointer only when shown differs from the last call; starts "shown".
void SetCursorShown(bool shown);

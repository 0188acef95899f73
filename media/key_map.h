// The player's keys: which keys hold each action of the game, their names in the settings
// file, and changing one action's key.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum KeyAction : int {
  ActUp,
  ActDown,
  ActLeft,
  ActRight,
  ActButton1, // jump
  ActButton2, // look
  ActButton3, // dig, push, lever
  ActButton4, // options
  ActLookUp,
  ActLookDown,
  ActLookBack,
  ActCameraIn,
  ActCameraOut,
  KeyActionCount
};

// The actions' keys in the [Keys] section of the settings, in this order.
inline constexpr const char* KeyActionNames[KeyActionCount] = {
    "Up",      "Down",   "Left",     "Right",    "Button1",  "Button2",  "Button3",
    "Button4", "LookUp", "LookDown", "LookBack", "CameraIn", "CameraOut"};

// What an action is called where the game asks for its key.
inline constexpr const char* KeyActionTitles[KeyActionCount] = {
    "FORWARD",         "BACKWARDS",       "TURN LEFT",          "TURN RIGHT", "JUMP (BUTTON 1)",
    "LOOK (BUTTON 2)", "PUSH (BUTTON 3)", "OPTIONS (BUTTON 4)", "LOOK UP",    "LOOK DOWN",
    "LOOK BACK",       "CAMERA NEARER",   "CAMERA FARTHER"};

constexpr int MaxKeysPerAction = 3;
// The keys of one action, 0 for none; the first ones are used.
using ActionKeys = std::array<uint8_t, MaxKeysPerAction>;

struct KeyMap {
  std::array<ActionKeys, KeyActionCount> Keys{};
};

// Arrows walk and turn; Space, Ctrl, Shift, Esc are the four buttons; Page Up and Page Down
// look up and down; Insert, Delete or keypad 0 look back; keypad + and - move the camera.
KeyMap DefaultKeyMap();
// The keys the game reads; the defaults until the settings say otherwise.
extern KeyMap PlayerKeys;

// A key's name in the settings file ("Space", "A", "Keypad+"); empty for a key without one.
std::string KeyName(int key);
// The key of a name, without regard to case; 0 for none.
int KeyOfName(const std::string& name);
// Whether a key may hold an action: a named key of the keyboard, not an option key F1-F12,
// not a mouse button, and one side of Shift, Ctrl or Alt only as the shared key.
bool BindableKey(int key);

// Keys as the settings file writes them: names separated by commas ("Insert,Delete").
std::string KeyListText(const ActionKeys& keys);
// False for an empty list, an unknown name, a key that cannot hold an action, or more than
// MaxKeysPerAction keys; keys is left alone then.
bool ParseKeyList(const std::string& text, ActionKeys& keys);

// Gives the action one key. Another action holding that key gives it up, and when that
// leaves it none, it takes the keys the action had: no action is ever left without a key.
// False when the key cannot hold an action.
bool BindKey(KeyMap& map, KeyAction action, int key);

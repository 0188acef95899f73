// Physical keys map to the codes of a US keyboard, so the keys sit where the game expects.
#include "host/sdl/sdl_keys.h"

#include "media/keys.h"

// Contiguous scancode runs map by offset first, then single keys by the switch; for example
// SDL_SCANCODE_C is two past SDL_SCANCODE_A and gives 'A' + 2 = 'C'.
int VirtualKeyOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
  // This relies on VK_F1 through VK_F12 being consecutive codes, as F1 through F12 are among SDL's
  // scancodes.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return VK_F1 + (s - SDL_SCANCODE_F1);
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (s - SDL_SCANCODE_KP_1);
  switch (s) {
  // SDL orders the digit row 1 to 9 and then 0, so 0 cannot share the range above; the same holds
  // for keypad 0.
  case SDL_SCANCODE_0:
    return '0';
  case SDL_SCANCODE_KP_0:
    return VK_NUMPAD0;
  // Both Enter keys give one code, so the game cannot tell them apart.
  case SDL_SCANCODE_RETURN:
  case SDL_SCANCODE_KP_ENTER:
    return VK_RETURN;
  case SDL_SCANCODE_ESCAPE:
    return VK_ESCAPE;
  case SDL_SCANCODE_BACKSPACE:
    return VK_BACK;
  case SDL_SCANCODE_TAB:
    return VK_TAB;
  case SDL_SCANCODE_SPACE:
    return VK_SPACE;
  case SDL_SCANCODE_LEFT:
    return VK_LEFT;
  case SDL_SCANCODE_RIGHT:
    return VK_RIGHT;
  case SDL_SCANCODE_UP:
    return VK_UP;
  case SDL_SCANCODE_DOWN:
    return VK_DOWN;
  case SDL_SCANCODE_INSERT:
    return VK_INSERT;
  case SDL_SCANCODE_DELETE:
    return VK_DELETE;
  case SDL_SCANCODE_HOME:
    return VK_HOME;
  case SDL_SCANCODE_END:
    return VK_END;
  case SDL_SCANCODE_PAGEUP:
    return VK_PRIOR;
  case SDL_SCANCODE_PAGEDOWN:
    return VK_NEXT;
  case SDL_SCANCODE_PAUSE:
    return VK_PAUSE;
  case SDL_SCANCODE_CAPSLOCK:
    return VK_CAPITAL;
  case SDL_SCANCODE_NUMLOCKCLEAR:
    return VK_NUMLOCK;
  case SDL_SCANCODE_SCROLLLOCK:
    return VK_SCROLL;
  // Modifiers give their left or right code, never a side-free one.
  case SDL_SCANCODE_LSHIFT:
    return VK_LSHIFT;
  case SDL_SCANCODE_RSHIFT:
    return VK_RSHIFT;
  case SDL_SCANCODE_LCTRL:
    return VK_LCONTROL;
  case SDL_SCANCODE_RCTRL:
    return VK_RCONTROL;
  case SDL_SCANCODE_LALT:
    return VK_LMENU;
  case SDL_SCANCODE_RALT:
    return VK_RMENU;
  case SDL_SCANCODE_KP_MULTIPLY:
    return VK_MULTIPLY;
  case SDL_SCANCODE_KP_PLUS:
    return VK_ADD;
  case SDL_SCANCODE_KP_MINUS:
    return VK_SUBTRACT;
  case SDL_SCANCODE_KP_PERIOD:
    return VK_DECIMAL;
  case SDL_SCANCODE_KP_DIVIDE:
    return VK_DIVIDE;
  // Scancodes name positions, so each of these keys gives the code of the US symbol at that place,
  // whatever the active layout prints on it.
  case SDL_SCANCODE_SEMICOLON:
    return VK_OEM_1;
  case SDL_SCANCODE_EQUALS:
    return VK_OEM_PLUS;
  case SDL_SCANCODE_COMMA:
    return VK_OEM_COMMA;
  case SDL_SCANCODE_MINUS:
    return VK_OEM_MINUS;
  case SDL_SCANCODE_PERIOD:
    return VK_OEM_PERIOD;
  case SDL_SCANCODE_SLASH:
    return VK_OEM_2;
  case SDL_SCANCODE_GRAVE:
    return VK_OEM_3;
  case SDL_SCANCODE_LEFTBRACKET:
    return VK_OEM_4;
  case SDL_SCANCODE_BACKSLASH:
    return VK_OEM_5;
  case SDL_SCANCODE_RIGHTBRACKET:
    return VK_OEM_6;
  case SDL_SCANCODE_APOSTROPHE:
    return VK_OEM_7;
  // The extra key beside left Shift on ISO keyboards.
  case SDL_SCANCODE_NONUSBACKSLASH:
    return VK_OEM_102;
  default:
    // 0 marks a key that is not mapped.
    return 0;
  }
}

// Only the left, right and middle buttons map; any other button number gives 0.
int VirtualKeyOfButton(Uint8 button) {
  switch (button) {
  case SDL_BUTTON_LEFT:
    return VK_LBUTTON;
  case SDL_BUTTON_RIGHT:
    return VK_RBUTTON;
  case SDL_BUTTON_MIDDLE:
    return VK_MBUTTON;
  default:
    return 0;
  }
}

// SDL key codes to the virtual-key codes the programs read.
#pragma once

#include <SDL.h>

// The virtual-key code of a physical key, 0 for keys the programs never read.
int VirtualKeyOf(SDL_Scancode scancode);
// The code of a mouse button (left, right, middle), 0 for the others.
int VirtualKeyOfButton(Uint8 button);

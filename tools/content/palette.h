// The main palette: colour ramps that fade cleanly toward black and toward the fog colours.
#pragma once

#include <string>

#include "tools/content/image.h"

// Ramps of 16 steps from near black (step 0) to a light tint (step 15).
enum Ramp {
  RampGrey,
  RampStone,
  RampWood,
  RampEarth,
  RampSand,
  RampGrass,
  RampMoss,
  RampRed,
  RampOrange,
  RampGold,
  RampWater,
  RampIce,
  RampViolet,
  RampRose,
  RampSky,
  RampCount
};

// Index 0 is black (transparent in keyed pictures and faces); 1..15 are accents for
// markers and interface; 16 + 16 * ramp + step are the ramps.
const Palette& MainPalette();
// The flat-colour palette (colours of flat faces): the same colours, so flat faces keep
// their exact colour in every renderer.
const Palette& FlatPalette();

uint8_t RampIndex(Ramp ramp, int step);
// Named accents: "white", "yellow", "cyan", "pink", "red", "teal", "green", "blue",
// "orange", "night", "black".
uint8_t AccentIndex(const std::string& name);
// "ramp.step" (for example "stone.9") or an accent name; false for anything else.
bool ColourByName(const std::string& name, uint8_t& index);

// The palette index nearest to a colour among first..last (the highest wins a tie).
uint8_t Nearest(const Palette& palette, int r, int g, int b, int first = 1, int last = 254);

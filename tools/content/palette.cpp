// The main palette and its ramps.
#include "tools/content/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct RampDef {
  const char* Name;
  float R, G, B;    // the colour at step 11
  float TR, TG, TB; // the tint the light steps move toward
};

// The order must match the Ramp enum, because the index r is cast to Ramp and names are looked up
// by position.
const RampDef Ramps[RampCount] = {
    {"grey", 150, 150, 156, 255, 255, 255},  {"stone", 120, 128, 146, 228, 234, 246},
    {"wood", 150, 96, 52, 246, 214, 160},    {"earth", 122, 82, 50, 214, 176, 130},
    {"sand", 206, 176, 116, 255, 246, 214},  {"grass", 74, 150, 46, 214, 250, 150},
    {"moss", 104, 118, 56, 220, 228, 160},   {"red", 176, 52, 40, 255, 196, 168},
    {"orange", 236, 120, 24, 255, 236, 140}, {"gold", 230, 182, 40, 255, 250, 196},
    {"water", 40, 96, 196, 176, 220, 255},   {"ice", 110, 196, 220, 236, 252, 255},
    {"violet", 120, 70, 170, 226, 196, 255}, {"rose", 206, 96, 130, 255, 214, 226},
    {"sky", 120, 160, 214, 236, 244, 255},
};

struct Accent {
  const char* Name;
  Rgb Colour;
};

// Position i here becomes palette index 1 + i.
const Accent Accents[15] = {
    {"white", {255, 255, 255}}, {"yellow", {255, 255, 0}}, {"cyan", {0, 255, 255}},
    {"pink", {255, 0, 128}},    {"red", {255, 0, 0}},      {"teal", {0, 200, 200}},
    {"green", {0, 230, 0}},     {"blue", {0, 0, 255}},     {"orange", {255, 128, 0}},
    {"night", {10, 12, 34}},    {"fog", {96, 104, 124}},   {"dusk", {92, 56, 88}},
    {"mist", {176, 186, 196}},  {"deep", {4, 20, 40}},     {"ember", {60, 14, 6}},
};

uint8_t Channel(float v) {
  // The value is rounded before clamping, so anything outside the byte range saturates at 0 or
  // 255.
  return uint8_t(std::clamp(std::lround(v), 0l, 255l));
}

// Shadows lean toward blue and light steps toward the ramp's tint.
Rgb RampColour(const RampDef& d, int step) {
  // t runs from 1/12 at step 0 to 1 at step 11. Darker steps scale the base colour by t^1.15 and
  // add a cool offset: at step 0, cool = (11/12) * 10 ≈ 9.2 is added to blue and 0.3 of that to
  // green. At step 11, k = 1 and cool = 0, which gives exactly the base colour.
  float t = (step + 1) / 12.0f;
  if (step <= 11) {
    float k = std::pow(t, 1.15f);
    float cool = (1 - t) * 10;
    return {Channel(d.R * k), Channel(d.G * k + cool * 0.3f), Channel(d.B * k + cool)};
  }
  // Steps 12..15 blend linearly toward the tint with u = 1/4.5 .. 4/4.5, so step 15 stops at about
  // 89% of the way to the tint.
  float u = (step - 11) / 4.5f;
  return {Channel(d.R + (d.TR - d.R) * u), Channel(d.G + (d.TG - d.G) * u),
          Channel(d.B + (d.TB - d.B) * u)};
}

Palette BuildPalette() {
  // Zero-initialisation leaves index 0 black, since the loops below never write it.
  Palette p{};
  for (int i = 0; i < 15; ++i) p[1 + i] = Accents[i].Colour;
  for (int r = 0; r < RampCount; ++r)
    for (int s = 0; s < 16; ++s) p[16 + 16 * r + s] = RampColour(Ramps[r], s);
  return p;
}

} // namespace

const Palette& MainPalette() {
  // The palette is built only once, on first use.
  static const Palette palette = BuildPalette();
  return palette;
}

const Palette& FlatPalette() {
  return MainPalette();
}

uint8_t RampIndex(Ramp ramp, int step) {
  // The step is clamped to 0..15, so an out-of-range step selects the nearer end of the ramp.
  return uint8_t(16 + 16 * int(ramp) + std::clamp(step, 0, 15));
}

uint8_t AccentIndex(const std::string& name) {
  if (name == "black") return 0;
  for (int i = 0; i < 15; ++i)
    if (name == Accents[i].Name) return uint8_t(1 + i);
  // An unknown name also returns 0, so it cannot be told apart from "black".
  return 0;
}

bool ColourByName(const std::string& name, uint8_t& index) {
  size_t dot = name.find('.');
  if (dot == std::string::npos) {
    if (name == "black") return index = 0, true;
    for (int i = 0; i < 15; ++i)
      if (name == Accents[i].Name) return index = uint8_t(1 + i), true;
    return false;
  }
  std::string ramp = name.substr(0, dot), step = name.substr(dot + 1);
  // At most two digits are accepted; the s < 16 test below then rejects 16..99.
  if (step.empty() || step.size() > 2 || !std::all_of(step.begin(), step.end(), ::isdigit))
    return false;
  int s = std::stoi(step);
  for (int r = 0; r < RampCount; ++r)
    if (ramp == Ramps[r].Name && s < 16) return index = RampIndex(Ramp(r), s), true;
  return false;
}

uint8_t Nearest(const Palette& palette, int r, int g, int b, int first, int last) {
  int best = first;
  long bestDistance = -1;
  for (int i = first; i <= last; ++i) {
    long dr = palette[i].R - r, dg = palette[i].G - g, db = palette[i].B - b;
    long d = dr * dr + dg * dg + db * db;
    // The <= lets a later index replace an equal distance. The negative sentinel makes the first
    // candidate always taken.
    if (bestDistance < 0 || d <= bestDistance) best = i, bestDistance = d;
  }
  return uint8_t(best);
}

// Texture generators. Every tile is drawn as shade levels on the palette's ramps with an
// ordered dither, so the images sit exactly on the main palette and fade cleanly.
#include "tools/content/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/content/noise.h"
#include "tools/content/palette.h"

namespace {

// Pi is used as a float in the sines and the polar angles below, so whole periods line up with the
// tile.
constexpr float Pi = 3.14159265f;
// N is the tile side, 128. The 16-, 32- and 64-pixel periods used below divide it, so those
// patterns meet themselves at the tile edges.
constexpr int N = TextureSize;

// A 4 x 4 ordered-dither matrix that holds each threshold 0..15 once. Put indexes it with the low
// two bits of x and y, so the pattern repeats every 4 pixels and also runs on across the tile
// edges.
const float Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Writes a shade level (0 dark .. 15 light) of a ramp, dithered.
void Put(Image& im, int x, int y, Ramp ramp, float level) {
  // d runs from -0.46875 to +0.46875 in sixteen steps, so a fractional level rounds up in a
  // matching share of the 4 x 4 cells. For example, 7.25 becomes 8 only where the threshold is 12
  // or more, which is 4 of the 16 cells.
  float d = (Bayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
  // The dithered level is clamped to 0..15 before rounding. Levels the painters push past either
  // end, such as dark joints or bright rivets, therefore settle on the ramp's first or last shade.
  im.Wrap(x, y) = RampIndex(ramp, int(std::lround(std::clamp(level + d, 0.0f, 15.0f))));
}

using Painter = std::function<void(Image&, float shift)>;

// Stone with cracks.
void Rock(Image& im, float shift, Ramp ramp, uint32_t seed) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float n = Fbm(x, y, 4, 5, seed);
      // c is how far a second noise field lies from 0.5. Where it is within 0.008 the pixel
      // becomes a crack 3 darker, and the band out to 0.016 gets a rim 1.2 lighter.
      float c = std::fabs(Fbm(x, y, 4, 3, seed + 7) - 0.5f);
      // shift moves every pixel along the ramp. BuildSet passes -3 for a dark variant, and other
      // painters pass their own offsets when they use Rock as a base.
      float level = 5 + n * 8 + shift;
      if (c < 0.008f)
        level -= 3;
      else if (c < 0.016f)
        level += 1.2f;
      Put(im, x, y, ramp, level);
    }
}

// Rounded stones: tiled cells with dark joints and light upper edges.
void Cobbles(Image& im, float shift, Ramp ramp, int cells, uint32_t seed) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float d1, d2, u1, u2;
      uint32_t id, id2;
      // Voronoi is sampled twice: at the pixel, and 1.5 pixels back in both x and y. When that
      // second sample falls in another cell (id2 != id), the pixel lies just inside the cell's
      // border on that side and is lit.
      Voronoi(x, y, cells, seed, d1, d2, id);
      Voronoi(x - 1.5f, y - 1.5f, cells, seed, u1, u2, id2);
      // d2 - d1 is small near a boundary between cells. Below 2.5 the pixel becomes a joint at a
      // fixed dark level, which the dark variant lowers by only half of shift.
      float edge = d2 - d1;
      // The per-cell hash gives each stone its own base brightness, and the fine noise adds grain
      // within it.
      float level = 6 + HashUnit(id, seed) * 4 + Fbm(x, y, 8, 3, seed + 3) * 3 + shift;
      if (edge < 2.5f)
        level = 2 + shift * 0.5f;
      else if (id2 != id)
        level += 2.5f;
      Put(im, x, y, ramp, level);
    }
}

// Courses of bricks: 16 rows of 8 pixels, bricks 32 long, joints in a second ramp.
void Bricks(Image& im, float shift, Ramp ramp, Ramp joint, int height, int length, uint32_t seed) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int row = y / height;
      // Odd courses are shifted by half a brick and wrapped with % N, so bricks continue across
      // the right edge. With height 16 and length 32, row 1 at x = 0 gives bx = 16, which is brick
      // 0 at lx = 16.
      int bx = (x + (row & 1) * length / 2) % N;
      int col = bx / length;
      int ly = y % height, lx = bx % length;
      float n = Fbm(x, y, 16, 3, seed);
      // The first two rows and columns of each brick are mortar. They are drawn on the joint ramp
      // with half the shift.
      if (ly < 2 || lx < 2) {
        Put(im, x, y, joint, 4 + n * 3 + shift * 0.5f);
        continue;
      }
      // Hashing the row and column gives each brick a steady brightness. The next two lines light
      // the line just inside the mortar and darken the brick's last row and column, which makes a
      // bevel.
      float level = 6 + HashUnit(row, col, seed) * 3 + n * 3 + shift;
      if (ly == 2 || lx == 2) level += 2;
      if (ly == height - 1 || lx == length - 1) level -= 1.5f;
      Put(im, x, y, ramp, level);
    }
}

// Planks running vertically, with grain.
void Planks(Image& im, float shift, Ramp ramp, int width, uint32_t seed) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The plank index is added to the grain's noise seed, so neighbouring planks get different
      // grain.
      int plank = x / width, lx = x % width;
      float grain = std::sin((x * 0.9f + Fbm(x, y, 4, 3, seed + plank) * 14) * 1.3f);
      float level = 7 + grain * 1.2f + HashUnit(plank, seed) * 2.5f + shift;
      int knotY = int(HashUnit(plank, seed, 9) * N);
      // The vertical distance to the plank's hashed knot row is wrapped into -N/2..N/2-1, so a
      // knot near one edge continues across the other. With knotY 126 and y 1: (1 - 126 + 192) %
      // 128 - 64 = 3.
      float k = std::hypot(float(lx - width / 2), float(((y - knotY + N + N / 2) % N) - N / 2));
      if (k < 3) level -= 3;
      // Column 0 of each plank is the dark seam and replaces the computed level. Column 1 gets a
      // lit edge.
      if (lx == 0) level = 2 + shift * 0.5f;
      if (lx == 1) level += 1.5f;
      Put(im, x, y, ramp, level);
    }
}

void Crate(Image& im, float shift, Ramp ramp) {
  // The crate starts from 32-wide planks one step darker. It then repaints only frame and brace
  // pixels, so the planks show everywhere else.
  Planks(im, shift - 1, ramp, 32, 41);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The frame is the 14-pixel border. The brace is the diagonal band |x - y| < 9 inside it.
      bool frame = x < 14 || x >= N - 14 || y < 14 || y >= N - 14;
      float diag = std::fabs(float(x - y));
      bool brace = diag < 9 && !frame;
      if (!frame && !brace) continue;
      float level = 9 + Fbm(x, y, 8, 3, 5) * 2 + shift;
      if (frame && (x == 0 || y == 0 || x == 13 || y == 13)) level += 2;
      if (frame && (x == N - 1 || y == N - 1 || x == N - 14 || y == N - 14)) level -= 3;
      if (brace && diag > 7.5f) level -= 3;
      // x % 114 in 4..8 selects columns 4..8 and 118..122, and rows work the same way. This puts a
      // 5 x 5 nail in each corner of the frame, shaded by distance from its centre (6 or 120): 10
      // at the middle, about 4.3 at its corners.
      bool nail = (x % 114 >= 4 && x % 114 <= 8) && (y % 114 >= 4 && y % 114 <= 8);
      if (nail) {
        Put(im, x, y, RampGrey, 10 - std::hypot(x % 114 - 6.0f, y % 114 - 6.0f) * 2);
        continue;
      }
      Put(im, x, y, ramp, level);
    }
}

// Brushed plate with a bevel and rivets.
void Plate(Image& im, float shift, Ramp ramp, int panel) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // Scaling y by 0.05 stretches the value noise along y into streaks, and Fbm adds finer
      // grain.
      float level = 7 + ValueNoise(x, y * 0.05f, 64, 11) * 1.5f + Fbm(x, y, 8, 2, 12) + shift;
      int lx = x % panel, ly = y % panel;
      // Within each panel square, the first two rows and columns are raised by 3 and the last two
      // sunk by 4, forming the bevel.
      if (lx < 2 || ly < 2) level += 3;
      if (lx >= panel - 2 || ly >= panel - 2) level -= 4;
      // rx and ry are the distances to the nearest panel edge in x and y. Testing both against 7
      // places four rivets, each 7 pixels in from a corner.
      int rx = std::min(lx, panel - 1 - lx), ry = std::min(ly, panel - 1 - ly);
      float r = std::hypot(rx - 7.0f, ry - 7.0f);
      // Inside radius 3.2 the level is replaced without shift, so rivets keep their brightness on
      // dark plates. Quarters where x and y lie on the same side of the panel's middle get +1, and
      // the others -1. With panel 64, lx = ly = 7 gives r = 0 and level 12.
      if (r < 3.2f) level = 11 - r * 2 + ((lx < panel / 2) == (ly < panel / 2) ? 1 : -1);
      Put(im, x, y, ramp, level);
    }
}

void Grass(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float n = Fbm(x, y, 8, 4, 21);
      float blade = HashUnit(x, y, 22);
      // The per-pixel hash adds bright specks above 0.9 and dark ones below 0.08.
      float level = 6 + n * 5 + (blade > 0.9f ? 3 : blade < 0.08f ? -2 : 0) + shift;
      // Where the broad noise exceeds 0.7, the pixel switches to the moss ramp.
      Put(im, x, y, n > 0.7f ? RampMoss : RampGrass, level);
    }
}

void Earth(Image& im, float shift, uint32_t seed) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float n = Fbm(x, y, 8, 4, seed);
      float d1, d2;
      uint32_t id;
      Voronoi(x, y, 16, seed + 1, d1, d2, id);
      float level = 5 + n * 5 + shift;
      // Pebbles are drawn where d1 is under 2.6, in cells whose hash with 5 exceeds 0.55. They use
      // the stone ramp at 8 - d1, brightest in the middle.
      if (d1 < 2.6f && HashUnit(id, 5) > 0.55f) {
        Put(im, x, y, RampStone, 8 - d1 + shift);
        continue;
      }
      Put(im, x, y, RampEarth, level);
    }
}

// Earth with a fringe of grass along the top.
void GrassSide(Image& im, float shift) {
  Earth(im, shift, 31);
  for (int x = 0; x < N; ++x) {
    // Over the painted earth, each column is overdrawn from the top to a depth of 18 plus ten
    // times a noise value. Columns whose hash exceeds 0.75 go 5 deeper, giving tufts. The fringe's
    // last three rows are 3 darker.
    float edge = 18 + ValueNoise(x, 0, 16, 33) * 10 + (HashUnit(x, 34) > 0.75f ? 5 : 0);
    for (int y = 0; y < edge; ++y)
      Put(im, x, y, RampGrass, 8 + Fbm(x, y, 8, 3, 35) * 4 - (y > edge - 3 ? 3 : 0) + shift);
  }
}

void Sand(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The sine has six whole periods over N rows, so the ripples tile vertically. The noise
      // term, multiplied by 30, bends them.
      float ripple = std::sin((y + Fbm(x, y, 4, 3, 41) * 30) * 2 * Pi * 6 / N);
      float level = 8 + ripple * 1.3f + (HashUnit(x, y, 42) - 0.5f) * 2 + shift;
      Put(im, x, y, RampSand, level);
    }
}

void Ice(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float n = Fbm(x, y, 4, 4, 51);
      float c = std::fabs(Fbm(x, y, 2, 4, 52) - 0.5f);
      // A sine of x + y with period 64 gives diagonal sheen bands, and only the positive halves
      // are kept. The bands meet at the tile edges because 64 divides 128.
      float sheen = std::max(0.0f, std::sin((x + y) * 2 * Pi / 64)) * 2;
      float level = 9 + n * 3 + sheen + shift;
      if (c < 0.015f) level += 3;
      Put(im, x, y, RampIce, level);
    }
}

// Flowing lava: the frame moves the noise a whole lattice step per cycle, so the loop closes.
void Lava(Image& im, float shift, int frame, int frames) {
  // t runs from 0 to (frames - 1) / frames. A frame numbered frames would give t = 1, where the
  // offsets reach 32 and 64.
  float t = float(frame) / frames;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float a = Fbm(x + t * 32, y, 4, 4, 61);
      float b = Fbm(x, y - t * 64, 4, 3, 62);
      // heat is large where the two drifting fields differ. The level falls from 15 where they
      // agree to 4 once heat reaches 1.
      float heat = std::fabs(a - b) * 3.5f;
      float crust = Fbm(x, y, 8, 3, 63);
      float level = 4 + (1 - std::min(1.0f, heat)) * 11 + shift;
      // Where the crust noise tops 0.66 and heat is over 0.5, the pixel switches to the red ramp,
      // 6 levels lower.
      Put(im, x, y, crust > 0.66f && heat > 0.5f ? RampRed : RampOrange,
          crust > 0.66f && heat > 0.5f ? level - 6 : level);
    }
}

void Water(Image& im, float shift, int frame, int frames) {
  float t = float(frame) / frames;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The waves have 2 and 3 periods per N, and their phase turns once per cycle. So the image
      // tiles, and a frame numbered frames would repeat frame 0.
      float w1 = std::sin(2 * Pi * (x * 2.0f / N + t) + Fbm(x, y, 4, 2, 71) * 4);
      float w2 = std::sin(2 * Pi * (y * 3.0f / N - t) + Fbm(x, y, 4, 2, 72) * 4);
      // caustic = (|w1 + w2| / 2)^3 lies in 0..1 and nears 1 only where both waves peak together.
      // The level runs from 8 at 0 to 13 at 1, before the noise is added.
      float caustic = std::pow(std::fabs(w1 + w2) / 2, 3.0f);
      float level = 6 + (1 - caustic) * 2 + caustic * 7 + Fbm(x, y, 8, 2, 73) * 2 + shift;
      Put(im, x, y, RampWater, level);
    }
}

// Two rails and five rungs on transparency.
void Ladder(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The rails are 12 wide, at x 14..25 and 102..113. A rung fills rows 12..19 of every 32
      // between the rails' outer edges.
      bool rail = (x >= 14 && x < 26) || (x >= 102 && x < 114);
      bool rung = (y % 32 >= 12 && y % 32 < 20) && x >= 14 && x < 114;
      // Other pixels are skipped and keep the fresh Image's contents. The ladder definition is
      // marked keyed.
      if (!rail && !rung) continue;
      // The sine runs along x on the rails and along y on the rungs, giving each a rounded
      // shading.
      float level = 8 + std::sin((rail ? x : y) * 0.5f) * 1.5f + Fbm(x, y, 16, 2, 81) * 2 + shift;
      // Each rung's last row, 19, is 3 darker, except where a rail crosses it.
      if (rung && !rail && (y % 32 == 19)) level -= 3;
      Put(im, x, y, RampWood, level);
    }
}

// A plate with a slot and a bright frame, for the lever's base.
void LeverPlate(Image& im, float shift) {
  // Panel 128 makes a single panel, so there is one bevel and four corner rivets. The slot covers
  // x 52..75 and y 20..107, with a 3-pixel gold rim around a grey interior at level 1.
  Plate(im, shift - 1, RampStone, 128);
  for (int y = 20; y < 108; ++y)
    for (int x = 52; x < 76; ++x) {
      bool rim = x < 55 || x >= 73 || y < 23 || y >= 105;
      Put(im, x, y, rim ? RampGold : RampGrey, rim ? 10 + shift : 1);
    }
}

void Door(Image& im, float shift, Ramp wood, Ramp metal) {
  // The door is built from planks 21 wide. Two metal bands (rows 16..25 and 102..111) and a
  // 5-pixel metal border are drawn over them.
  Planks(im, shift, wood, 21, 91);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      bool band = (y >= 16 && y < 26) || (y >= 102 && y < 112);
      bool border = x < 5 || x >= N - 5 || y < 5 || y >= N - 5;
      float hr = std::hypot(x - 100.0f, y - 64.0f);
      if (band || border) {
        float level = 8 + Fbm(x, y, 16, 2, 92) * 2 + shift;
        if ((y == 16 || y == 102) && band) level += 3;
        if ((y == 25 || y == 111) && band) level -= 3;
        // Studs sit at column 10 of every 21, in rows where y % 86 is 20 or 21. Those are rows
        // 20..21 in the top band and 106..107 in the bottom one (106 % 86 = 20).
        if (band && x % 21 == 10 && (y % 86 == 20 || y % 86 == 21)) level += 4;
        Put(im, x, y, metal, level);
      } else if (hr < 7) {
        Put(im, x, y, RampGold, 12 - hr);
      }
    }
}

// Stacked gold bars.
void Ingot(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The bars are 64 x 32, and every other course is offset by 32 so they stagger.
      int ly = y % 32, lx = (x + ((y / 32) & 1) * 32) % 64;
      float level = 10 + Fbm(x, y, 16, 2, 101) * 2 + shift;
      // Each bar's top and left 3 pixels are lit and its bottom and right 3 are 6 darker. A 23 x 5
      // recess in the middle is 2 darker.
      if (ly < 3 || lx < 3) level += 3;
      if (ly >= 29 || lx >= 61) level -= 6;
      if (ly > 12 && ly < 18 && lx > 20 && lx < 44) level -= 2;
      Put(im, x, y, RampGold, level);
    }
}

// A dark stone block carrying an inlaid key.
void KeyBlock(Image& im, float shift) {
  Rock(im, shift - 2, RampViolet, 111);
  // The key is a ring between radii 10 and 20 around (44, 64), a shaft in rows 60..68 from x 62 to
  // 105, and two teeth below the shaft.
  auto key = [](int x, int y) {
    float ring = std::hypot(x - 44.0f, y - 64.0f);
    if (ring < 20 && ring > 10) return true;
    if (y >= 60 && y < 69 && x >= 62 && x < 106) return true;
    if (x >= 84 && x < 92 && y >= 69 && y < 84) return true;
    if (x >= 98 && x < 106 && y >= 69 && y < 80) return true;
    return false;
  };
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // key(x - 2, y - 2) tests the shape moved 2 pixels toward larger x and y. Key pixels outside
      // the moved copy form a lit edge at 14. Pixels of the moved copy outside the key form a
      // shadow at 1.
      if (key(x, y))
        Put(im, x, y, RampGold, key(x - 2, y - 2) ? 10 + shift : 14);
      else if (key(x - 2, y - 2))
        Put(im, x, y, RampViolet, 1);
      // The 4-pixel border is painted last, so it covers the key. It is light on the low-x and
      // low-y sides and dark at 2 on the others.
      if (x < 4 || y < 4) Put(im, x, y, RampViolet, 11 + shift);
      if (x >= N - 4 || y >= N - 4) Put(im, x, y, RampViolet, 2);
    }
}

// A plate with concentric glowing rings, where a key block settles.
void Sensor(Image& im, float shift) {
  Plate(im, shift - 2, RampStone, 64);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // Centring at 63.5 puts the middle between pixels 63 and 64, so the rings are symmetric.
      float r = std::hypot(x - 63.5f, y - 63.5f);
      if (r < 44) {
        // ring is the distance to the nearest radius of the form 14k + 7. Within 2.5 of radii 7,
        // 21 and 35 the rings glow, and the rest of the disc out to 44 stays at 3.
        float ring = std::fabs(std::fmod(r, 14.0f) - 7);
        Put(im, x, y, RampIce, ring < 2.5f ? 14 - ring + shift : 3 + shift);
      }
    }
}

// Diagonal yellow and black stripes, 45 degrees, period 32 (divides 128 so it tiles).
void Stripes(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The stripes repeat every 32 along x + y, which divides 128, so they meet at the tile
      // edges.
      bool yellow = ((x + y) % 32) < 16;
      float n = Fbm(x, y, 16, 3, 121) * 2;
      if (yellow)
        Put(im, x, y, RampGold, 10 + n + shift);
      else
        Put(im, x, y, RampGrey, 1 + n * 0.5f + shift * 0.3f);
    }
}

void Marble(Image& im, float shift, Ramp ramp) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The sine has period 64 along x + y and is bent by the noise times 9. Where it crosses zero
      // (|v| < 0.06), thin veins 4 darker appear.
      float v = std::sin(2 * Pi * (x + y) / 64 + Fbm(x, y, 4, 5, 131) * 9);
      float level = 11 + v * 2 + shift;
      if (std::fabs(v) < 0.06f) level -= 4;
      Put(im, x, y, ramp, level);
    }
}

void Tiles(Image& im, float shift, Ramp a, Ramp b) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The 32-pixel squares alternate by parity. Odd squares use ramp b, two levels lower.
      bool odd = ((x / 32) + (y / 32)) & 1;
      int lx = x % 32, ly = y % 32;
      float level = 9 + Fbm(x, y, 16, 2, 141) * 2 + shift;
      if (lx == 0 || ly == 0)
        level = 3;
      else if (lx == 1 || ly == 1)
        level += 2;
      else if (lx == 31 || ly == 31)
        level -= 2;
      Put(im, x, y, odd ? b : a, odd ? level - 2 : level);
    }
}

// Overlapping roof tiles, rounded at the bottom.
void Roof(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // Rows are 16 high, and odd rows are offset by 8. ly * 0.35 brightens each tile toward its
      // lower end.
      int row = y / 16, ly = y % 16;
      int lx = (x + (row & 1) * 8) % 16;
      float arc = std::hypot(lx - 7.5f, float(ly) * 1.0f);
      float level = 6 + ly * 0.35f + Fbm(x, y, 16, 2, 151) * 2 + shift;
      // arc is the distance from the middle of the tile's top. Below row 9, pixels farther than
      // 7.5 are 4 darker, which rounds each tile's lower end.
      if (arc > 7.5f && ly > 9) level -= 4;
      if (lx == 0) level -= 2;
      Put(im, x, y, RampRed, level);
    }
}

// An iron grate on transparency.
void Grate(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int lx = x % 32, ly = y % 32;
      // Bars are the first 6 columns and rows of each 32-pixel cell, plus an 8-pixel rim. The
      // holes are skipped, and the grate definition is keyed.
      bool bar = lx < 6 || ly < 6 || x < 8 || x >= N - 8 || y < 8 || y >= N - 8;
      if (!bar) continue;
      float level = 8 + Fbm(x, y, 16, 2, 161) * 2 + shift;
      if (lx == 0 || ly == 0) level += 2;
      if (lx == 5 || ly == 5) level -= 3;
      Put(im, x, y, RampStone, level);
    }
}

void Leaves(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float d1, d2;
      uint32_t id;
      Voronoi(x, y, 16, 171, d1, d2, id);
      // Brightness falls as d1 grows. Where d2 - d1 < 1.2 the outline is set to a fixed 2. Cells
      // whose hash with 173 exceeds 0.8 use the moss ramp.
      float level = 4 + (1 - d1 / 8) * 7 + HashUnit(id, 172) * 3 + shift;
      if (d2 - d1 < 1.2f) level = 2;
      Put(im, x, y, HashUnit(id, 173) > 0.8f ? RampMoss : RampGrass, level);
    }
}

void Bark(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // The sine has eight periods across N, and taking its absolute value makes 16 ridges, bent
      // by the noise.
      float ridge = std::fabs(std::sin(2 * Pi * x * 8 / N + Fbm(x, y, 4, 3, 181) * 6));
      float level = 3 + ridge * 6 + Fbm(x, y, 16, 2, 182) * 2 + shift;
      Put(im, x, y, RampWood, level - 1);
    }
}

void Snow(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float n = Fbm(x, y, 4, 4, 191);
      // Pixels whose hash exceeds 0.97 sparkle one level brighter.
      float level = 11 + n * 4 + (HashUnit(x, y, 192) > 0.97f ? 1 : 0) + shift;
      Put(im, x, y, RampSky, level);
    }
}

// Hexagonal-looking crystal facets.
void Crystal(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float d1, d2;
      uint32_t id;
      Voronoi(x, y, 8, 201, d1, d2, id);
      float facet = HashUnit(id, 202);
      // Each facet gets a hashed brightness, and its border (d2 - d1 < 2) is 4 brighter.
      float level = 5 + facet * 7 + (d2 - d1 < 2 ? 4 : 0) + shift;
      Put(im, x, y, RampViolet, level);
    }
}

// Runes carved into dark stone, glowing.
void Runes(Image& im, float shift) {
  Rock(im, shift - 3, RampStone, 211);
  for (int cell = 0; cell < 16; ++cell) {
    // The 16 cells are 32 pixels square, with centres at 16, 48, 80 and 112 on each axis. Cell 5,
    // for example, is centred at (48, 48).
    int cx = (cell % 4) * 32 + 16, cy = (cell / 4) * 32 + 16;
    for (int stroke = 0; stroke < 3; ++stroke) {
      // One hash per stroke places it. Strokes 0 and 1 run from cy - 10 to cy + 10, starting and
      // ending at x offsets of 0..16 from cx - 8. Stroke 2 is horizontal from cx - 8 to cx + 8, at
      // a row picked by (h >> 16) % 21.
      uint32_t h = Hash(cell, stroke, 212);
      int x0 = cx - 8 + int(h % 17), y0 = cy - 10;
      int x1 = cx - 8 + int((h >> 8) % 17), y1 = cy + 10;
      if (stroke == 2) y0 = y1 = cy - 10 + int((h >> 16) % 21), x0 = cx - 8, x1 = cx + 8;
      // Each stroke is 41 integer-interpolated points. Each point writes a bright pixel and a
      // dimmer one to its right, both without shift, so the glow is the same in the dark variant.
      for (int s = 0; s <= 40; ++s) {
        int x = x0 + (x1 - x0) * s / 40, y = y0 + (y1 - y0) * s / 40;
        Put(im, x, y, RampIce, 13);
        Put(im, x + 1, y, RampIce, 10);
      }
    }
  }
}

void Pipes(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int lx = x % 32;
      // The cosine is measured from column 15.5 of each 32-wide strip. It is 1 in the middle
      // (level 13) and about -0.93 at the strip's edges, where the level clamps to 0, which
      // separates four pipes.
      float round = std::cos((lx - 15.5f) / 16 * Pi / 1.1f);
      float level = 3 + round * 10 + Fbm(x, y, 16, 2, 221) + shift;
      // Collars cover rows 28..35 of every 64, and their first and last rows are 4 darker.
      if (y % 64 >= 28 && y % 64 < 36) level += 1.5f;
      if (y % 64 == 28 || y % 64 == 35) level -= 4;
      Put(im, x, y, RampOrange, level - 2);
    }
}

void Carpet(Image& im, float shift) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // dx + dy is the Manhattan distance from the cell centre, so thresholds 8 and 12 draw nested
      // diamonds: gold inside, a red band, violet outside. The outlines at exactly 8 and 12 are 2
      // darker.
      int dx = std::abs((x % 32) - 16), dy = std::abs((y % 32) - 16);
      int diamond = dx + dy;
      Ramp r = diamond < 8 ? RampGold : diamond < 12 ? RampRed : RampViolet;
      float level = (diamond < 8 ? 9 : diamond < 12 ? 7 : 5) + HashUnit(x, y, 231) + shift;
      if (diamond == 12 || diamond == 8) level -= 2;
      Put(im, x, y, r, level);
    }
}

// The exit: a swirl of light.
void Portal(Image& im, float shift, int frame, int frames) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float a = std::atan2(y - 63.5f, x - 63.5f), r = std::hypot(x - 63.5f, y - 63.5f);
      // a * 3 makes three arms and r * 0.18 twists them into spirals. The phase turns once over
      // the frames, so the loop closes.
      float s = std::sin(a * 3 + r * 0.18f - 2 * Pi * frame / frames);
      // The central glow fades to nothing at radius 70. The corners, about 90 from the centre,
      // show only the swirl.
      float level = 4 + s * 3 + std::max(0.0f, 1 - r / 70) * 9 + shift;
      Put(im, x, y, RampSky, level);
    }
}

// Sandstone blocks in large courses.
void Sandstone(Image& im, float shift) {
  Bricks(im, shift, RampSand, RampEarth, 32, 64, 241);
}

// A hedge of small leaves with depth.
void Moss(Image& im, float shift) {
  Rock(im, shift, RampStone, 251);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      float m = Fbm(x, y, 4, 4, 252) + (1 - float(y) / N) * 0.0f;
      // Moss covers the rock where m > 0.56, at level 5 + (m - 0.56) * 30: m = 0.66 gives 8.
      if (m > 0.56f) Put(im, x, y, RampMoss, 5 + (m - 0.56f) * 30 + shift);
    }
}

using Animator = std::function<void(Image&, float, int frame, int frames)>;

// A still texture uses Paint and the three flags. An animated one uses Frames and Animate, and its
// constructor turns Variants off. BuildSet chooses between them by Frames > 1.
struct Def {
  Def(const char* name, Painter paint, bool variants = true, bool keyed = false,
      bool framed = false)
      : Name(name), Paint(std::move(paint)), Variants(variants), Keyed(keyed), Framed(framed) {}
  Def(const char* name, int frames, Animator animate, bool framed = false)
      : Name(name), Variants(false), Framed(framed), Frames(frames), Animate(std::move(animate)) {}
  const char* Name;
  Painter Paint;
  bool Variants = true; // also a dark variant
  // Copied into the light image's texture entry.
  bool Keyed = false;
  bool Framed = false; // drawn to fill one face, with its own border: not a repeating tile
  int Frames = 1;
  Animator Animate;
};

// The order here fixes every image and texture number. Inserting or moving an entry renumbers
// everything after it.
std::vector<Def> Definitions() {
  return {
      {"stone", [](Image& i, float s) { Rock(i, s, RampStone, 1); }},
      {"cobble", [](Image& i, float s) { Cobbles(i, s, RampStone, 8, 2); }},
      {"brick", [](Image& i, float s) { Bricks(i, s, RampRed, RampGrey, 16, 32, 3); }},
      {"brick_grey", [](Image& i, float s) { Bricks(i, s, RampGrey, RampStone, 16, 32, 4); }},
      {"grass", Grass},
      {"grass_side", GrassSide, true, false, true},
      {"earth", [](Image& i, float s) { Earth(i, s, 5); }},
      {"sand", Sand},
      {"sandstone", Sandstone},
      {"crate", [](Image& i, float s) { Crate(i, s, RampWood); }, true, false, true},
      {"planks", [](Image& i, float s) { Planks(i, s, RampWood, 32, 6); }},
      {"metal", [](Image& i, float s) { Plate(i, s, RampStone, 64); }},
      {"steel", [](Image& i, float s) { Plate(i, s, RampGrey, 32); }},
      {"ice", Ice},
      {"marble", [](Image& i, float s) { Marble(i, s, RampGrey); }},
      {"marble_rose", [](Image& i, float s) { Marble(i, s, RampRose); }},
      {"tiles", [](Image& i, float s) { Tiles(i, s, RampSky, RampWater); }},
      {"checker", [](Image& i, float s) { Tiles(i, s, RampGrey, RampViolet); }},
      {"roof", Roof},
      {"leaves", Leaves},
      {"bark", Bark},
      {"snow", Snow},
      {"crystal", Crystal},
      {"runes", Runes},
      {"pipes", Pipes},
      {"carpet", Carpet},
      {"moss", Moss},
      {"ingot", Ingot},
      {"keyblock", KeyBlock, true, false, true},
      {"sensor", Sensor, true, false, true},
      {"stripes", Stripes},
      {"door", [](Image& i, float s) { Door(i, s, RampWood, RampGrey); }},
      {"door_metal", [](Image& i, float s) { Door(i, s, RampStone, RampGold); }},
      {"lever", LeverPlate, false, false, true},
      {"ladder", Ladder, false, true},
      {"grate", Grate, false, true},
      {"lava", 8, Lava},
      {"water", 8, Water},
      {"portal", 6, Portal, true},
  };
}

std::string Upper(std::string s) {
  // The cast to unsigned char keeps std::toupper away from negative char values, which are
  // undefined for it.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TextureSet BuildSet() {
  TextureSet set;
  bool framed = false;
  // addImage reads framed by reference, so the loop sets it before adding a definition's images.
  // It returns the new image's index.
  auto addImage = [&](const std::string& name, Image im) {
    set.Images.push_back({"TEXTURE/" + Upper(name) + ".PCX", std::move(im), framed});
    return int(set.Images.size()) - 1;
  };
  for (const Def& d : Definitions()) {
    framed = d.Framed;
    if (d.Frames > 1) {
      int first = -1;
      for (int f = 0; f < d.Frames; ++f) {
        Image im(N, N);
        d.Animate(im, 0, f, d.Frames);
        // Frames are named Name1..NameN, so lava's first frame becomes TEXTURE/LAVA1.PCX. They are
        // added one after another, so First..Last covers exactly them.
        int n = addImage(std::string(d.Name) + std::to_string(f + 1), std::move(im));
        if (first < 0) first = n;
      }
      // A texture's number is its position, Textures.size() before the push.
      set.Textures.push_back({int(set.Textures.size()), d.Name, first, first + d.Frames - 1});
      continue;
    }
    Image light(N, N);
    // The first definition shows the pattern: stone gives image 0 (STONE.PCX) and texture 0, then
    // image 1 (STONE_D.PCX) as texture 1, named stone_dark.
    d.Paint(light, 0);
    int n = addImage(d.Name, std::move(light));
    set.Textures.push_back({int(set.Textures.size()), d.Name, n, n, d.Keyed});
    if (!d.Variants) continue;
    Image dark(N, N);
    d.Paint(dark, -3);
    n = addImage(std::string(d.Name) + "_d", std::move(dark));
    // The dark entry leaves Keyed at its default, false.
    set.Textures.push_back({int(set.Textures.size()), std::string(d.Name) + "_dark", n, n});
  }
  return set;
}

} // namespace

int TextureSet::Number(const std::string& name) const {
  const TextureEntry* e = Find(name);
  return e ? e->Number : -1;
}

const TextureEntry* TextureSet::Find(const std::string& name) const {
  // A linear scan that returns the first entry with that name.
  for (const TextureEntry& e : Textures)
    if (e.Name == name) return &e;
  return nullptr;
}

const TextureSet& WorldTextures() {
  // Built on the first call and kept. Since C++11 this static initialisation happens only once,
  // even with threads.
  static const TextureSet set = BuildSet();
  return set;
}

std::string TextureListText(const TextureSet& set) {
  // Lines end in CR LF. Image lines read "index=File" and texture lines "Number=First-Last", for
  // example "0=0-0". Keyed and Framed are not written.
  std::string out = "; The world's texture list. The first image's palette is the main palette,\r\n"
                    "; the second image's palette gives the colours of flat faces.\r\n#IMAGES\r\n";
  for (size_t i = 0; i < set.Images.size(); ++i)
    out += std::to_string(i) + "=" + set.Images[i].File + "\r\n";
  out += "#TEXTURES\r\n";
  for (const TextureEntry& t : set.Textures)
    out += std::to_string(t.Number) + "=" + std::to_string(t.First) + "-" + std::to_string(t.Last) +
           "\r\n";
  return out;
}

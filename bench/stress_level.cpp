// The stress level: a deterministic layout drawn from its own generator, so that the level
// does not change when the game's random numbers do.
#include "bench/stress_level.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t Sentries = 255, Events = 255;
constexpr int32_t DropperPaces = 8, SliderPaces = 8; // behaviours 0..7 and 8..15
constexpr uint16_t Stone = 2, Steel = 11, Crate = 58;

struct Generator {
  uint32_t State;
  // 0 <= result < n.
  int32_t Next(int32_t n) {
    State = State * 1664525u + 1013904223u;
    return static_cast<int32_t>((uint64_t{State} * static_cast<uint32_t>(n)) >> 32);
  }
};

// Objects of the fill and their weights: mostly cubes, then every kind of bank object
// that stays put until the hero acts on it.
struct Pick {
  uint16_t Bloc;
  int32_t Weight;
};
constexpr Pick Mix[] = {{1, 8},  {2, 10}, {3, 6},  {4, 6},  {5, 6},  {6, 5},  {7, 4},
                        {8, 4},  {9, 4},  {10, 3}, {12, 2}, {13, 3}, {15, 2}, {18, 3},
                        {19, 2}, {20, 2}, {21, 1}, {25, 3}, {28, 2}, {29, 1}, {30, 3},
                        {31, 3}, {33, 2}, {40, 3}, {44, 1}, {46, 2}, {49, 1}, {50, 1},
                        {51, 1}, {56, 1}, {57, 1}, {58, 3}, {59, 1}, {63, 1}, {64, 1},
                        {66, 2}, {67, 2}, {68, 2}, {69, 2}, {70, 2}, {71, 1}, {72, 1}};

uint16_t PickObject(Generator& r) {
  int32_t total = 0;
  for (const Pick& p : Mix) total += p.Weight;
  int32_t k = r.Next(total);
  for (const Pick& p : Mix) {
    if (k < p.Weight) return p.Bloc;
    k -= p.Weight;
  }
  return Stone;
}

struct Layout {
  int32_t N;
  std::vector<uint16_t> Cells;
  std::vector<bool> Kept; // cells the fill and later placements leave alone
  size_t At(int32_t x, int32_t y, int32_t z) const {
    return static_cast<size_t>(x) + static_cast<size_t>(N) * (y + static_cast<size_t>(N) * z);
  }
};

// The hero's room: a closed steel box round the start, out of the sentries' way.
void BuildRoom(Layout& l, int32_t c) {
  for (int32_t x = c - 3; x <= c + 3; ++x)
    for (int32_t y = 0; y <= 4; ++y)
      for (int32_t z = c - 3; z <= c + 3; ++z) {
        const bool wall = x == c - 3 || x == c + 3 || z == c - 3 || z == c + 3 || y == 4;
        const size_t i = l.At(x, y, z);
        if (y > 0) l.Cells[i] = wall ? Steel : 0;
        l.Kept[i] = true;
      }
}

// A free cell for a sentry or an event, away from the room and the grid's faces.
bool FreeCell(const Layout& l, Generator& r, int32_t& x, int32_t& y, int32_t& z) {
  for (int tries = 0; tries < 1000; ++tries) {
    x = 1 + r.Next(l.N - 3);
    y = 2 + r.Next(l.N - 5);
    z = 1 + r.Next(l.N - 3);
    if (!l.Kept[l.At(x, y, z)] && !l.Kept[l.At(x + 1, y, z)] && !l.Kept[l.At(x, y + 1, z)])
      return true;
  }
  return false;
}

void Reserve(Layout& l, int32_t x, int32_t y, int32_t z, uint16_t bloc) {
  l.Cells[l.At(x, y, z)] = bloc;
  l.Kept[l.At(x, y, z)] = true;
}

std::string Num(int64_t v) {
  return std::to_string(v);
}

} // namespace

std::string StressLevelSource(int32_t size) {
  const int32_t n = std::max(size, 16);
  Layout l{n, std::vector<uint16_t>(size_t(n) * n * n, 0), std::vector<bool>(size_t(n) * n * n)};
  Generator r{20260101u + static_cast<uint32_t>(n)};
  const int32_t c = n / 2;
  for (int32_t z = 0; z < n; ++z)
    for (int32_t x = 0; x < n; ++x) l.Cells[l.At(x, 0, z)] = Stone;
  BuildRoom(l, c);

  std::string events, sentries;
  for (int32_t e = 0; e < Events; ++e) {
    int32_t x = 0, y = 0, z = 0;
    if (!FreeCell(l, r, x, y, z)) break;
    const bool dropper = e % 2 == 0;
    int32_t behaviour = 0;
    if (dropper) {
      // A stone above an empty cell: it falls through the event's cell to what lies below.
      Reserve(l, x, y, z, 0);
      Reserve(l, x, y + 1, z, Stone);
      behaviour = r.Next(DropperPaces);
    } else {
      // A crate with room to slide one cell along x and back.
      Reserve(l, x, y, z, Crate);
      Reserve(l, x + 1, y, z, 0);
      behaviour = DropperPaces + r.Next(SliderPaces);
    }
    events += "event " + Num(e) + " behaviour " + Num(behaviour) + " cell " + Num(x) + " " +
              Num(y) + " " + Num(z) + "\n";
  }
  for (int32_t s = 0; s < Sentries; ++s) {
    int32_t x = 0, y = 0, z = 0;
    if (!FreeCell(l, r, x, y, z)) break;
    Reserve(l, x, y, z, 0);
    sentries += "sentry " + Num(512 * x + 256) + " " + Num(512 * y + 256) + " " +
                Num(512 * z + 256) + " " + Num(r.Next(4) * 8192) + "\n";
  }

  // The fill: one cell in eight of the grid above the floor, the floor itself included.
  for (int32_t z = 0; z < n; ++z)
    for (int32_t y = 1; y < n - 1; ++y)
      for (int32_t x = 0; x < n; ++x) {
        const size_t i = l.At(x, y, z);
        if (!l.Kept[i] && r.Next(1000) < 112) l.Cells[i] = PickObject(r);
      }

  std::string t = "# Vorlin level\n# The stress level of the performance suite (vorlin-bench).\n";
  t += "bank \"STANDARD.BNK\"\nsize " + Num(n) + " " + Num(n) + " " + Num(n) + "\n";
  t += "start " + Num(c) + " 1 " + Num(c) + " angle 0\n";
  t += "exit " + Num(n - 2) + " 1 " + Num(n - 2) + "\nsky 1\nseed 1999\nfog 40 48 64\n";
  t += "description \"Stress\"\nauthor \"The Vorlin team\"\n\n";

  // One symbol per object of the mix, in a fixed order.
  std::vector<uint16_t> used = {0, Stone, Steel, Crate};
  for (const Pick& p : Mix)
    if (std::find(used.begin(), used.end(), p.Bloc) == used.end()) used.push_back(p.Bloc);
  const std::string symbols = ".#=@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<char> symbolOf(257, '?');
  for (size_t k = 0; k < used.size(); ++k) {
    symbolOf[used[k]] = symbols[k];
    t += "key " + std::string(1, symbols[k]) + " " + Num(used[k]) + "\n";
  }
  for (int32_t y = 0; y < n; ++y) {
    t += "\nlayer " + Num(y) + "\n";
    for (int32_t z = 0; z < n; ++z) {
      for (int32_t x = 0; x < n; ++x) t += symbolOf[l.Cells[l.At(x, y, z)]];
      t += "\n";
    }
  }
  t += "\n" + sentries + "\n" + events;
  return t;
}

std::string StressLevelScript() {
  std::string s = "; Behaviours of the stress level: stone droppers and crate sliders.\n";
  for (int32_t k = 0; k < DropperPaces; ++k) {
    s += "[Behaviour " + Num(k) + "]\nName=Stone dropper " + Num(k) + "\n";
    s += "0=DELAY " + Num(200 * k) + "\n1=MAKEFALL (0,1,0),(0,1,0)\n";
    s += "2=DELAY " + Num(1500 + 250 * k) + "\n3=PUTOBJECT 2,(0,1,0),(0,1,0)\n4=GOTO 1\n\n";
  }
  for (int32_t k = 0; k < SliderPaces; ++k) {
    const int32_t duration = 900 + 150 * k;
    s += "[Behaviour " + Num(DropperPaces + k) + "]\nName=Crate slider " + Num(k) + "\n";
    s += "0=MOVETO (1,0,0)," + Num(duration) + "\n1=MOVETO (-1,0,0)," + Num(duration) +
         "\n2=GOTO 0\n\n";
  }
  return s;
}

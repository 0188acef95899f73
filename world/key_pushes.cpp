// Key blocks pushed along their own plane: a search over the key's cell and the side the
// hero pushes from, walked backwards from the sensor cells to find the states that are lost.
#include "world/key_pushes.h"

#include <algorithm>
#include <deque>

namespace {

constexpr int32_t StepX[4] = {1, -1, 0, 0};
constexpr int32_t StepZ[4] = {0, 0, 1, -1};

// One plane of a level, read as a key and a hero on foot see it.
class Plane {
public:
  // The key at (keyX, y, keyZ) is the one being pushed: its own cell reads as open.
  Plane(const LevelStuff& level, int32_t y, int32_t keyX, int32_t keyZ)
      : L(level), Y(y), KeyX(keyX), KeyZ(keyZ) {}

  int32_t Cells() const { return L.SizeX * L.SizeZ; }
  bool Inside(int32_t x, int32_t z) const { return x >= 0 && z >= 0 && x < L.SizeX && z < L.SizeZ; }
  const BlocStuff* At(int32_t x, int32_t y, int32_t z) const {
    const uint16_t c = GetCell(L, x, y, z);
    return c > 0 && c < BlocCount && !L.Blocs[c].Empty ? &L.Blocs[c] : nullptr;
  }
  // Nothing there that stops a sliding block (other pushable blocks do).
  bool Open(int32_t x, int32_t z) const {
    const BlocStuff* b = x == KeyX && z == KeyZ ? nullptr : At(x, Y, z);
    return Inside(x, z) && (!b || (!b->Collision && !b->CanPush));
  }
  // Something solid under the cell, which a block rests on.
  bool Floored(int32_t x, int32_t z) const {
    const BlocStuff* b = At(x, Y - 1, z);
    return b && b->Collision && !b->Ladder;
  }
  // The hero can stand there: open, deadly to no one, on a floor or a ladder.
  bool Standing(int32_t x, int32_t z) const {
    const BlocStuff* b = At(x, Y, z);
    const bool ladder = b && b->Ladder;
    if (!Inside(x, z) || (b && b->Death) || (!ladder && !Open(x, z))) return false;
    return ladder || Floored(x, z);
  }
  // The cells the hero reaches on foot from (x, z) while the key stands at key.
  std::vector<bool> Walk(int32_t x, int32_t z, int32_t key) const {
    std::vector<bool> seen(Cells(), false);
    if (!Standing(x, z) || x + L.SizeX * z == key) return seen;
    std::deque<int32_t> todo{x + L.SizeX * z};
    seen[todo.front()] = true;
    while (!todo.empty()) {
      const int32_t c = todo.front();
      todo.pop_front();
      for (int d = 0; d < 4; ++d) {
        const int32_t nx = c % L.SizeX + StepX[d], nz = c / L.SizeX + StepZ[d];
        const int32_t n = nx + L.SizeX * nz;
        if (Standing(nx, nz) && n != key && !seen[n]) seen[n] = true, todo.push_back(n);
      }
    }
    return seen;
  }

  const LevelStuff& L;
  const int32_t Y, KeyX, KeyZ;
};

// The search for one key: states are (key cell, side the hero pushes from).
struct KeySearch {
  const Plane& P;
  int32_t Sensor;
  std::vector<std::vector<int32_t>> Next;  // state -> states one push and a walk away
  std::vector<bool> Reached, Moves, Falls; // a push from the state moves the key, or drops it

  int32_t State(int32_t cell, int d) const { return cell * 4 + d; }
  bool OnSensor(int32_t cell) const {
    return GetCell(P.L, cell % P.L.SizeX, P.Y - 1, cell / P.L.SizeX) == Sensor;
  }
  // The states the hero can push from with the key at cell and the hero at the cells seen.
  void Sides(int32_t cell, const std::vector<bool>& seen, std::vector<int32_t>& out) const {
    for (int d = 0; d < 4; ++d) {
      const int32_t hx = cell % P.L.SizeX - StepX[d], hz = cell / P.L.SizeX - StepZ[d];
      if (P.Inside(hx, hz) && seen[hx + P.L.SizeX * hz]) out.push_back(State(cell, d));
    }
  }
  // Every state reachable from the first ones, with the pushes between them.
  void Explore(std::vector<int32_t> first) {
    const size_t n = static_cast<size_t>(P.Cells()) * 4;
    Next.assign(n, {});
    Reached.assign(n, false), Moves.assign(n, false), Falls.assign(n, false);
    std::deque<int32_t> todo;
    for (int32_t s : first)
      if (!Reached[s]) Reached[s] = true, todo.push_back(s);
    while (!todo.empty()) {
      const int32_t s = todo.front();
      todo.pop_front();
      const int32_t cell = s / 4, d = s % 4;
      const int32_t tx = cell % P.L.SizeX + StepX[d], tz = cell / P.L.SizeX + StepZ[d];
      if (OnSensor(cell) || !P.Open(tx, tz)) continue;
      const int32_t target = tx + P.L.SizeX * tz;
      if (!P.Floored(tx, tz)) {
        Falls[s] = true; // over the edge: off the plane for good
        continue;
      }
      Moves[s] = true;
      Sides(target, P.Walk(cell % P.L.SizeX, cell / P.L.SizeX, target), Next[s]);
      for (int32_t a : Next[s])
        if (!Reached[a]) Reached[a] = true, todo.push_back(a);
    }
  }
  // Which reached states can still end on a sensor.
  std::vector<bool> Alive() const {
    const size_t n = Next.size();
    std::vector<std::vector<int32_t>> back(n);
    std::deque<int32_t> todo;
    std::vector<bool> alive(n, false);
    for (size_t s = 0; s < n; ++s) {
      if (!Reached[s]) continue;
      for (int32_t a : Next[s]) back[a].push_back(static_cast<int32_t>(s));
      if (OnSensor(static_cast<int32_t>(s / 4))) alive[s] = true, todo.push_back(s);
    }
    while (!todo.empty()) {
      const int32_t s = todo.front();
      todo.pop_front();
      for (int32_t b : back[s])
        if (!alive[b]) alive[b] = true, todo.push_back(b);
    }
    return alive;
  }
};

bool SensorOnPlane(const Plane& p, int32_t sensor) {
  for (int32_t z = 0; z < p.L.SizeZ; ++z)
    for (int32_t x = 0; x < p.L.SizeX; ++x)
      if (GetCell(p.L, x, p.Y - 1, z) == sensor) return true;
  return false;
}

// The dead ends of the key at (x, y, z), in the order the search met them.
std::vector<int32_t> DeadEnds(const LevelStuff& level, int32_t x, int32_t y, int32_t z,
                              const int32_t start[3]) {
  const Plane p(level, y, x, z);
  KeySearch k{p, level.Blocs[GetCell(level, x, y, z)].BlockKeySensor, {}, {}, {}, {}};
  if (!SensorOnPlane(p, k.Sensor)) return {};
  const int32_t key = x + level.SizeX * z;
  std::vector<bool> seen(p.Cells(), false);
  if (start[1] == y) {
    seen = p.Walk(start[0], start[2], key);
  } else {
    for (int32_t c = 0; c < p.Cells(); ++c) seen[c] = p.Standing(c % level.SizeX, c / level.SizeX);
  }
  std::vector<int32_t> first;
  k.Sides(key, seen, first);
  k.Explore(first);
  const std::vector<bool> alive = k.Alive();
  std::vector<int32_t> cells;
  std::vector<bool> listed(p.Cells(), false);
  auto list = [&](int32_t cell) {
    if (listed[cell]) return;
    listed[cell] = true;
    cells.push_back(cell % level.SizeX), cells.push_back(cell / level.SizeX);
  };
  // A push is lost when the key leaves the plane, or lands off its sensors with the hero
  // on no side from where a push leads on to one.
  for (size_t s = 0; s < alive.size(); ++s) {
    const int32_t target = static_cast<int32_t>(s / 4) + StepX[s % 4] + level.SizeX * StepZ[s % 4];
    const bool onward =
        std::any_of(k.Next[s].begin(), k.Next[s].end(), [&](int32_t a) { return alive[a]; });
    if (k.Falls[s] || (k.Moves[s] && !k.OnSensor(target) && !onward)) list(target);
  }
  return cells;
}

} // namespace

std::vector<KeyDeadEnd> KeyDeadEnds(const LevelStuff& level, int32_t startX, int32_t startY,
                                    int32_t startZ) {
  std::vector<KeyDeadEnd> found;
  const int32_t start[3] = {startX, startY, startZ};
  for (int32_t z = 0; z < level.SizeZ; ++z)
    for (int32_t y = 1; y < level.SizeY; ++y)
      for (int32_t x = 0; x < level.SizeX; ++x) {
        const uint16_t c = GetCell(level, x, y, z);
        if (c == 0 || c >= BlocCount || level.Blocs[c].Empty || !level.Blocs[c].BlockKey) continue;
        KeyDeadEnd e{x, y, z, DeadEnds(level, x, y, z, start)};
        if (!e.Cells.empty()) found.push_back(std::move(e));
      }
  return found;
}

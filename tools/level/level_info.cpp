// The JSON description of a level file.
#include "tools/level/level_info.h"

#include <map>

#include "tools/level/json.h"

namespace {

std::string IntList(std::initializer_list<int64_t> values) {
  // A comma goes before every value once s holds more than the opening bracket.
  std::string s = "[";
  for (int64_t v : values) {
    if (s.size() > 1) s += ',';
    s += std::to_string(v);
  }
  s += ']';
  return s;
}

} // namespace

std::string LevelInfoJson(const LevelFile& f) {
  std::string j = "{";
  j += "\"bank\":" + JsonString(f.Bank);
  j += ",\"size\":" + IntList({f.SizeX, f.SizeY, f.SizeZ});
  j += ",\"start\":" + IntList({f.StartX, f.StartY, f.StartZ, f.StartAngle});
  j += ",\"exit\":" + IntList({f.ExitX, f.ExitY, f.ExitZ});
  j += ",\"description\":" + JsonString(f.Description);
  j += ",\"author\":" + JsonString(f.Author);
  j += ",\"sky\":" + std::to_string(f.Sky);
  j += ",\"sentry_count\":" + std::to_string(f.SentryCount);
  j += ",\"random_seed\":" + std::to_string(f.RandomSeed);

  j += ",\"sentries\":[";
  for (size_t i = 0; i < f.Sentries.size(); ++i) {
    const LevelFile::Sentry& s = f.Sentries[i];
    j += i ? ",[" : "[";
    // Each sentry becomes [x, y, z, yaw] in the shortest round-tripping float form.
    j += JsonNumber(s.X) + "," + JsonNumber(s.Y) + "," + JsonNumber(s.Z) + "," + JsonNumber(s.Yaw);
    j += ']';
  }
  j += "]";
  j += ",\"fog\":" + IntList({f.FogRed, f.FogGreen, f.FogBlue});

  j += ",\"clip_spots\":[";
  bool first = true;
  for (size_t i = 0; i < f.ClipSpots.size(); ++i) {
    const ClipSpotStuff& c = f.ClipSpots[i];
    // Slots whose X is FreeSlot are skipped, but each kept entry starts with its slot index i, so
    // numbers match the file's slots.
    if (c.X == FreeSlot) continue;
    if (!first) j += ',';
    j += IntList({int64_t(i), c.X, c.Y, c.Z, c.Clip});
    first = false;
  }
  j += "]";

  j += ",\"events\":[";
  first = true;
  for (size_t i = 0; i < f.Events.size(); ++i) {
    const EventStuff& e = f.Events[i];
    if (e.X == FreeSlot) continue;
    if (!first) j += ',';
    j += IntList({int64_t(i), e.Behaviour, e.X, e.Y, e.Z, e.Pc, e.StepTick, e.MoveState});
    first = false;
  }
  j += "]";

  // Counts each Cells value. std::map yields keys in ascending order, so the output is stable, and
  // the keys are quoted because JSON object keys are strings.
  std::map<uint16_t, int64_t> objects;
  for (uint16_t c : f.Cells) ++objects[c];
  j += ",\"objects\":{";
  first = true;
  for (const auto& [index, count] : objects) {
    j += first ? "\"" : ",\"";
    j += std::to_string(index) + "\":" + std::to_string(count);
    first = false;
  }
  j += "}";

  // The sums use int64_t so that large grids cannot overflow them.
  int64_t lightSum = 0, stretchSum = 0;
  for (uint8_t v : f.Light) lightSum += v;
  for (uint8_t v : f.Stretch) stretchSum += v;
  j += ",\"light_sum\":" + std::to_string(lightSum);
  j += ",\"stretch_sum\":" + std::to_string(stretchSum);
  return j + "}";
}

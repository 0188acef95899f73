// Level files: little-endian, no signature, every field right after the previous one.
#include "content/level_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "content/bank.h"
#include "content/scripts.h"
#include "engine/g3d.h"
#include "engine/palette.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/host.h"
#include "world/hero.h"
#include "world/objects.h"
#include "world/sentries.h"

namespace {

// A 256-byte bank name plus ten 4-byte integers: 256 + 40 = 296.
constexpr int64_t HeaderBytes = 296; // bank name, sizes, start, exit
// One length byte and up to 255 characters, padded to the full 256.
constexpr int64_t ShortStringBytes = 256;
constexpr int64_t ClipSpotBytes = 16;
constexpr int64_t SentryBytes = 16;
// Six integers, a move-state byte and three padding bytes: 24 + 1 + 3 = 28.
constexpr int64_t EventBytes = 28;
// Clip spots, description, author, sky, sentry count and seed, after the grid.
constexpr int64_t MiddleBytes = ClipSpotCount * ClipSpotBytes + 2 * ShortStringBytes + 1 + 4 + 4;
constexpr int64_t EventsBytes = EventCount * EventBytes;
// Sentries sit in level slots 1 onward, so slot 0 is never written and one fewer fits in a file.
constexpr int32_t MaxSentries = SentrySlots - 1;

// Reads little-endian fields one after the other from a byte buffer.
class FieldReader {
public:
  explicit FieldReader(const std::vector<uint8_t>& bytes) : Bytes(bytes) {}

  // Each reader is built on a block read at exactly its fields' size, so reads stay within it.
  uint8_t U8() { return Bytes[Pos++]; }
  int32_t I32() {
    uint32_t v = 0;
    // Low byte first: the bytes 01 02 00 00 give 0x0201, which is 513.
    for (int i = 0; i < 4; ++i) v |= uint32_t{Bytes[Pos++]} << (8 * i);
    return static_cast<int32_t>(v);
  }
  // The float's bits are taken as they are, with no conversion of the value.
  float F32() { return std::bit_cast<float>(static_cast<uint32_t>(I32())); }
  std::string ShortString() {
    // The length byte is at most 255, so the characters stay within the field; the position always
    // moves by the full 256.
    uint8_t length = Bytes[Pos];
    std::string s(reinterpret_cast<const char*>(&Bytes[Pos + 1]), length);
    Pos += ShortStringBytes;
    return s;
  }
  void Skip(size_t n) { Pos += n; }

private:
  const std::vector<uint8_t>& Bytes;
  size_t Pos = 0;
};

// Writes fields in the order and layout FieldReader reads them, appending to Bytes.
class FieldWriter {
public:
  std::vector<uint8_t> Bytes;

  void U8(uint8_t v) { Bytes.push_back(v); }
  void I32(int32_t v) {
    for (int i = 0; i < 4; ++i)
      Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  void F32(float v) { I32(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }
  // One length byte, the characters, zeros to the end of the field.
  void ShortString(const std::string& s) {
    // Longer strings are cut to 255 characters, the most a length byte can give.
    size_t length = std::min<size_t>(s.size(), ShortStringBytes - 1);
    U8(static_cast<uint8_t>(length));
    Bytes.insert(Bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(length));
    // "abc" gives 1 length byte, 3 characters and 252 zeros: 256 in all.
    Bytes.insert(Bytes.end(), ShortStringBytes - 1 - length, 0);
  }
  void Raw(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    Bytes.insert(Bytes.end(), p, p + n);
  }
};

// A short read counts as failure as much as an error does.
bool ReadExactly(FileHandle f, int64_t offset, void* buffer, int64_t count) {
  return ReadAt(f, offset, buffer, count) == count;
}

bool ReadBlock(FileHandle f, int64_t offset, int64_t count, std::vector<uint8_t>& out) {
  out.resize(static_cast<size_t>(count));
  return ReadExactly(f, offset, out.data(), count);
}

// The grid arrays of a file of n cells, read straight into their vectors.
bool ReadGrid(FileHandle f, int64_t n, LevelFile& out) {
  try {
    out.Cells.assign(static_cast<size_t>(n), 0);
    out.Light.assign(static_cast<size_t>(n), 0);
    out.Stretch.assign(static_cast<size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Cells are read raw as little-endian, so big-endian hosts swap each value's bytes.
  if (!ReadExactly(f, HeaderBytes, out.Cells.data(), 2 * n)) return false;
  if constexpr (std::endian::native == std::endian::big)
    for (uint16_t& c : out.Cells) c = static_cast<uint16_t>((c >> 8) | (c << 8));
  return ReadExactly(f, HeaderBytes + 2 * n, out.Light.data(), n) &&
         ReadExactly(f, HeaderBytes + 3 * n, out.Stretch.data(), n);
}

bool ParseOpenLevelFile(FileHandle f, int64_t size, LevelFile& out, std::string* reason) {
  std::vector<uint8_t> block;
  if (size < HeaderBytes || !ReadBlock(f, 0, HeaderBytes, block)) return false;
  FieldReader header(block);
  out.Bank = header.ShortString();
  out.SizeX = header.I32();
  out.SizeY = header.I32();
  out.SizeZ = header.I32();
  out.StartX = header.I32();
  out.StartY = header.I32();
  out.StartZ = header.I32();
  out.StartAngle = header.I32();
  out.ExitX = header.I32();
  out.ExitY = header.I32();
  out.ExitZ = header.I32();

  if (!GridSizeAllowed(out.SizeX, out.SizeY, out.SizeZ)) {
    // A reason is given only for positive sizes above the limit; zero or negative sizes fail
    // silently.
    if (reason && out.SizeX > 0 && out.SizeY > 0 && out.SizeZ > 0)
      *reason = "Its grid of " + std::to_string(out.SizeX) + " x " + std::to_string(out.SizeY) +
                " x " + std::to_string(out.SizeZ) + " cells is larger than a level may be (" +
                std::to_string(MaxGridCells) + " cells, " + std::to_string(MaxGridSide) +
                " on a side).";
    return false;
  }
  const int64_t n = int64_t{out.SizeX} * out.SizeY * out.SizeZ;
  // The size is checked for the smallest file this grid needs before ReadGrid allocates, so a
  // header claiming a large grid in a short file fails without that allocation.
  if (size < LevelFileSize(n, 0)) return false;
  if (!ReadGrid(f, n, out)) return false;

  const int64_t middle = HeaderBytes + 4 * n;
  if (!ReadBlock(f, middle, MiddleBytes, block)) return false;
  FieldReader fields(block);
  for (ClipSpotStuff& spot : out.ClipSpots) {
    spot.X = fields.I32();
    spot.Y = fields.I32();
    spot.Z = fields.I32();
    spot.Clip = fields.I32();
  }
  out.Description = fields.ShortString();
  out.Author = fields.ShortString();
  out.Sky = fields.U8();
  out.SentryCount = fields.I32();
  out.RandomSeed = fields.I32();

  // Counts above the limit are refused; a negative count reads as no sentries but stays negative
  // in out.SentryCount.
  if (out.SentryCount > MaxSentries) return false;
  const int32_t sentries = std::max(out.SentryCount, 0);
  if (size < LevelFileSize(n, sentries)) return false;
  // The sentries, all events and the three fog bytes, read as one block.
  const int64_t tail = SentryBytes * sentries + EventsBytes + 3;
  if (!ReadBlock(f, middle + MiddleBytes, tail, block)) return false;
  FieldReader rest(block);
  out.Sentries.assign(static_cast<size_t>(sentries), {});
  for (LevelFile::Sentry& s : out.Sentries) {
    s.X = rest.F32();
    s.Y = rest.F32();
    s.Z = rest.F32();
    s.Yaw = rest.F32();
  }
  for (EventStuff& e : out.Events) {
    e.Behaviour = rest.I32();
    e.X = rest.I32();
    e.Y = rest.I32();
    e.Z = rest.I32();
    e.Pc = rest.I32();
    e.StepTick = rest.I32();
    e.MoveState = rest.U8();
    rest.Skip(3);
  }
  out.FogRed = rest.U8();
  out.FogGreen = rest.U8();
  out.FogBlue = rest.U8();
  return true;
}

} // namespace

// For 1000 cells and 2 sentries: 296 + 4000 + MiddleBytes + 32 + EventsBytes + 3 bytes.
int64_t LevelFileSize(int64_t cells, int32_t sentries) {
  return HeaderBytes + 4 * cells + MiddleBytes + SentryBytes * std::max(sentries, 0) + EventsBytes +
         3;
}

std::string LevelFileMessage(const std::string& name, const std::string& reason) {
  return "The file " + name + "is missing or invalid." + (reason.empty() ? "" : " " + reason);
}

bool ParseLevelFile(const std::string& path, LevelFile& out, std::string* reason) {
  int64_t size = 0;
  FileHandle f = OpenForRead(path, size);
  if (f == NoFile) return false;
  bool ok = ParseOpenLevelFile(f, size, out, reason);
  // Closed on success and on failure alike.
  CloseFile(f);
  return ok;
}

std::vector<uint8_t> SerializeLevelFile(const LevelFile& file) {
  const int64_t n = static_cast<int64_t>(file.Cells.size());
  // The sentry block is held to 0..MaxSentries. Missing entries are written as zero sentries, so
  // the file's length matches the count.
  const int32_t sentries = std::clamp(file.SentryCount, 0, MaxSentries);
  FieldWriter w;
  w.Bytes.reserve(static_cast<size_t>(LevelFileSize(n, sentries)));
  w.ShortString(file.Bank);
  for (int32_t v : {file.SizeX, file.SizeY, file.SizeZ, file.StartX, file.StartY, file.StartZ,
                    file.StartAngle, file.ExitX, file.ExitY, file.ExitZ})
    w.I32(v);
  // Low byte first, matching ReadGrid.
  for (uint16_t c : file.Cells) {
    w.U8(static_cast<uint8_t>(c));
    w.U8(static_cast<uint8_t>(c >> 8));
  }
  w.Raw(file.Light.data(), file.Light.size());
  w.Raw(file.Stretch.data(), file.Stretch.size());
  for (const ClipSpotStuff& spot : file.ClipSpots)
    for (int32_t v : {spot.X, spot.Y, spot.Z, spot.Clip}) w.I32(v);
  w.ShortString(file.Description);
  w.ShortString(file.Author);
  w.U8(file.Sky);
  w.I32(file.SentryCount);
  w.I32(file.RandomSeed);
  for (int32_t i = 0; i < sentries; ++i) {
    LevelFile::Sentry s =
        i < static_cast<int32_t>(file.Sentries.size()) ? file.Sentries[i] : LevelFile::Sentry{};
    for (float v : {s.X, s.Y, s.Z, s.Yaw}) w.F32(v);
  }
  for (const EventStuff& e : file.Events) {
    for (int32_t v : {e.Behaviour, e.X, e.Y, e.Z, e.Pc, e.StepTick}) w.I32(v);
    w.U8(e.MoveState);
    for (int i = 0; i < 3; ++i) w.U8(0);
  }
  w.U8(file.FogRed);
  w.U8(file.FogGreen);
  w.U8(file.FogBlue);
  return std::move(w.Bytes);
}

LevelFile LevelFileOf(const LevelStuff& level) {
  LevelFile f;
  // The bank written is always EditorBankName, whatever bank the level was played with.
  f.Bank = EditorBankName;
  f.SizeX = level.SizeX;
  f.SizeY = level.SizeY;
  f.SizeZ = level.SizeZ;
  f.StartX = level.StartX;
  f.StartY = level.StartY;
  f.StartZ = level.StartZ;
  f.StartAngle = level.StartAngle;
  f.ExitX = level.ExitX;
  f.ExitY = level.ExitY;
  f.ExitZ = level.ExitZ;
  f.Cells = level.Cells;
  f.Light = level.Light;
  f.Stretch = level.Stretch;
  std::copy(std::begin(level.ClipSpots), std::end(level.ClipSpots), f.ClipSpots.begin());
  f.Description = level.Description;
  f.Author = level.Author;
  f.Sky = level.Sky;
  f.SentryCount = std::min(level.SentryCount, MaxSentries);
  f.RandomSeed = level.RandomSeed;
  // Level sentries are read from index 1 to the count, the file's entries 0 onward.
  for (int32_t i = 1; i <= f.SentryCount; ++i) {
    const SentryStuff& s = level.Sentries[i];
    f.Sentries.push_back({s.X, s.Y, s.Z, s.Yaw});
  }
  std::copy(std::begin(level.Events), std::end(level.Events), f.Events.begin());
  f.FogRed = level.FogRed;
  f.FogGreen = level.FogGreen;
  f.FogBlue = level.FogBlue;
  return f;
}

// Takes the file by rvalue: its vectors and strings are moved into the level and leave the file
// without them.
void ApplyLevelFile(LevelFile&& file, LevelStuff& level) {
  level.SizeX = file.SizeX;
  level.SizeY = file.SizeY;
  level.SizeZ = file.SizeZ;
  level.StartX = file.StartX;
  level.StartY = file.StartY;
  level.StartZ = file.StartZ;
  level.StartAngle = file.StartAngle;
  level.ExitX = file.ExitX;
  level.ExitY = file.ExitY;
  level.ExitZ = file.ExitZ;
  level.Cells = std::move(file.Cells);
  level.Light = std::move(file.Light);
  level.Stretch = std::move(file.Stretch);
  std::copy(file.ClipSpots.begin(), file.ClipSpots.end(), level.ClipSpots);
  level.Description = std::move(file.Description);
  level.Author = std::move(file.Author);
  level.Sky = file.Sky;
  level.SentryCount = file.SentryCount;
  level.RandomSeed = file.RandomSeed;
  // Entry i goes to level slot i + 1; slots past the file's sentries keep what they held.
  for (size_t i = 0; i < file.Sentries.size(); ++i) {
    SentryStuff& s = level.Sentries[i + 1];
    s.X = file.Sentries[i].X;
    s.Y = file.Sentries[i].Y;
    s.Z = file.Sentries[i].Z;
    s.Yaw = file.Sentries[i].Yaw;
  }
  std::copy(file.Events.begin(), file.Events.end(), level.Events);
  level.FogRed = file.FogRed;
  level.FogGreen = file.FogGreen;
  level.FogBlue = file.FogBlue;
}

namespace {
// Packed RGB values never reach -1, so the first ApplyFogColour always sets the fog.
int32_t LastFogColour = -1; // the palette index given last; none at first
}

void ForgetFogColour() {
  LastFogColour = -1;
}

void ApplyFogColour(uint8_t r, uint8_t green, uint8_t b, G3DStuff& g) {
  const uint8_t* palette = g.MainPalette.data();
  const uint8_t index = NearestColour(palette, r, green, b, 0, 255);
  // The palette holds three 256-entry planes, red, green and blue, and the entry is packed as RGB:
  // 10, 20, 30 gives 0x0A141E.
  const int32_t colour = palette[index] << 16 | palette[256 + index] << 8 | palette[512 + index];
  // The fog is only set again when the chosen palette colour changes.
  if (colour == LastFogColour) return;
  LastFogColour = colour;
  G3DSetFogColour(g, palette[index], palette[256 + index], palette[512 + index]);
}

namespace {

// Reads the level file when it can be played; otherwise false with the message saying why.
bool ReadPlayableLevel(const std::string& path, const std::string& shownName, LevelFile& file,
                       std::string& refusal) {
  // Messages name shownName when one is given, or the path otherwise.
  const std::string& name = shownName.empty() ? path : shownName;
  std::string reason;
  if (!ParseLevelFile(path, file, &reason)) {
    refusal = LevelFileMessage(name, reason);
    return false;
  }
  // A level whose bank is nowhere is as unplayable as a damaged one: refusing it keeps the
  // game going where loading the missing bank would end it.
  if (!BankAvailable(file.Bank)) {
    refusal = LevelFileMessage(name, "Its bank " + file.Bank + " cannot be found.");
    return false;
  }
  return true;
}

} // namespace

// Empty when the level can be played; otherwise the message ReadLevel would show.
std::string LevelRefusal(const std::string& path, const std::string& shownName) {
  LevelFile file;
  std::string refusal;
  ReadPlayableLevel(path, shownName, file, refusal);
  return refusal;
}

bool ReadLevel(const std::string& path, const std::string& detail, G3DStuff& g,
               const std::string& shownName) {
  LevelFile file;
  std::string refusal;
  if (!ReadPlayableLevel(path, shownName, file, refusal)) {
    GetHost().ShowMessage(refusal);
    return false;
  }
  // Copied before the file is moved into Level.
  const std::string bank = file.Bank;
  ApplyLevelFile(std::move(file), Level);
  ApplyFogColour(Level.FogRed, Level.FogGreen, Level.FogBlue, g);
  // A level without a script file has no behaviours: its events must not run whatever
  // the level played before happened to define.
  ReadScripts(MatchFileNoCase(ScriptFileName(path)), Level);
  ResetHero();

  // Hole, mover, cell animation and timer state left by the previous level is cleared.
  Level.HoleLast = -1;
  Level.MoverLast = -1;
  for (CellAnimStuff& anim : Level.Anims) anim.Active = false;
  Level.TimerOn = false;
  Level.TimerLeft = 0;
  Level.TimerSecond = 0;

  InitSentries();
  // A copy of the palette is taken before the bank load, so it can be compared with the palette
  // after it.
  const auto palette = g.MainPalette;
  LoadBank(bank, detail, g);
  // A bank with another texture list brings another palette: the fog's shade table made for
  // the old one would show every colour wrong.
  if (g.MainPalette != palette) {
    ForgetFogColour();
    ApplyFogColour(Level.FogRed, Level.FogGreen, Level.FogBlue, g);
  }
  // Objects restart and gold bars are recounted only after the bank has filled the blocs.
  RestartObjects(GetTick());
  RecountLingots(Level);
  return true;
}

bool WriteLevel(const std::string& path, const LevelStuff& level) {
  std::vector<uint8_t> bytes = SerializeLevelFile(LevelFileOf(level));
  // Writes the whole file in one call through WriteFileAtomic.
  return WriteFileAtomic(path, bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::string ScriptFileName(const std::string& levelName) {
  // Only characters of the file's own name are dropped: "sub/ab" gives "sub/scp", never
  // "subscp" beside the folder.
  const size_t folder = levelName.find_last_of("/\\");
  const size_t nameStart = folder == std::string::npos ? 0 : folder + 1;
  // The last three characters are replaced only when they belong to the file's name: "level.lvl"
  // gives "level.scp", and "sub/ab" keeps "sub/" and becomes "sub/scp".
  const size_t keep = levelName.size() >= nameStart + 3 ? levelName.size() - 3 : nameStart;
  return levelName.substr(0, keep) + "scp";
}

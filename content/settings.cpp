// Settings, saved game, level list and credits.
#include "content/settings.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "content/profile.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/host.h"
#include "media/key_map.h"

// Filled by ListLevels. Each name carries the "LEVEL\" prefix, and a level's number is its index
// in Names.
LevelListStuff LevelList;
// Cleared and rebuilt by each ReadCredits call, with one entry per shown line of game.dat in file
// order.
std::vector<CreditLine> Credits;

namespace {

// Section of every settings key except NickName, which sits under Network, and the player's keys,
// which sit under Keys. The saved game uses its own Save section in the same file.
const char* const General = "General";

// Compares the UpperCase of the value with "TRUE". Any text that UpperCase does not turn into
// exactly "TRUE" reads as false.
bool Flag(const std::string& value) {
  return UpperCase(value) == "TRUE";
}
// The capitalised form written back to the file, which Flag reads again as true or false.
const char* FlagText(bool on) {
  return on ? "True" : "False";
}

// A file the game may both read and replace: it exists, is not read-only, and its folder
// takes the temporary file of an atomic write.
bool WritableFile(const std::string& path) {
  struct stat st {};
  // A missing path, or one that is a folder or device, fails here. A content folder without
  // vorlin.ini therefore falls through to the config folder.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Both must allow writing: the mode bits (no write bit for anyone means read-only) and the
  // process's own write permission.
  if ((st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) return false;
  std::string dir = std::filesystem::path(path).parent_path().string();
  // A bare file name has an empty parent, which stands for the current folder.
  return access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only when it is an absolute path; an empty or relative value falls back
  // to HOME.
  if (xdg && *xdg == '/') return std::string(xdg) + "/vorlin";
  const char* home = std::getenv("HOME");
  // With HOME unset or empty the folder becomes ./.config/vorlin, relative to the working folder.
  return std::string(home && *home ? home : ".") + "/.config/vorlin";
}

bool LoadProfile(const std::string& path, ProfileFile& profile) {
  return profile.Load(path);
}

bool SaveProfile(const std::string& path, const ProfileFile& profile) {
  std::error_code ec;
  // Makes the folder for a first save into the config folder. Its error is left in ec and not
  // checked, so the result is Save's alone.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return profile.Save(path);
}

} // namespace

std::string SettingsPath() {
  std::string local = ContentPath("vorlin.ini");
  // The content folder's copy wins only when the file already exists there and can be written.
  // Otherwise the config path is returned even when nothing exists there yet.
  if (!local.empty() && WritableFile(local)) return local;
  return ConfigFolder() + "/vorlin.ini";
}

Settings ReadSettingsFile(const std::string& path) {
  ProfileFile p;
  // Tells a loaded file from a missing one; the Widescreen default below depends on it.
  const bool existing = LoadProfile(path, p);
  Settings s;
  // Reads an integer key and keeps it only inside low..high. For example, Width 0 or 20000 gives
  // 320, and Left -70000 gives 100.
  auto within = [&](const char* key, int32_t fallback, int32_t low, int32_t high) {
    const int32_t v = p.GetInt(General, key, fallback);
    return v >= low && v <= high ? v : fallback;
  };
  s.Top = within("Top", 100, -MaxWindowOffset, MaxWindowOffset);
  s.Left = within("Left", 100, -MaxWindowOffset, MaxWindowOffset);
  // Placed needs both keys present, whatever their values: a Left out of range still counts as
  // placed, with the default 100.
  s.Placed = p.Has(General, "Left") && p.Has(General, "Top");
  s.Width = within("Width", 320, 1, MaxClientSide);
  s.Height = within("Height", 240, 1, MaxClientSide);
  // Not range-checked here; ResolutionSize maps an unknown index to 320 x 240.
  s.Resolution = p.GetInt(General, "Resolution", 2);
  // A file that loaded but lacks the key gives False (the 4:3 view). No file at all gives True.
  s.Widescreen = Flag(p.Get(General, "Widescreen", existing ? "False" : "True"));
  s.Fullscreen = Flag(p.Get(General, "Fullscreen", "false"));
  // Narrowed to 8 bits without a range check, so 256 reads as 0.
  s.MouseMode = static_cast<uint8_t>(p.GetInt(General, "MouseMode", 0));
  s.Music = Flag(p.Get(General, "Music", "true"));
  s.Texture = Flag(p.Get(General, "Texture", "true"));
  s.NickName = p.Get("Network", "NickName");
  s.WindowWidth = within("WindowWidth", 0, 0, MaxClientSide);
  s.WindowHeight = within("WindowHeight", 0, 0, MaxClientSide);
  // The size counts only as a pair: WindowWidth 800 with WindowHeight 0 becomes 0 x 0, the "not
  // yet chosen" state.
  if (s.WindowWidth == 0 || s.WindowHeight == 0) s.WindowWidth = s.WindowHeight = 0;
  s.Maximized = Flag(p.Get(General, "Maximized", "false"));
  s.SharpPixels = Flag(p.Get(General, "SharpPixels", "false"));
  s.DisplayModeChange = Flag(p.Get(General, "DisplayModeChange", "false"));
  s.VSync = Flag(p.Get(General, "VSync", "true"));
  const int32_t cap = p.GetInt(General, "FrameCap", DefaultFrameCap);
  // 0 (no cap) is kept. Any other value must lie in 15..1000, so 10 or 2000 gives 120.
  s.FrameCap =
      cap == 0 || (cap >= LowestFrameCap && cap <= HighestFrameCap) ? cap : DefaultFrameCap;
  s.SoundFont = p.Get(General, "SoundFont", "");
  // Only actions present in the file are kept, in KeyActionNames order. Their values stay raw
  // text.
  for (const char* action : KeyActionNames)
    if (p.Has("Keys", action)) s.Keys.emplace_back(action, p.Get("Keys", action));
  return s;
}

bool WriteSettingsFile(const std::string& path, const Settings& s) {
  ProfileFile p;
  // Read first so that keys this function does not set, such as the Save section, survive the
  // rewrite. A missing file starts empty.
  LoadProfile(path, p);
  p.Set(General, "Top", std::to_string(s.Top));
  p.Set(General, "Left", std::to_string(s.Left));
  p.Set(General, "Width", std::to_string(s.Width));
  p.Set(General, "Height", std::to_string(s.Height));
  p.Set(General, "Resolution", std::to_string(s.Resolution));
  p.Set(General, "Widescreen", FlagText(s.Widescreen));
  p.Set(General, "Fullscreen", FlagText(s.Fullscreen));
  p.Set(General, "MouseMode", std::to_string(s.MouseMode));
  p.Set(General, "Music", FlagText(s.Music));
  p.Set(General, "Texture", FlagText(s.Texture));
  p.Set("Network", "NickName", s.NickName);
  p.Set(General, "WindowWidth", std::to_string(s.WindowWidth));
  p.Set(General, "WindowHeight", std::to_string(s.WindowHeight));
  p.Set(General, "Maximized", FlagText(s.Maximized));
  p.Set(General, "SharpPixels", FlagText(s.SharpPixels));
  p.Set(General, "DisplayModeChange", FlagText(s.DisplayModeChange));
  p.Set(General, "VSync", FlagText(s.VSync));
  p.Set(General, "FrameCap", std::to_string(s.FrameCap));
  p.Set(General, "SoundFont", s.SoundFont);
  // Actions absent from s.Keys keep whatever the file already held.
  for (const auto& [action, keys] : s.Keys) p.Set("Keys", action, keys);
  return SaveProfile(path, p);
}

namespace {
const int32_t Resolutions[9][2] = {{160, 120}, {320, 200},  {320, 240},   {512, 384},  {640, 480},
                                   {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
}

void ResolutionSize(int32_t index, int32_t& width, int32_t& height) {
  // Remapped before the range check, so WindowResolution yields 640 x 480 instead of the 320 x 240
  // fallback.
  if (index == WindowResolution) index = 4;
  if (index < 0 || index > 8) index = 2;
  width = Resolutions[index][0];
  height = Resolutions[index][1];
}

int32_t ResolutionForHeight(int32_t height) {
  // Linear search over nine distinct heights. For example, 768 gives 6 and 200 gives 1, while 720
  // falls back to 2.
  for (int32_t i = 0; i < 9; ++i)
    if (Resolutions[i][1] == height) return i;
  return 2;
}

std::string Scramble(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ ((i + 1) % 256));
  return out;
}

void LoadGame(const std::string& path, int32_t levelCount, int32_t& level, int32_t& lives) {
  ProfileFile p;
  // The file's other keys matter only for SaveGame's rewrite; here only Save/Index is read.
  LoadProfile(path, p);
  int32_t number = 0;
  // When the unscrambled value does not parse as a number, a new game starts at level 0 with 3
  // lives.
  if (!ParseNumber(Scramble(p.Get("Save", "Index")), number)) {
    level = 0;
    lives = 3;
    return;
  }
  // Lives sit above the fifth decimal digit and the level below it, so 300004 loads as 3 lives at
  // level 4. A negative number clamps to 0 lives.
  lives = std::clamp(number / 100000, 0, 99);
  // A save pointing past the last level loads the last one. A negative remainder and a levelCount
  // of 0 both give level 0.
  level = std::clamp(number % 100000, 0, std::max(levelCount - 1, 0));
}

bool SaveGame(const std::string& path, int32_t level, int32_t lives) {
  ProfileFile p;
  // Read first so the settings keys sharing the file are kept.
  LoadProfile(path, p);
  // Lives beyond what the slot can hold would overflow the number; they load as 99 anyway.
  int64_t number = int64_t{level} + int64_t{std::clamp(lives, -21000, 21000)} * 100000;
  // Level 4 with 3 lives is stored as the scrambled text of 300004. At 21000 lives the value
  // 2100000000 plus any level below MaxLevels still fits the int32 that LoadGame parses into.
  p.Set("Save", "Index", Scramble(std::to_string(number)));
  return SaveProfile(path, p);
}

bool FindLevels(std::vector<std::string>& names) {
  names.clear();
  std::string folder = ContentPath("LEVEL");
  // An empty ContentPath result is handled like a folder that cannot be opened.
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    // Names shorter than four characters are skipped before substr is taken. The rest must end in
    // ".lev" as compared by SameText.
    if (name.size() < 4 || !SameText(name.substr(name.size() - 4), ".lev")) continue;
    // Entries beyond MaxLevels are dropped in readdir order, before sorting, so which names are
    // kept depends on the directory's listing order.
    if (names.size() < MaxLevels) names.push_back(name);
  }
  closedir(dir);
  // Byte order: "B.lev" < "C.lev" < "b.lev".
  std::sort(names.begin(), names.end());
  // The prefix is added after sorting, so the order is that of the bare names.
  for (std::string& name : names) name = "LEVEL\\" + name;
  return true;
}

void ListLevels() {
  LevelList.Names.clear();
  std::vector<std::string> names;
  // An unreadable folder and an empty one report different messages.
  if (!FindLevels(names)) GetHost().Fatal("GAME: Problem reading level files (LEVEL\\ folder).");
  if (names.empty()) GetHost().Fatal("GAME: No level files (LEVEL\\ folder).");
  LevelList.Names = std::move(names);
}

void ReadCredits() {
  Credits.clear();
  std::string text;
  // A missing or unreadable game.dat goes to the host's Fatal.
  if (!ReadTextFile(ContentPath("game.dat"), text))
    GetHost().Fatal("GAME: The file game.dat does not exist. Please re-install the application");
  std::vector<std::string> lines;
  // A line ends at CR LF, CR or LF.
  size_t pos = 0;
  // At most MaxCreditLines lines are read. The last of them is dropped below, so at most 1000 are
  // shown.
  while (pos < text.size() && lines.size() < MaxCreditLines) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
    // CR followed by LF is consumed as one line end, so CR LF files give no extra empty lines. A
    // final line end just ends the loop without adding an empty line.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  // The last line of the file is never shown.
  if (!lines.empty()) lines.pop_back();
  for (const std::string& line : lines) {
    // Each line is unscrambled on its own, with the XOR key restarting at 1 on its first
    // character.
    std::string plain = Scramble(line);
    // An empty line becomes a Blank entry. Otherwise the first character is always dropped, and it
    // marks the line Large only when it is '&'. For example, "&Cast" gives Large "Cast", and
    // "-Cast" gives plain "Cast".
    if (plain.empty())
      Credits.push_back({true, false, ""});
    else
      Credits.push_back({false, plain[0] == '&', plain.substr(1)});
  }
}

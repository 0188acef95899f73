// The player's keys and their names.
#include "media/key_map.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "media/keys.h"

KeyMap PlayerKeys = DefaultKeyMap();

namespace {

struct NamedKey {
  int Key;
  const char* Name;
};
// Names for keys outside the letter, digit, keypad-digit and F-key ranges that KeyName builds
// itself; KeyOfName reaches this table only through KeyName.
constexpr NamedKey Names[] = {
    {VK_SPACE, "Space"},       {VK_RETURN, "Enter"},     {VK_ESCAPE, "Esc"},
    {VK_TAB, "Tab"},           {VK_BACK, "Backspace"},   {VK_SHIFT, "Shift"},
    {VK_CONTROL, "Ctrl"},      {VK_MENU, "Alt"},         {VK_UP, "Up"},
    {VK_DOWN, "Down"},         {VK_LEFT, "Left"},        {VK_RIGHT, "Right"},
    {VK_INSERT, "Insert"},     {VK_DELETE, "Delete"},    {VK_HOME, "Home"},
    {VK_END, "End"},           {VK_PRIOR, "PageUp"},     {VK_NEXT, "PageDown"},
    {VK_PAUSE, "Pause"},       {VK_CAPITAL, "CapsLock"}, {VK_NUMLOCK, "NumLock"},
    {VK_SCROLL, "ScrollLock"}, {VK_MULTIPLY, "Keypad*"}, {VK_ADD, "Keypad+"},
    {VK_SUBTRACT, "Keypad-"},  {VK_DECIMAL, "Keypad."},  {VK_DIVIDE, "Keypad/"},
    {VK_OEM_1, ";"},           {VK_OEM_PLUS, "="},       {VK_OEM_COMMA, "Comma"},
    {VK_OEM_MINUS, "-"},       {VK_OEM_PERIOD, "."},     {VK_OEM_2, "/"},
    {VK_OEM_3, "`"},           {VK_OEM_4, "["},          {VK_OEM_5, "\\"},
    {VK_OEM_6, "]"},           {VK_OEM_7, "'"},          {VK_OEM_102, "<"},
};

// Same length and equal letters ignoring ASCII case: "space" matches "Space", but "Spac" does not.
bool SameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Unused slots stay 0, which every function here treats as no key.
ActionKeys Keys(uint8_t a, uint8_t b = 0, uint8_t c = 0) {
  return ActionKeys{a, b, c};
}

} // namespace

KeyMap DefaultKeyMap() {
  KeyMap m;
  m.Keys[ActUp] = Keys(VK_UP);
  m.Keys[ActDown] = Keys(VK_DOWN);
  m.Keys[ActLeft] = Keys(VK_LEFT);
  m.Keys[ActRight] = Keys(VK_RIGHT);
  m.Keys[ActButton1] = Keys(VK_SPACE);
  m.Keys[ActButton2] = Keys(VK_CONTROL);
  m.Keys[ActButton3] = Keys(VK_SHIFT);
  m.Keys[ActButton4] = Keys(VK_ESCAPE);
  m.Keys[ActLookUp] = Keys(VK_PRIOR);
  m.Keys[ActLookDown] = Keys(VK_NEXT);
  m.Keys[ActLookBack] = Keys(VK_NUMPAD0, VK_INSERT, VK_DELETE);
  m.Keys[ActCameraIn] = Keys(VK_ADD);
  m.Keys[ActCameraOut] = Keys(VK_SUBTRACT);
  return m;
}

// Ranges are tried before the table: VK_NUMPAD0 + 3 gives "Keypad3" and VK_F1 + 9 gives "F10"; a
// code in none of them gives an empty name.
std::string KeyName(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    std::string name = "Keypad0";
    name.back() = static_cast<char>('0' + key - VK_NUMPAD0);
    return name;
  }
  if (key >= VK_F1 && key <= VK_F12) {
    std::string name = "F";
    name += std::to_string(key - VK_F1 + 1);
    return name;
  }
  for (const NamedKey& n : Names)
    if (n.Key == key) return n.Name;
  return "";
}

// Inverts KeyName by trying each code from 1 to 255, so the lowest code with a matching name wins;
// an empty or unknown name gives 0.
int KeyOfName(const std::string& name) {
  if (name.empty()) return 0;
  for (int key = 1; key < 256; ++key) {
    const std::string known = KeyName(key);
    if (!known.empty() && SameName(name, known.c_str())) return key;
  }
  return 0;
}

bool BindableKey(int key) {
  // F1 to F12 have names but are never bindable; 0, codes above 255 and codes without a name are
  // refused too.
  if (key <= 0 || key > 255 || (key >= VK_F1 && key <= VK_F12)) return false;
  return !KeyName(key).empty();
}

std::string KeyListText(const ActionKeys& keys) {
  std::string text;
  for (uint8_t key : keys)
    if (key) {
      if (!text.empty()) text += ',';
      text += KeyName(key);
    }
  return text;
}

bool ParseKeyList(const std::string& text, ActionKeys& keys) {
  ActionKeys parsed{};
  int count = 0;
  size_t start = 0;
  // The loop runs once more after the last comma, so empty text, a trailing comma or ",," yields
  // an empty name, which becomes key 0 and is refused.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    // On a blank entry the first erase empties the name and the second then erases from 0, leaving
    // it empty.
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    // "Comma" names the comma key, so a comma always separates.
    const int key = KeyOfName(name);
    // Once count reaches MaxKeysPerAction, any further entry fails, even a repeat; repeats below
    // that are dropped, so "Up, space,UP" gives Up, Space.
    if (!BindableKey(key) || count == MaxKeysPerAction) return false;
    if (std::find(parsed.begin(), parsed.begin() + count, key) == parsed.begin() + count)
      parsed[count++] = static_cast<uint8_t>(key);
    start = end + 1;
  }
  if (count == 0) return false;
  // keys is written only on success, so a failed parse leaves it as it was.
  keys = parsed;
  return true;
}

// The bound key leaves every other action, and an action it leaves empty takes the bound action's
// former keys: with Up on ActUp and Down on ActDown, binding VK_DOWN to ActUp gives ActUp VK_DOWN
// and ActDown VK_UP.
bool BindKey(KeyMap& map, KeyAction action, int key) {
  if (!BindableKey(key) || action < 0 || action >= KeyActionCount) return false;
  const ActionKeys before = map.Keys[action];
  map.Keys[action] = Keys(static_cast<uint8_t>(key));
  for (int other = 0; other < KeyActionCount; ++other) {
    if (other == action) continue;
    ActionKeys& keys = map.Keys[other];
    ActionKeys kept{};
    int n = 0;
    for (uint8_t k : keys)
      if (k && k != key) kept[n++] = k;
    // Only an action emptied by this bind is refilled; one that was already empty stays empty.
    if (n == 0 && std::any_of(keys.begin(), keys.end(), [&](uint8_t k) { return k == key; })) {
      for (uint8_t k : before)
        if (k && k != key && n < MaxKeysPerAction) kept[n++] = k;
    }
    keys = kept;
  }
  return true;
}

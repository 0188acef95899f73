// The editor's commands: every key, menu item and image button of the editor is one record
// of one table, and every edit runs through RunCommand as one undo step of its name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How a command's key goes with Ctrl.
enum class CtrlRule : uint8_t { Any, Without, With };

struct EditorCommand {
  const char* Item;     // the form's name of its menu item or image button ("CubefromAtoB1")
  const char* Name;     // what Undo and Redo call it ("Put object")
  const char* Caption;  // the menu item's caption; "" when it has no menu item
  const char* Shortcut; // the menu item's shortcut ("F5", "Shift+F5"); "" none
  int Keys[2];          // the editing keys polled each frame (0: none)
  CtrlRule Ctrl;
  const char* Button; // the image button that runs it; "" none
  bool Edits;         // changes the level: one undo step
  bool NeedsBox;      // works on the box from point A to point B
  void (*Run)();      // nullptr: the form runs it (files, dialogs, the window)
};

// The table, in the order the keys are polled.
const std::vector<EditorCommand>& EditorCommands();
// The command of a menu item or button name; nullptr when none has it.
const EditorCommand* FindCommand(const std::string& item);

// Runs a command: an edit becomes one undo step named after it (held: run by a held key,
// which adds to the step of the press, with any other editing key held with it); a box command
// without both points does nothing and says why on the status line. run, when given, is what the
// command does this time (a choice from a list). False when the command did not run.
bool RunCommand(const EditorCommand& c, const std::function<void()>& run = {}, bool held = false);
// Whether the step in progress is the one held editing keys add to (held: true above).
bool HeldKeysStepOpen();
// The same by item name; false also when no command has the name.
bool RunCommand(const std::string& item);

// Why a box command cannot run now; "" when it can.
std::string WhyNot(const EditorCommand& c);

// The keys that run a command, as a user types them: its polled keys ("Ctrl+Left",
// "Delete, Backspace") and its menu shortcut ("F5"); "" when it has none.
std::string CommandKeys(const EditorCommand& c);

// The editor's keys and mouse for the Editing keys window, made from the table so the two
// can never disagree: every command once, in groups.
struct KeyHelpRow {
  std::string Keys; // "" for a command reached through its menu or box only
  std::string What;
};
struct KeyHelpGroup {
  std::string Title;
  std::vector<KeyHelpRow> Rows;
};
std::vector<KeyHelpGroup> EditingKeys();

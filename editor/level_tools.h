// Tools over the whole level and its clipboard: paint strokes, fill, replace, resize, the
// clipboard turned and mirrored, and sentries placed, moved and removed. Each runs as one
// command of the editor's table (editor/commands.h), one undo step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CellPoint;

// --- Paint strokes: a drag that paints ---
// Every cell a stroke paints, from its begin to its end, is one undo step named after the
// command "PaintStroke" ("Paint") or, erasing, "EraseStroke" ("Erase"). Another edit made
// during a stroke ends its step; the cells painted after it make a step of their own.

// Begins a stroke of CurrentObject, or of empty cells when erase (as Delete empties one).
void BeginPaintStroke(bool erase = false);
// Paints one cell; cells off the grid are skipped. The view shows it at once. False when no
// stroke is open or the cell is not on the grid.
bool PaintStrokeCell(int32_t x, int32_t y, int32_t z);
// Ends the stroke and its step.
void EndPaintStroke();
bool PaintStrokeOpen();

// --- Fill and replace ---

// The cells connected to the position cell across faces on its horizontal plane that hold
// its object take CurrentObject. Returns how many changed.
int32_t FillConnected();
// Every cell holding object from takes CurrentObject: inside the box from A to B (inBox),
// or in the whole level. Returns how many changed.
int32_t ReplaceObject(uint16_t from, bool inBox);
// The commands: the object replaced is the one in the position cell.
void ReplaceInBox();
void ReplaceEverywhere();

// --- Resize ---

// A new size and where the old cell (0, 0, 0) lands in the new grid.
struct LevelResize {
  int32_t Size[3] = {};
  int32_t Offset[3] = {};
};
// Reads "width height depth" with an optional "offsetX offsetY offsetZ"; nothing when the
// text is not three or six whole numbers.
std::optional<LevelResize> ParseLevelResize(const std::string& text);
// What a resize would drop or leave off the grid, one line each: filled cells cut off, and
// the start, exit, clip triggers, events and sentries that fall outside.
std::vector<std::string> ResizeLosses(const LevelResize& r);
// Makes the grid the new size: cells, light and stretch move by the offset, new cells are
// empty; start, exit, triggers, events, sentries, points A and B and the cursor move with
// them; triggers, events and sentries that fall outside are dropped (the start and the exit
// stay where they fall, for the checks to report). False when the size is refused or the
// memory cannot be had; the level is then unchanged.
bool ResizeLevel(const LevelResize& r);
// The command: asks for the size and offset, lists the losses and asks before dropping them.
// False when it was cancelled or refused.
bool AskResizeLevel();

// --- The clipboard turned before a paste ---

// A quarter turn to the right seen from above (x toward -z), with the clipboard's events and
// clip triggers.
void RotateClipboard();
// Mirrored across an axis: 0 (x), 1 (y) or 2 (z).
void MirrorClipboard(int axis);

// --- Sentries ---

// The sentry whose cell is the target cell (the last of them); 0 when none.
int32_t SentryAtCursor();
// A sentry at the target cell, facing as the cursor looks. False when there are 255 already.
bool AddSentry();
// Removes the sentry at the target cell; the later ones move down a number. False when none.
bool RemoveSentry();
// The first use picks up the sentry at the target cell, the next puts it at the target
// cell (one step). False when neither happened.
bool MoveSentry();
// Sentry i (1..count) onto the centre of cell c, keeping its heading.
void PutSentryAt(int32_t i, const int32_t c[3]);
// The sentry picked up by MoveSentry, 0 when none.
extern int32_t HeldSentry;
// The level checks' lines about sentries off the grid or inside a solid cell.
void CheckSentries(std::vector<std::string>& problems);

// --- Shared with the single-cell tools and the prompts ---

// Empties a cell as Delete does: object 0, light 128, its clip trigger and event freed.
void EmptyCell(const int32_t k[3]);
// An input box with the frames' keys waiting; nothing when it was cancelled.
std::optional<std::string> AskText(const std::string& title, const std::string& text,
                                   const std::string& defaultText);
// Copy takes the clip triggers and events inside the box (low to high, on the grid) into the
// clipboard, at their places in it; cut frees those in the box from A to B; paste puts the
// clipboard's at the target t, over any at the same cells.
void CopyMarkersToClipboard(const CellPoint& low, const CellPoint& high);
void FreeMarkersInBox();
void PasteMarkersFromClipboard(const int32_t t[3]);

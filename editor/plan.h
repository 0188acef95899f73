// The plan view's content without a window: a top-down slice of the level at the cursor's
// height, one colour a cell by its object's kind, the marks on it, and what a click or a
// drag on it does. The Qt widget (editor/ui/plan_view.cpp) draws it and feeds it the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BlocStuff;

// The kinds of object the plan tells apart, in the legend's order.
enum class PlanKind : uint8_t {
  Empty,
  Solid,
  Diggable,
  Passable,
  Ladder,
  Pushable,
  Deadly,
  Door,
  Lever,
  Ingot,
  BlockKey,
  Sensor,
  Spring,
  ExtraLife,
  Timer,
  LightSwitch,
  Undefined,
  Count
};

struct PlanLegendEntry {
  PlanKind Kind;
  const char* Name;
  uint32_t Colour; // 0xRRGGBB
};
// Every kind with its name and colour, in order.
const std::vector<PlanLegendEntry>& PlanLegend();
uint32_t PlanColour(PlanKind kind);
// The kind of the object a cell holds: 0 and objects the bank leaves undefined are Empty and
// Undefined; the rest by what the object does, the most telling first.
PlanKind PlanKindOf(uint16_t object);
PlanKind PlanKindOfBloc(const BlocStuff& b);

// The slice shown: the target cell's height.
int32_t PlanSlice();
// Moves the cursor (and so the slice) up or down by cells, kept on the grid.
void StepPlanSlice(int32_t cells);

// The colours of the slice at height y, SizeX by SizeZ, row r holding z = SizeZ - 1 - r (+z
// up the plan) and x growing to the right.
std::vector<uint32_t> PlanPixels(int32_t y);

enum class PlanMarkKind : uint8_t { Cursor, Start, Exit, Trigger, Event, Sentry, PointA, PointB };
struct PlanMark {
  PlanMarkKind Kind;
  int32_t X, Z;
  int32_t Number = 0; // a sentry's number
};
// The marks on the slice at height y: the cursor, start, exit, A and B, triggers, events
// and sentries whose cell is on the slice and on the grid.
std::vector<PlanMark> PlanMarks(int32_t y);

// The mouse on the plan, in cells of the slice. A press moves the cursor to the cell; a drag
// from it paints CurrentObject onto every cell it passes, one undo step. erase (Ctrl held)
// empties the cells instead, from the first cell pressed on. A drag that begins on a sentry
// moves the sentry to where it ends, one step.
void PlanPress(int32_t x, int32_t z, bool erase);
void PlanDrag(int32_t x, int32_t z);
void PlanRelease();

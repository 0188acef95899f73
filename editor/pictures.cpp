// The pictures of the editor's twenty image buttons: light drawings on black, 24 x 24.
#include "editor/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int Side = ButtonPictureSide;

// Every shape ends in Dot calls on the one picture held here; Dot keeps the brighter of the old
// and new value, so strokes that cross never dim each other.
struct Canvas {
  ButtonPictureStuff& P;
  void Dot(int x, int y, uint8_t v = 255) {
    // Points off the 24 by 24 picture are dropped, so a shape may run past the edge without harm
    // to the array.
    if (x >= 0 && x < Side && y >= 0 && y < Side)
      P.Pixels[y * Side + x] = std::max(P.Pixels[y * Side + x], v);
  }
  void Line(float x0, float y0, float x1, float y1, uint8_t v = 255) {
    // Two samples a pixel along the longer extent leave no gaps: from (4, 12) to (20, 12) the
    // extent is 16, so 32 steps and 33 samples, rounded to pixels 4 to 20. A line of zero length
    // still takes 1 step and marks its point.
    const int steps =
        std::max(1, int(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2)));
    for (int i = 0; i <= steps; ++i) {
      const float t = float(i) / steps;
      Dot(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), v);
    }
  }
  void Rect(int x0, int y0, int x1, int y1, uint8_t v = 255) {
    Line(x0, y0, x1, y0, v), Line(x1, y0, x1, y1, v), Line(x1, y1, x0, y1, v),
        Line(x0, y1, x0, y0, v);
  }
  // An arc of the circle at (cx, cy) from angle a0 to a1 (degrees, 0 = right, 90 = down).
  void Arc(float cx, float cy, float r, float a0, float a1, uint8_t v = 255) {
    // One sample per 4 degrees, plus one: an arc from -10 to 200 degrees spans 210, so 53 steps
    // and 54 dots.
    const int steps = int(std::fabs(a1 - a0) / 4) + 1;
    for (int i = 0; i <= steps; ++i) {
      const float a = (a0 + (a1 - a0) * i / steps) * 3.14159265f / 180;
      Dot(int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a))), v);
    }
  }
  // An arrow head at (x, y) pointing along (dx, dy).
  void Head(float x, float y, float dx, float dy, float size = 4) {
    // The barbs run back from the tip along the unit direction, bent sideways by 0.8 of it:
    // pointing up, (0, -1), with size 5 they end at (x + 4, y + 5) and (x - 4, y + 5).
    const float len = std::sqrt(dx * dx + dy * dy);
    dx /= len, dy /= len;
    Line(x, y, x - size * (dx + dy * 0.8f), y - size * (dy - dx * 0.8f));
    Line(x, y, x - size * (dx - dy * 0.8f), y - size * (dy + dx * 0.8f));
  }
  void Arrow(float x0, float y0, float x1, float y1) {
    Line(x0, y0, x1, y1);
    Head(x1, y1, x1 - x0, y1 - y0, 5);
  }
  // Text in a 3 x 5 font, one pixel between letters, centred on the row at y.
  void Text(const char* text, int y);
  void Cube(int x, int y, int s) {
    // A front square of side s shifted down by d = s / 3, then the back's top and right edges
    // shifted d right and up; for Cube(3, 9, 11), d is 3 and the front square spans (3, 12) to
    // (14, 23).
    const int d = s / 3;
    Rect(x, y + d, x + s, y + d + s);
    Line(x, y + d, x + d, y), Line(x + s, y + d, x + s + d, y), Line(x + d, y, x + s + d, y);
    Line(x + s + d, y, x + s + d, y + s), Line(x + s, y + d + s, x + s + d, y + s);
  }
};

// Rows of the 3 x 5 glyphs, three bits each, the leftmost the highest.
struct Glyph {
  char C;
  uint8_t Rows[5];
};
// Text scans this list for each character; a character not listed draws nothing but still takes
// its four columns.
const Glyph Font[] = {
    {'A', {2, 5, 7, 5, 5}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}},
    {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Z', {7, 1, 2, 4, 7}},
    {'+', {0, 2, 7, 2, 0}}, {'-', {0, 0, 7, 0, 0}}, {' ', {0, 0, 0, 0, 0}},
};

// The test 4 >> col picks the bit of column 0, 1 and 2 in turn: 4, 2, then 1.
void Canvas::Text(const char* text, int y) {
  const int n = int(std::strlen(text));
  // A text of n letters is 4n - 1 wide and starts at (24 - (4n - 1)) / 2, rounded down: "START" is
  // 19 wide and starts at 2, "ZOOM" is 15 wide and starts at 4. Seven or more letters start left
  // of 0 and Dot clips them.
  int x = (Side - (n * 4 - 1)) / 2;
  for (const char* c = text; *c; ++c, x += 4)
    for (const Glyph& g : Font)
      if (g.C == *c)
        for (int row = 0; row < 5; ++row)
          for (int col = 0; col < 3; ++col)
            if (g.Rows[row] & (4 >> col)) Dot(x + col, y + row);
}

// A hand seen from the side: a palm with four fingers.
void Hand(Canvas& c, int x, int y) {
  // A palm rectangle from (x, y + 2) to (x + 5, y + 6), three lines out to x + 8 at rows y + 2, y
  // + 4 and y + 6, and a short slant above the palm.
  c.Rect(x, y + 2, x + 5, y + 6);
  for (int f = 0; f < 3; ++f) c.Line(x + 6, y + 2 + f * 2, x + 8, y + 2 + f * 2);
  c.Line(x + 2, y + 1, x + 4, y);
}

// A value not named in the switch leaves the picture all black.
void Draw(Canvas& c, ButtonPicture which) {
  switch (which) {
  case ButtonPicture::RotateLeft:
    // The arc's end at 200 degrees lies near (5.4, 10.6), so the head at (5, 11) sits on it.
    c.Arc(12, 13, 7, -10, 200);
    c.Head(5, 11, -1, -3);
    break;
  case ButtonPicture::MoveForward:
    c.Arrow(12, 20, 12, 4);
    break;
  case ButtonPicture::RotateRight:
    // Here the head at (19, 11) sits on the arc's start at -20 degrees, near (18.6, 10.6).
    c.Arc(12, 13, 7, -20, 190);
    c.Head(19, 11, 1, -3);
    break;
  case ButtonPicture::ZoomIn:
    // Two rows of text at 5 and 14 fill rows 5 to 9 and 14 to 18; a single row at 10 fills rows 10
    // to 14.
    c.Text("ZOOM", 5), c.Text("IN", 14);
    break;
  case ButtonPicture::LookUp: // top view: the hand over the square
    c.Rect(4, 15, 19, 20);
    Hand(c, 7, 2);
    // The arc ends at 330 degrees near (18.9, 7), where the head is drawn.
    c.Arc(12, 11, 8, 200, 330);
    c.Head(19, 7, 1, 2, 3);
    break;
  case ButtonPicture::Start:
    c.Text("START", 5), c.Text("POINT", 14);
    break;
  case ButtonPicture::MoveLeft:
    c.Arrow(20, 12, 4, 12);
    break;
  case ButtonPicture::MoveBack:
    c.Arrow(12, 4, 12, 20);
    break;
  case ButtonPicture::MoveRight:
    c.Arrow(4, 12, 20, 12);
    break;
  case ButtonPicture::ZoomOut:
    c.Text("ZOOM", 5), c.Text("OUT", 14);
    break;
  case ButtonPicture::LookDown: // view from below: the square over the hand
    c.Rect(4, 3, 19, 8);
    Hand(c, 7, 14);
    // The arc starts at 30 degrees near (18.9, 16), where the head is drawn.
    c.Arc(12, 12, 8, 30, 160);
    c.Head(19, 16, 1, -2, 3);
    break;
  case ButtonPicture::Exit:
    c.Text("EXIT", 5), c.Text("POINT", 14);
    break;
  case ButtonPicture::GoUp:
    c.Text("UP", 10);
    break;
  case ButtonPicture::GoDown:
    c.Text("DOWN", 10);
    break;
  case ButtonPicture::Brighter:
    c.Text("LIGHT", 5), c.Text("+", 14);
    break;
  case ButtonPicture::Darker:
    c.Text("LIGHT", 5), c.Text("-", 14);
    break;
  case ButtonPicture::RaiseUp:
    c.Cube(3, 9, 11);
    c.Arrow(20, 14, 20, 2);
    break;
  case ButtonPicture::RaiseDown:
    c.Cube(3, 3, 11);
    c.Arrow(20, 9, 20, 21);
    break;
  case ButtonPicture::PutBlock:
    c.Text("PUT", 10);
    break;
  case ButtonPicture::DelBlock:
    c.Text("DEL", 10);
    break;
  case ButtonPicture::Sfx:
    c.Text("CLIP", 10);
    break;
  case ButtonPicture::Event:
    c.Text("EVENT", 10);
    break;
  }
}

} // namespace

ButtonPictureStuff DrawButtonPicture(ButtonPicture which) {
  // The picture starts all zero, black, and the canvas draws into it by reference before it is
  // returned.
  ButtonPictureStuff p;
  Canvas c{p};
  Draw(c, which);
  return p;
}

// Views of other shapes than 4:3, for every back-end's tests: a square seen straight ahead
// keeps its size in pixels whatever the width of a view that takes its own shape (the
// vertical field stays, the horizontal one widens), and a square put along the ray through
// a point of the view is drawn at that point.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A drawn frame reduced to where something was drawn over the clear colour.
struct InkFrame {
  int Width = 0, Height = 0;
  std::vector<bool> Ink; // row by row, top first
};
// Runs a scene's text and gives its last frame.
using DrawScene = std::function<InkFrame(const std::string& scene)>;

struct InkBox {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
  double CentreX() const { return (Left + Right + 1) / 2.0; }
  double CentreY() const { return (Top + Bottom + 1) / 2.0; }
};

inline InkBox BoxOfInk(const InkFrame& f) {
  InkBox b;
  for (int y = 0; y < f.Height; ++y)
    for (int x = 0; x < f.Width; ++x)
      if (f.Ink[static_cast<size_t>(y) * f.Width + x]) {
        b.Left = std::min(b.Left, x), b.Right = std::max(b.Right, x);
        b.Top = std::min(b.Top, y), b.Bottom = std::max(b.Bottom, y);
      }
  return b;
}

// The flat 512-unit square of the test content in a view of w x h taking its shape, seen
// from a camera with the given angles; `placing` is the line that queues it.
inline std::string SquareScene(int w, int h, const std::string& camera,
                               const std::string& placing) {
  return "start " + std::to_string(w) + " " + std::to_string(h) +
         " shaped\ntextures TEST.LST\npalette\nfog 0 0 0\nclear 0\ncamera " + camera +
         "\nlight 0 0 0 100000\n" + placing + "\nrender\nshow\n";
}

inline void ExpectViewsTakeTheirShape(const DrawScene& draw) {
  // 4:3, 16:9, 16:10 and a very wide one, all 240 rows.
  const int widths[] = {320, 426, 384, 640};
  InkBox square43;
  for (const int w : widths) {
    SCOPED_TRACE(std::to_string(w) + " x 240");
    const InkFrame frame =
        draw(SquareScene(w, 240, "0 0 0 0 0 0", "mesh FLAT.3DO 0 0 1500 0 0 0 255 0"));
    ASSERT_EQ(frame.Width, w);
    const InkBox square = BoxOfInk(frame);
    ASSERT_GT(square.Width(), 20);
    if (w == 320) square43 = square;
    // The same square in the same rows and as many columns: nothing stretched.
    EXPECT_NEAR(square.Height(), square43.Height(), 1);
    EXPECT_NEAR(square.Width(), square43.Width(), 1);
    EXPECT_NEAR(square.Top, square43.Top, 1);
    EXPECT_NEAR(square.CentreX(), w / 2.0, 1.5);
  }
}

inline void ExpectTheViewRayMeetsWhatIsDrawnThere(const DrawScene& draw) {
  struct Case {
    int Width;
    const char* Camera; // X Y Z YAW PITCH ROLL
    double X, Y;        // the point of the view, in fractions
  };
  const Case cases[] = {{320, "0 0 0 0 0 0", 0.75, 0.3},
                        {426, "100 -50 20 3000 1500 0", 0.2, 0.7},
                        {384, "0 0 0 -2000 -1000 900", 0.9, 0.1},
                        {640, "0 200 0 1000 500 -700", 0.05, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " " + c.Camera);
    const InkFrame frame = draw(SquareScene(c.Width, 240, c.Camera,
                                            "mesh-at-view FLAT.3DO " + std::to_string(c.X) + " " +
                                                std::to_string(c.Y) + " 6000 255"));
    const InkBox square = BoxOfInk(frame);
    ASSERT_GT(square.Width(), 2);
    EXPECT_NEAR(square.CentreX(), c.X * c.Width, 2.5);
    EXPECT_NEAR(square.CentreY(), c.Y * 240, 2.5);
  }
}

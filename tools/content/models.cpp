// The meshes. Cell objects are centred on their cell: -256..255 on each axis, floor at
// y -256. The hero faces -z (the game turns it by 16384 - yaw), the start marker +z.
#include "tools/content/models.h"

#include <cmath>

#include "tools/content/noise.h"
#include "tools/content/palette.h"

namespace {

constexpr float Pi = 3.14159265f;

// Short form for a ramp's colour index.
uint8_t C(Ramp r, int step) {
  return RampIndex(r, step);
}
// High detail takes the first count, low detail the second.
int Seg(const MeshBuilder& b, int high, int low) {
  return b.High ? high : low;
}

// ---- The hero ------------------------------------------------------------------------

struct Pose {
  float FootL = 0, FootR = 0;   // forward (-z) offset of each foot
  float LiftL = 0, LiftR = 0;   // raise of each foot
  float ArmL = 0, ArmR = 0;     // raise of each arm
  float ReachL = 0, ReachR = 0; // forward reach of each arm
  // Bob raises the whole body; SquashY scales heights, where 1 means none; Look raises the eyes,
  // and the pupils 1.4 times as much.
  float Bob = 0, SquashY = 1, Look = 0;
};

// Same vertices and faces in every pose, so poses blend into each other.
void Hero(MeshBuilder& b, const Pose& p) {
  // The counts depend only on detail and never on the pose. Every pose therefore makes the same
  // vertices and faces in the same order.
  int seg = Seg(b, 12, 6), rings = Seg(b, 8, 4);
  b.Scale = {1, p.SquashY, 1};
  // Keeps the feet on the ground under the squash. At SquashY 0.72, feet at y -115 scale to -82.8,
  // and Origin.Y = -0.28 * 115 = -32.2 brings them back to -115.
  b.Origin = {0, p.Bob - (1 - p.SquashY) * 115, 0};
  b.Ellipsoid({0, 0, 0}, {112, 96, 104}, seg, rings, Flat(C(RampOrange, 11)));
  b.Ellipsoid({0, -30, -40}, {76, 54, 70}, seg, rings - 1, Flat(C(RampGold, 13)));
  for (int side : {-1, 1}) {
    float x = side * 40.0f;
    // Eyes sit at z -84, on the front (-z). The pupils at 651 sit further forward.
    b.Ellipsoid({x, 30 + p.Look, -84}, {28, 34, 20}, Seg(b, 8, 5), Seg(b, 5, 3),
                Flat(C(RampGrey, 15)));
    b.Ellipsoid({x + side * 3, 28 + p.Look * 1.4f, -100}, {11, 15, 8}, Seg(b, 6, 4), 3,
                Flat(C(RampWater, 1)));
    float foot = side < 0 ? p.FootL : p.FootR, lift = side < 0 ? p.LiftL : p.LiftR;
    // A forward foot offset subtracts from z, since the front is -z. Each foot is also pushed 14
    // units outward.
    b.Box({x - 30 + side * 14, -115 + lift, -40 - foot},
          {x + 30 + side * 14, -86 + lift, 44 - foot}, Flat(C(RampRed, 6)));
    float arm = side < 0 ? p.ArmL : p.ArmR, reach = side < 0 ? p.ReachL : p.ReachR;
    // Arms hang at x ±116, raised by `arm` and moved forward (-z) by `reach`.
    b.Ellipsoid({side * 116.0f, -20 + arm, -reach}, {20, 34, 20}, Seg(b, 6, 4), 3,
                Flat(C(RampOrange, 9)));
  }
  // A stalk tapering from radius 10 to 4 on top of the body, topped by a ball at y 140.
  b.Cylinder({0, 88, 8}, 10, 4, 44, Seg(b, 5, 3), Flat(C(RampOrange, 8)), Flat(C(RampOrange, 8)));
  b.Ellipsoid({0, 140, 8}, {16, 16, 16}, Seg(b, 6, 4), 3, Flat(C(RampGold, 14)));
}

// Captures the pose by value, so the function keeps its own copy.
std::function<void(MeshBuilder&)> HeroPose(Pose p) {
  return [p](MeshBuilder& b) { Hero(b, p); };
}

void Shadow(MeshBuilder& b) {
  // Unlit, so every triangle keeps the same grey.
  b.BakeLight = false;
  // Few triangles: where two translucent triangles meet, their shared edge shows.
  int n = Seg(b, 10, 6);
  Surface s = Flat(C(RampGrey, 0), 45);
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * Pi * i / n, a1 = 2 * Pi * (i + 1) / n;
    // A fan in the plane y 0. With `inside` below, it faces up.
    b.Triangle({0, 0, 0}, {130 * std::cos(a0), 0, 130 * std::sin(a0)},
               {130 * std::cos(a1), 0, 130 * std::sin(a1)}, s, {0, -100, 0});
  }
}

// ---- Skies: domes seen from inside, flat-coloured bands -------------------------------

struct SkyBand {
  float Elevation; // degrees
  uint8_t Colour;
};

void SkyDome(MeshBuilder& b, const std::vector<SkyBand>& bands, int stars, uint8_t sun,
             float sunElevation, float sunSize) {
  // Kept small: the sky is a scene of its own, so its size does not show, while the
  // Direct3D renderer's far limit is 16384 units.
  const float R = 4000, k = R / 20000;
  b.BakeLight = false;
  int seg = Seg(b, 16, 8);
  // Bands run upward by elevation; the last band at or below the elevation wins, and anything
  // below the first band takes the first colour. For example, the day sky's cell at 27.5 degrees
  // gets the band at 14.
  auto colourAt = [&](float elevation) {
    uint8_t c = bands.front().Colour;
    for (const SkyBand& band : bands)
      if (elevation >= band.Elevation) c = band.Colour;
    return c;
  };
  std::vector<float> lats = {-90, -60, -30, -8, 0, 8, 20, 35, 55, 75, 90};
  if (!b.High) lats = {-90, -40, -10, 0, 15, 40, 90};
  // Cells lie between neighbouring latitudes. The bottom and top rows are triangles because their
  // pole corners meet.
  for (size_t j = 0; j + 1 < lats.size(); ++j)
    for (int i = 0; i < seg; ++i) {
      float l0 = lats[j] * Pi / 180, l1 = lats[j + 1] * Pi / 180;
      float a0 = 2 * Pi * i / seg, a1 = 2 * Pi * (i + 1) / seg;
      auto p = [&](float lat, float lon) {
        return Vec3{R * std::cos(lat) * std::cos(lon), R * std::sin(lat),
                    R * std::cos(lat) * std::sin(lon)};
      };
      Surface s = Flat(colourAt((lats[j] + lats[j + 1]) / 2));
      // `inward` makes every face point toward the centre, so the dome is seen from inside.
      if (j == 0)
        b.Triangle(p(l1, a0), p(l1, a1), p(l0, a0), s, {0, 0, 0}, true);
      else if (j + 2 == lats.size())
        b.Triangle(p(l1, a0), p(l0, a1), p(l0, a0), s, {0, 0, 0}, true);
      else
        b.Quad(p(l1, a0), p(l1, a1), p(l0, a1), p(l0, a0), s, {0, 0, 0}, true);
    }
  // Low detail shows a third of the stars. They sit at 6 to 86 degrees of elevation on a smaller
  // sphere of 0.65 R.
  for (int i = 0; i < (b.High ? stars : stars / 3); ++i) {
    float lon = HashUnit(i, 1, 77) * 2 * Pi, lat = (6 + HashUnit(i, 2, 77) * 80) * Pi / 180;
    float r = R * 0.65f, size = (50 + HashUnit(i, 3, 77) * 70) * k;
    Vec3 c = {r * std::cos(lat) * std::cos(lon), r * std::sin(lat),
              r * std::cos(lat) * std::sin(lon)};
    // u runs horizontally along the dome, and v runs up, so each star is an upright triangle
    // facing the centre.
    Vec3 u = {-std::sin(lon) * size, 0, std::cos(lon) * size};
    Vec3 v = {0, size, 0};
    uint8_t col = HashUnit(i, 4, 77) > 0.7f ? C(RampGold, 15) : C(RampIce, 15);
    b.Triangle({c.X - u.X, c.Y - v.Y * 0.6f, c.Z - u.Z}, {c.X + u.X, c.Y - v.Y * 0.6f, c.Z + u.Z},
               {c.X, c.Y + v.Y, c.Z}, Flat(col, 0, true), {0, 0, 0}, true);
  }
  // A sun size of 0 leaves the sun out, as in the storm sky.
  if (sunSize > 0) {
    float lat = sunElevation * Pi / 180, r = R * 0.7f;
    sunSize *= k;
    // The sun's disc is centred toward +z at 0.7 R. Its circle is tilted by the elevation so that
    // the disc faces the centre.
    Vec3 c = {0, r * std::sin(lat), r * std::cos(lat)};
    int n = Seg(b, 12, 6);
    for (int i = 0; i < n; ++i) {
      float a0 = 2 * Pi * i / n, a1 = 2 * Pi * (i + 1) / n;
      auto p = [&](float a) {
        return Vec3{c.X + sunSize * std::cos(a), c.Y + sunSize * std::sin(a) * std::cos(lat),
                    c.Z - sunSize * std::sin(a) * std::sin(lat)};
      };
      b.Triangle(c, p(a0), p(a1), Flat(sun, 0, true), {0, 0, 0}, true);
    }
  }
}

void SkyDay(MeshBuilder& b) {
  SkyDome(b,
          {{-90, C(RampSky, 11)},
           {-10, C(RampSky, 12)},
           {-4, C(RampSky, 14)},
           {4, C(RampSky, 13)},
           {14, C(RampSky, 12)},
           {28, C(RampSky, 11)},
           {45, C(RampWater, 10)},
           {70, C(RampWater, 9)}},
          0, C(RampGold, 15), 50, 900);
}

void SkySunset(MeshBuilder& b) {
  SkyDome(b,
          {{-90, C(RampViolet, 4)},
           {-10, C(RampRose, 7)},
           {-4, C(RampOrange, 13)},
           {4, C(RampOrange, 11)},
           {14, C(RampRose, 9)},
           {28, C(RampViolet, 7)},
           {45, C(RampViolet, 5)},
           {70, C(RampWater, 3)}},
          30, C(RampGold, 14), 6, 1600);
}

void SkyNight(MeshBuilder& b) {
  SkyDome(b,
          {{-90, C(RampWater, 1)},
           {-10, C(RampWater, 2)},
           {-4, C(RampViolet, 3)},
           {4, C(RampWater, 3)},
           {14, C(RampWater, 2)},
           {28, C(RampWater, 1)},
           {45, C(RampWater, 0)},
           {70, AccentIndex("night")}},
          90, C(RampIce, 15), 35, 500);
}

void SkyStorm(MeshBuilder& b) {
  SkyDome(b,
          {{-90, C(RampStone, 6)},
           {-10, C(RampStone, 7)},
           {-4, C(RampStone, 9)},
           {4, C(RampStone, 8)},
           {14, C(RampStone, 7)},
           {28, C(RampGrey, 6)},
           {45, C(RampGrey, 5)},
           {70, C(RampStone, 4)}},
          0, 0, 0, 0);
}

// ---- Level objects ---------------------------------------------------------------------

void Ladder(MeshBuilder& b) {
  Surface rail = Flat(C(RampWood, 9)), rung = Flat(C(RampWood, 11));
  // High detail builds solid boxes. Low detail uses double-sided flat quads in the plane z 0.
  if (b.High) {
    b.Box({-180, -256, -20}, {-140, 255, 20}, rail);
    b.Box({140, -256, -20}, {180, 255, 20}, rail);
    for (int i = 0; i < 5; ++i) {
      float y = -190 + i * 102.0f;
      b.Box({-140, y, -12}, {140, y + 22, 12}, rung);
    }
    return;
  }
  rail.DoubleSided = rung.DoubleSided = true;
  b.Quad({-180, 255, 0}, {-140, 255, 0}, {-140, -256, 0}, {-180, -256, 0}, rail, {0, 0, 100});
  b.Quad({140, 255, 0}, {180, 255, 0}, {180, -256, 0}, {140, -256, 0}, rail, {0, 0, 100});
  for (int i = 0; i < 5; ++i) {
    float y = -190 + i * 102.0f;
    b.Quad({-140, y + 22, 0}, {140, y + 22, 0}, {140, y, 0}, {-140, y, 0}, rung, {0, 0, 100});
  }
}

// A lever whose stick leans by `angle` degrees (-35 off, +35 on).
void Lever(MeshBuilder& b, float angle, bool on) {
  const Surface plate[6] = {Flat(C(RampStone, 7)),
                            Flat(C(RampStone, 6)),
                            Flat(C(RampStone, 7)),
                            Flat(C(RampStone, 6)),
                            Textured("lever", C(RampStone, 9)),
                            Flat(C(RampStone, 3))};
  // A base plate whose top face shows the "lever" texture.
  b.Box({-130, -256, -130}, {130, -216, 130}, plate);
  // Later parts are placed from the plate's top and rolled about z, so the stick pivots at its
  // foot.
  b.Origin = {0, -216, 0};
  b.Roll = angle;
  b.Box({-14, 0, -14}, {14, 230, 14}, Flat(C(RampWood, 8)));
  b.Ellipsoid({0, 250, 0}, {34, 34, 34}, Seg(b, 8, 5), Seg(b, 5, 3),
              Flat(on ? C(RampGrass, 13) : C(RampRed, 11)));
}

// A door sinking into the floor by `drop`: it shortens rather than passing through the
// block below, which the painter's order of the software renderer could not hide.
void Door(MeshBuilder& b, const char* texture, Ramp frame, float drop) {
  const Surface s[6] = {Textured(texture, C(frame, 8)),
                        Flat(C(frame, 5)),
                        Textured(texture, C(frame, 8)),
                        Flat(C(frame, 5)),
                        Flat(C(frame, 6)),
                        Flat(C(frame, 3))};
  // The top never goes below y -240. With a drop of 500, 255 - 500 = -245 is raised to -240,
  // leaving the door 16 units tall rather than turned inside out.
  b.Box({-256, -256, -48}, {255, std::max(-240.0f, 255 - drop), 48}, s);
}

void Spinner(MeshBuilder& b, float yaw, const std::function<void(MeshBuilder&)>& body) {
  // The yaw is set before the body is built, so it turns the whole body.
  b.Yaw = yaw;
  body(b);
}

void IngotBody(MeshBuilder& b) {
  Surface top = Flat(C(RampGold, 14)), side = Flat(C(RampGold, 10));
  Vec3 m = {0, -130, 0};
  // The top is 40 narrower at each end in x and 20 narrower at each side in z, which slopes the
  // sides.
  float x0 = -110, x1 = 110, z0 = -55, z1 = 55, t = 40; // top is narrower
  float y0 = -170, y1 = -90;
  b.Quad({x0 + t, y1, z1 - t / 2}, {x1 - t, y1, z1 - t / 2}, {x1 - t, y1, z0 + t / 2},
         {x0 + t, y1, z0 + t / 2}, top, m);
  b.Quad({x0 + t, y1, z0 + t / 2}, {x1 - t, y1, z0 + t / 2}, {x1, y0, z0}, {x0, y0, z0}, side, m);
  b.Quad({x1 - t, y1, z1 - t / 2}, {x0 + t, y1, z1 - t / 2}, {x0, y0, z1}, {x1, y0, z1}, side, m);
  b.Quad({x1 - t, y1, z0 + t / 2}, {x1 - t, y1, z1 - t / 2}, {x1, y0, z1}, {x1, y0, z0},
         Flat(C(RampGold, 8)), m);
  b.Quad({x0 + t, y1, z1 - t / 2}, {x0 + t, y1, z0 + t / 2}, {x0, y0, z0}, {x0, y0, z1},
         Flat(C(RampGold, 8)), m);
  b.Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, Flat(C(RampGold, 5)), m);
}

void HeartBody(MeshBuilder& b) {
  Surface s = Flat(C(RampRose, 10));
  b.Ellipsoid({-50, -52, 0}, {66, 62, 44}, Seg(b, 8, 5), Seg(b, 5, 3), s);
  b.Ellipsoid({50, -52, 0}, {66, 62, 44}, Seg(b, 8, 5), Seg(b, 5, 3), s);
  // The pointed lower half: Roll 180 turns the cone's point down. From Origin y -74 it reaches y
  // -210. Roll and Origin are reset afterward so that later shapes are not turned.
  b.Roll = 180;
  b.Origin = {0, -74, 0};
  b.Cylinder({0, 0, 0}, 112, 0, 136, Seg(b, 8, 5), Flat(C(RampRose, 8)), Flat(C(RampRose, 8)));
  b.Roll = 0;
  b.Origin = {};
}

void HourglassBody(MeshBuilder& b) {
  Surface frame = Flat(C(RampWood, 10)), glass = Flat(C(RampSand, 12));
  b.Box({-90, -226, -90}, {90, -206, 90}, frame);
  b.Box({-90, 10, -90}, {90, 30, 90}, frame);
  // The lower glass cone rises 108 from y -206 to a point at y -98.
  b.Cylinder({0, -206, 0}, 70, 0, 108, Seg(b, 8, 4), glass, glass);
  b.Roll = 180;
  b.Origin = {0, 10, 0};
  // The upper cone, rolled to point down from y 10, also ends at y -98, so the two points meet.
  b.Cylinder({0, 0, 0}, 70, 0, 108, Seg(b, 8, 4), Flat(C(RampSand, 14)), glass);
  b.Roll = 0;
  b.Origin = {};
  for (int s : {-1, 1}) b.Box({s * 80.0f - 8, -206, -8}, {s * 80.0f + 8, 10, 8}, frame);
}

void Spring(MeshBuilder& b) {
  b.Box({-120, -256, -120}, {120, -236, 120}, Flat(C(RampStone, 6)));
  int turns = Seg(b, 5, 3);
  for (int i = 0; i < turns; ++i) {
    // Rings alternate ±18 in x and stack evenly over 130 units. The top cap at y -106 sits where
    // they end.
    float y = -236 + i * (130.0f / turns), off = (i & 1) ? 18 : -18;
    b.Cylinder({off, y, 0}, 80, 80, 14, Seg(b, 10, 6), Flat(C(RampGrey, 11)), Flat(C(RampGrey, 9)));
  }
  b.Cylinder({0, -106, 0}, 110, 96, 26, Seg(b, 10, 6), Flat(C(RampRed, 10)), Flat(C(RampRed, 12)));
}

void LightSwitch(MeshBuilder& b) {
  b.Cylinder({0, -256, 0}, 60, 40, 120, Seg(b, 8, 5), Flat(C(RampStone, 6)), Flat(C(RampStone, 8)));
  b.Ellipsoid({0, -60, 0}, {70, 90, 70}, Seg(b, 10, 6), Seg(b, 6, 4), Flat(C(RampGold, 15)));
  b.Cylinder({0, -136, 0}, 46, 46, 30, Seg(b, 8, 5), Flat(C(RampGrey, 9)), Flat(C(RampGrey, 9)));
}

void KeyBlock(MeshBuilder& b) {
  b.Box({-240, -256, -240}, {240, 224, 240}, Textured("keyblock", C(RampViolet, 7)));
}

void SensorBlock(MeshBuilder& b) {
  const Surface s[6] = {
      Textured("metal_dark", C(RampStone, 5)), Textured("metal_dark", C(RampStone, 5)),
      Textured("metal_dark", C(RampStone, 5)), Textured("metal_dark", C(RampStone, 5)),
      Textured("sensor", C(RampIce, 12)),      Flat(C(RampStone, 3))};
  b.Box({-256, -256, -256}, {255, 255, 255}, s);
}

void Spikes(MeshBuilder& b) {
  b.Box({-250, -256, -250}, {250, -226, 250}, Flat(C(RampStone, 4)));
  int n = Seg(b, 3, 2);
  float step = 500.0f / n;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      b.Cylinder({-250 + step * (i + 0.5f), -226, -250 + step * (j + 0.5f)}, step * 0.4f, 0, 220, 4,
                 Flat(C(RampGrey, 12)), Flat(C(RampGrey, 5)));
}

void LavaPool(MeshBuilder& b) {
  const Surface s[6] = {Flat(C(RampOrange, 9)),
                        Flat(C(RampOrange, 9)),
                        Flat(C(RampOrange, 9)),
                        Flat(C(RampOrange, 9)),
                        Textured("lava", C(RampOrange, 12)),
                        Flat(C(RampRed, 3))};
  b.Box({-256, -256, -256}, {255, -60, 255}, s);
}

void Crate(MeshBuilder& b) {
  b.Box({-248, -256, -248}, {248, 240, 248}, Textured("crate", C(RampWood, 9)));
}

// A brazier; the flame's tips sway with the phase.
void Torch(MeshBuilder& b, float phase) {
  b.Cylinder({0, -256, 0}, 50, 30, 240, Seg(b, 8, 4), Flat(C(RampStone, 5)), Flat(C(RampStone, 7)));
  b.Cylinder({0, -16, 0}, 40, 110, 60, Seg(b, 8, 4), Flat(C(RampGrey, 7)), Flat(C(RampEarth, 2)));
  int tongues = Seg(b, 7, 4);
  for (int layer = 0; layer < 2; ++layer)
    for (int i = 0; i < tongues; ++i) {
      // The second layer is offset by half a tongue and is shorter. A phase from 0 to 1 is one
      // sway cycle, and the height swings twice in it.
      float a = 2 * Pi * (i + layer * 0.5f) / tongues,
            sway = std::sin(phase * 2 * Pi + i * 1.7f + layer) * 50;
      float reach = layer ? 55.0f : 95.0f,
            h = (layer ? 150 : 210) + std::sin(phase * 2 * Pi * 2 + i) * 45;
      Vec3 base0 = {reach * std::cos(a), 44, reach * std::sin(a)};
      // The second base corner lies 2 radians round from the first, so tongues overlap.
      Vec3 base1 = {reach * std::cos(a + 2.0f), 44, reach * std::sin(a + 2.0f)};
      Vec3 tip = {sway * std::cos(a) * 0.6f, 44 + h, sway * std::sin(a) * 0.6f};
      uint8_t c = layer ? C(RampGold, 15) : (i & 1 ? C(RampOrange, 12) : C(RampOrange, 10));
      b.Triangle(tip, base0, base1, Flat(c, 0, true), {0, 0, 0});
    }
}

// A fan in a frame; blades turned by `angle` degrees about z.
void Fan(MeshBuilder& b, float angle) {
  Surface frame = Flat(C(RampStone, 7));
  b.Box({-256, -256, -60}, {255, -216, 60}, frame);
  b.Box({-256, 215, -60}, {255, 255, 60}, frame);
  b.Box({-256, -216, -60}, {-216, 215, 60}, frame);
  b.Box({215, -216, -60}, {255, 215, 60}, frame);
  b.Cylinder({0, -30, -40}, 40, 40, 60, Seg(b, 8, 4), Flat(C(RampGold, 9)), Flat(C(RampGold, 11)));
  // The blades pivot at the origin. With four blades 90 degrees apart, frames in steps of 22.5
  // degrees cover a quarter turn, after which the picture repeats.
  b.Origin = {0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    b.Roll = angle + 90.0f * i;
    b.Quad({30, 25, -10}, {200, 45, 0}, {200, -45, 0}, {30, -25, -10},
           Flat(C(RampStone, 11), 0, true), {0, 0, 100});
  }
}

// A slab that rides up and down; `lift` raises it.
void Platform(MeshBuilder& b, float lift) {
  const Surface s[6] = {Flat(C(RampGold, 7)),
                        Flat(C(RampGold, 6)),
                        Flat(C(RampGold, 7)),
                        Flat(C(RampGold, 6)),
                        Textured("stripes", C(RampGold, 11)),
                        Flat(C(RampGold, 3))};
  b.Box({-256, -256 + lift, -256}, {255, -192 + lift, 255}, s);
}

// An earth block breaking up (scale 1 to 0) or coming back.
void EarthCrumble(MeshBuilder& b, float scale, const char* texture, Ramp ramp) {
  // Shrinks toward the floor: the box bottom lands at -256 * scale + (-256 + 256 * scale) = -256
  // for every scale.
  b.Origin = {0, -256 + 256 * scale, 0};
  b.Scale = {scale, scale, scale};
  b.Box({-256, -256, -256}, {255, 255, 255}, Textured(texture, C(ramp, 8)));
}

void Portal(MeshBuilder& b) {
  Surface stone = Flat(C(RampStone, 9));
  b.Box({-250, -256, -40}, {-180, 180, 40}, stone);
  b.Box({180, -256, -40}, {250, 180, 40}, stone);
  b.Box({-250, 180, -50}, {250, 240, 50}, Flat(C(RampStone, 11)));
  Surface glow = Textured("portal", C(RampSky, 14));
  // The glow is seen from both sides of the arch.
  glow.DoubleSided = true;
  b.Quad({-180, 180, 0}, {180, 180, 0}, {180, -180, 0}, {-180, -180, 0}, glow, {0, 0, 100});
  b.Box({-180, -256, -40}, {180, -180, 40}, Flat(C(RampStone, 6)));
}

void Tuft(MeshBuilder& b) {
  int n = Seg(b, 9, 4);
  for (int i = 0; i < n; ++i) {
    float x = -150 + HashUnit(i, 1, 9) * 300, z = -150 + HashUnit(i, 2, 9) * 300;
    float a = HashUnit(i, 3, 9) * Pi, h = 60 + HashUnit(i, 4, 9) * 110;
    Vec3 d = {std::cos(a) * 22, 0, std::sin(a) * 22};
    // Blades lean toward +x. `inside` is set below and behind each blade, and the blades are
    // double-sided.
    b.Triangle({x - d.X, -256, z - d.Z}, {x + d.X, -256, z + d.Z}, {x + d.X * 2, -256 + h, z},
               Flat(C(RampGrass, 8 + i % 5), 0, true), {x, -300, z + 50});
  }
  // Three small ellipsoids appear in high detail only.
  if (b.High)
    for (int i = 0; i < 3; ++i) {
      float x = -100 + 100.0f * i, z = -60 + 60.0f * (i % 2);
      b.Ellipsoid({x, -150 - i * 10.0f, z}, {26, 18, 26}, 6, 3,
                  Flat(i == 1 ? C(RampGold, 14) : C(RampRose, 12)));
    }
}

void Tree(MeshBuilder& b) {
  b.Cylinder({0, -256, 0}, 56, 40, 260, Seg(b, 8, 5), Flat(C(RampWood, 6)), Flat(C(RampWood, 8)));
  b.Ellipsoid({0, 60, 0}, {210, 170, 210}, Seg(b, 10, 6), Seg(b, 6, 4), Flat(C(RampGrass, 8)));
  if (b.High) {
    b.Ellipsoid({-90, 150, 60}, {110, 90, 110}, 8, 4, Flat(C(RampGrass, 10)));
    b.Ellipsoid({90, 130, -60}, {100, 80, 100}, 8, 4, Flat(C(RampMoss, 9)));
  }
}

// A wedge rising from -z to +z.
void Ramp(MeshBuilder& b) {
  Vec3 m = {0, -120, 60};
  Surface top = Textured("cobble", C(RampStone, 9)), side = Flat(C(RampStone, 6));
  // The top slopes from y -256 at z -256 up to y 255 at z 255.
  b.Quad({-256, 255, 255}, {255, 255, 255}, {255, -256, -256}, {-256, -256, -256}, top, m);
  b.Quad({255, 255, 255}, {-256, 255, 255}, {-256, -256, 255}, {255, -256, 255},
         Textured("cobble_dark", C(RampStone, 6)), m);
  b.Triangle({255, 255, 255}, {255, -256, 255}, {255, -256, -256}, side, m);
  b.Triangle({-256, 255, 255}, {-256, -256, -256}, {-256, -256, 255}, side, m);
  b.Quad({-256, -256, -256}, {255, -256, -256}, {255, -256, 255}, {-256, -256, 255},
         Flat(C(RampStone, 3)), m);
}

void Slab(MeshBuilder& b) {
  const Surface s[6] = {Flat(C(RampStone, 8)),
                        Flat(C(RampStone, 7)),
                        Flat(C(RampStone, 8)),
                        Flat(C(RampStone, 7)),
                        Textured("tiles", C(RampSky, 10)),
                        Flat(C(RampStone, 3))};
  b.Box({-256, -256, -256}, {255, 0, 255}, s);
}

void Pillar(MeshBuilder& b) {
  b.Box({-120, -256, -120}, {120, -200, 120}, Flat(C(RampGrey, 12)));
  b.Cylinder({0, -200, 0}, 80, 72, 400, Seg(b, 10, 6), Flat(C(RampGrey, 13)),
             Flat(C(RampGrey, 13)));
  b.Box({-120, 200, -120}, {120, 255, 120}, Flat(C(RampGrey, 12)));
}

void Glass(MeshBuilder& b) {
  // A thin, translucent slab with transparency 60.
  b.Box({-256, -256, -16}, {255, 255, 16}, Flat(C(RampIce, 13), 60));
}

void Crystal(MeshBuilder& b, float yaw) {
  b.Yaw = yaw;
  b.Origin = {0, -40, 0};
  Surface s = Flat(C(RampViolet, 12));
  // An upward cone, then a shorter downward one from the same base, made by Roll 180: a double
  // point.
  b.Cylinder({0, 0, 0}, 90, 0, 180, Seg(b, 6, 4), s, Flat(C(RampViolet, 9)));
  b.Roll = 180;
  b.Cylinder({0, 0, 0}, 90, 0, 150, Seg(b, 6, 4), Flat(C(RampViolet, 7)), s);
}

// ---- Clip actors -------------------------------------------------------------------------

// A bird whose wings are raised by `wing` (-1 down .. 1 up); faces -z.
void Bird(MeshBuilder& b, float wing) {
  b.Ellipsoid({0, 0, 0}, {40, 36, 90}, Seg(b, 8, 5), Seg(b, 5, 3), Flat(C(RampSky, 14)));
  Surface w = Flat(C(RampSky, 12), 0, true);
  for (int s : {-1, 1}) {
    Vec3 root0 = {s * 30.0f, 10, -40}, root1 = {s * 30.0f, 10, 40};
    // The wing tip rises 140 per unit of `wing`: y 150 at 1 and y -74 at -0.6.
    Vec3 tip = {s * 220.0f, 10 + wing * 140, 20};
    b.Triangle(root0, root1, tip, w, {0, -100, 0});
  }
  // The beak points toward -z, the bird's front.
  b.Triangle({0, 10, -88}, {-14, 0, -120}, {14, 0, -120}, Flat(C(RampGold, 12), 0, true),
             {0, 100, 0});
}

// ---- End screen -----------------------------------------------------------------------------

void Podium(MeshBuilder& b) {
  const Surface gold[6] = {Flat(C(RampGold, 10)), Flat(C(RampGold, 8)),  Flat(C(RampGold, 10)),
                           Flat(C(RampGold, 8)),  Flat(C(RampGold, 13)), Flat(C(RampGold, 4))};
  const Surface silver[6] = {Flat(C(RampGrey, 11)), Flat(C(RampGrey, 9)),  Flat(C(RampGrey, 11)),
                             Flat(C(RampGrey, 9)),  Flat(C(RampGrey, 14)), Flat(C(RampGrey, 4))};
  const Surface bronze[6] = {Flat(C(RampWood, 10)), Flat(C(RampWood, 8)),  Flat(C(RampWood, 10)),
                             Flat(C(RampWood, 8)),  Flat(C(RampWood, 12)), Flat(C(RampWood, 4))};
  // The winner's block in the middle is tallest (top at -145), the silver block on +x next (-250),
  // and the bronze block on -x lowest (-300).
  b.Box({-140, -400, -140}, {140, -145, 140}, gold);
  b.Box({140, -400, -140}, {400, -250, 140}, silver);
  b.Box({-400, -400, -140}, {-140, -300, 140}, bronze);
  int n = Seg(b, 16, 8);
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * Pi * i / n, a1 = 2 * Pi * (i + 1) / n;
    // A floor disc of radius 1500 at y -400, in alternating shades.
    b.Triangle({0, -400, 0}, {1500 * std::cos(a0), -400, 1500 * std::sin(a0)},
               {1500 * std::cos(a1), -400, 1500 * std::sin(a1)},
               Flat(i & 1 ? C(RampViolet, 4) : C(RampViolet, 5)), {0, -500, 0});
  }
  // A "1" on the winner's block, front and back.
  for (int s : {-1, 1})
    b.Quad({-20, -190, s * 141.0f}, {20, -190, s * 141.0f}, {20, -360, s * 141.0f},
           {-20, -360, s * 141.0f}, Flat(C(RampRed, 10)), {0, -270, 0});
}

void FlagMesh(MeshBuilder& b) {
  b.Cylinder({-300, -400, 220}, 14, 10, 760, Seg(b, 6, 4), Flat(C(RampGrey, 13)),
             Flat(C(RampGrey, 13)));
  b.Ellipsoid({-300, 370, 220}, {22, 22, 22}, Seg(b, 6, 4), 3, Flat(C(RampGold, 14)));
  int cols = Seg(b, 6, 3);
  for (int i = 0; i < cols; ++i) {
    float x0 = -290 + i * (300.0f / cols), x1 = x0 + 300.0f / cols;
    float z0 = 220 + std::sin(i * 1.3f) * 30, z1 = 220 + std::sin((i + 1) * 1.3f) * 30;
    // The two middle columns are gold: columns 2 and 3 of 6, or 1 and 0 of 3.
    uint8_t c = (i == cols / 2 || i == cols / 2 - 1) ? C(RampGold, 13) : C(RampRed, 10);
    b.Quad({x0, 340, z0}, {x1, 340 - 6, z1}, {x1, 160 - 6, z1}, {x0, 160, z0}, Flat(c, 0, true),
           {0, 250, 0});
  }
}

// ---- Transition meshes: 16 faces covering the view at 170 units ---------------------------

constexpr float FadeW = 250, FadeH = 190;

void FadeQuad(MeshBuilder& b, float x0, float y0, float x1, float y1) {
  // Colour 0, double-sided, in the plane z 0.
  Surface s = Flat(0, 0, true);
  b.Quad({x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}, s, {0, 0, 100});
}

// Left to right in eight columns.
void WipeColumns(MeshBuilder& b) {
  // Eight columns of FadeW/4 = 62.5 units span -250 to 250.
  for (int i = 0; i < 8; ++i)
    FadeQuad(b, -FadeW + i * FadeW / 4, -FadeH, -FadeW + (i + 1) * FadeW / 4, FadeH);
}

// A clock hand sweeping round from twelve o'clock.
void WipeClock(MeshBuilder& b) {
  std::vector<Vec3> rim;
  for (int i = 0; i <= 16; ++i) {
    // Angles run clockwise from twelve o'clock (dx = sin, dy = cos). t is the distance to the edge
    // of the FadeW by FadeH rectangle, and 1.5 makes the triangles reach past it. The floor of
    // 1e-6 avoids dividing by zero on the axes.
    float a = 2 * Pi * i / 16, dx = std::sin(a), dy = std::cos(a);
    float t =
        std::min(FadeW / std::max(1e-6f, std::fabs(dx)), FadeH / std::max(1e-6f, std::fabs(dy)));
    // 17 rim points, so the sixteenth triangle closes back at twelve o'clock.
    rim.push_back({dx * t * 1.5f, dy * t * 1.5f, 0});
  }
  for (int i = 0; i < 16; ++i)
    b.Triangle({0, 0, 0}, rim[i], rim[i + 1], Flat(0, 0, true), {0, 0, 100});
}

// Shutters closing from the top and the bottom toward the middle.
void WipeShutters(MeshBuilder& b) {
  // Four pairs of bands, each FadeH/4 tall, from the top and the bottom edges inward.
  float h = FadeH / 4;
  for (int i = 0; i < 4; ++i) {
    FadeQuad(b, -FadeW, FadeH - (i + 1) * h, FadeW, FadeH - i * h);
    FadeQuad(b, -FadeW, -FadeH + i * h, FadeW, -FadeH + (i + 1) * h);
  }
}

// ---- Editor markers (flat colour set by the editor) -----------------------------------------

void SelectMarker(MeshBuilder& b) {
  Surface s = Flat(1);
  // Twelve bars along the cube's edges at ±262, just outside the cell's 256, each 36 units thick.
  const float e = 262, t = 18;
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < 4; ++i) {
      float u = (i & 1) ? e : -e, v = (i & 2) ? e : -e;
      Vec3 lo, hi;
      if (axis == 0) lo = {-e, u - t, v - t}, hi = {e, u + t, v + t};
      if (axis == 1) lo = {u - t, -e, v - t}, hi = {u + t, e, v + t};
      if (axis == 2) lo = {u - t, v - t, -e}, hi = {u + t, v + t, e};
      b.Box(lo, hi, s);
    }
}

void StartMarker(MeshBuilder& b) {
  Surface s = Flat(1);
  b.Box({-40, -256, -200}, {40, -236, 60}, s);
  b.Quad({-140, -236, 60}, {140, -236, 60}, {0, -236, 240}, {0, -236, 240}, s, {0, -300, 0});
  b.Triangle({-140, -256, 60}, {140, -256, 60}, {0, -236, 240}, s, {0, -100, 0});
  b.Cylinder({0, -256, -120}, 16, 16, 300, 6, s, s);
}

void ClipMarker(MeshBuilder& b) {
  Surface s = Flat(1);
  b.Cylinder({0, -30, 0}, 120, 0, 150, 4, s, s);
  b.Roll = 180;
  // Roll 180 negates x and y, so this cone's base lands at y -30 on the first cone's base and its
  // point at -180: a double pyramid from -180 to 120.
  b.Cylinder({0, 30, 0}, 120, 0, 150, 4, s, s);
}

void EventMarker(MeshBuilder& b) {
  Surface s = Flat(1);
  b.Box({-100, -100, -100}, {100, 100, 100}, s);
  // The second, taller box is turned 45 degrees about y.
  b.Yaw = 45;
  b.Box({-60, -140, -60}, {60, 140, 60}, s);
}

void AreaMarker(MeshBuilder& b) {
  b.Box({-236, -236, -236}, {236, 236, 236}, Flat(1, 65));
}

void PlayerAreaMarker(MeshBuilder& b) {
  b.Box({-240, -256, -240}, {240, -226, 240}, Flat(1, 45));
  b.Box({-60, -226, -60}, {60, -60, 60}, Flat(1, 45));
}

void ExitMarker(MeshBuilder& b) {
  Surface s = Flat(1);
  b.Box({-230, -256, -30}, {-170, 220, 30}, s);
  b.Box({170, -256, -30}, {230, 220, 30}, s);
  b.Box({-230, 220, -30}, {230, 255, 30}, s);
  for (int i = 0; i < 5; ++i) {
    float a = 2 * Pi * i / 5 + Pi / 2, a1 = a + 2 * Pi / 5;
    b.Triangle({0, -240, 0}, {150 * std::cos(a), -240, 150 * std::sin(a)},
               {150 * std::cos(a1), -240, 150 * std::sin(a1)}, s, {0, -400, 0});
  }
}

// A sentry as the editor shows it: a body with a snout along its heading and two fins.
void SentryMarker(MeshBuilder& b) {
  Surface s = Flat(1);
  b.Box({-110, -90, -110}, {110, 90, 110}, s);
  b.Box({-40, -40, 110}, {40, 40, 220}, s);
  b.Box({-200, -10, -60}, {-110, 10, 60}, s);
  b.Box({110, -10, -60}, {200, 10, 60}, s);
}

// Copies the arguments into the closure, so each model keeps its own values.
template <class F, class... A> std::function<void(MeshBuilder&)> With(F f, A... a) {
  return [=](MeshBuilder& b) { f(b, a...); };
}

std::vector<ModelDef> Build() {
  std::vector<ModelDef> m = {
      {"HERO.3DO", HeroPose({})},
      {"HEROWLK1.3DO", HeroPose({.FootL = 45,
                                 .FootR = -45,
                                 .LiftL = 10,
                                 .ArmL = 8,
                                 .ArmR = -8,
                                 .ReachL = -30,
                                 .ReachR = 30,
                                 .Bob = 6})},
      {"HEROWLK2.3DO", HeroPose({.Bob = -4})},
      {"HEROWLK3.3DO", HeroPose({.FootL = -45,
                                 .FootR = 45,
                                 .LiftR = 10,
                                 .ArmL = -8,
                                 .ArmR = 8,
                                 .ReachL = 30,
                                 .ReachR = -30,
                                 .Bob = 6})},
      {"HEROWLK4.3DO", HeroPose({.Bob = -4, .Look = -3})},
      {"HEROFALL.3DO", HeroPose({.FootL = 10,
                                 .FootR = -10,
                                 .LiftL = -10,
                                 .LiftR = -10,
                                 .ArmL = 70,
                                 .ArmR = 70,
                                 .Look = 10})},
      {"HEROCRCH.3DO", HeroPose({.ArmL = -20, .ArmR = -20, .SquashY = 0.72f, .Look = -6})},
      {"HERODEAD.3DO",
       HeroPose(
           {.FootL = -30, .FootR = 30, .ArmL = -30, .ArmR = -30, .SquashY = 0.35f, .Look = -20})},
      {"HEROLAD1.3DO", HeroPose({.LiftL = 40, .ArmL = 80, .ArmR = 20, .ReachL = 60, .ReachR = 60})},
      {"HEROLAD2.3DO", HeroPose({.LiftR = 40, .ArmL = 20, .ArmR = 80, .ReachL = 60, .ReachR = 60})},
      {"HEROSHOT.3DO", HeroPose({.FootL = 30, .ArmL = 20, .ArmR = 30, .ReachL = 70, .ReachR = 90})},
      {"SHADOW.3DO", Shadow},
      {"SKYDAY.3DO", SkyDay},
      {"SKYDUSK.3DO", SkySunset},
      {"SKYNIGHT.3DO", SkyNight},
      {"SKYSTORM.3DO", SkyStorm},
      {"LADDER.3DO", Ladder},
      {"LEVER.3DO", With(Lever, -35.0f, false)},
      {"LEVERON.3DO", With(Lever, 35.0f, true)},
      {"DOOR.3DO", With(Door, "door", RampWood, 0.0f)},
      {"DOORMTL.3DO", With(Door, "door_metal", RampStone, 0.0f)},
      {"SPRING.3DO", Spring},
      {"LIGHT.3DO", LightSwitch},
      {"KEYBLOCK.3DO", KeyBlock},
      {"SENSOR.3DO", SensorBlock},
      {"SPIKES.3DO", Spikes},
      {"LAVAPOOL.3DO", LavaPool},
      {"CRATE.3DO", Crate},
      {"PORTAL.3DO", Portal},
      {"TUFT.3DO", Tuft},
      {"TREE.3DO", Tree},
      {"RAMP.3DO", Ramp},
      {"SLAB.3DO", Slab},
      {"PILLAR.3DO", Pillar},
      {"GLASS.3DO", Glass},
      {"BIRD1.3DO", With(Bird, 1.0f)},
      {"BIRD2.3DO", With(Bird, -0.6f)},
      {"podium.3do", Podium},
      {"flag.3do", FlagMesh},
  };
  for (int f = 0; f < 4; ++f) {
    std::string n = std::to_string(f + 1);
    // Lever frames lie between off (-35) and on (35): -21, -7, 7 and 21 degrees. The knob turns to
    // the on colour from the third frame.
    m.push_back({"LEVERT" + n + ".3DO", With(Lever, -35.0f + 70.0f * (f + 1) / 5, f >= 2)});
    m.push_back({"TORCH" + n + ".3DO", With(Torch, f / 4.0f)});
    m.push_back({"FAN" + n + ".3DO", With(Fan, 22.5f * f)});
    // Eased lift of 90 * (1 - cos(pi f / 2)): 0, 90, 180, then 90 going back down.
    m.push_back(
        {"PLATF" + n + ".3DO", With(Platform, 180 * (1 - std::cos(Pi * f / 2)) / 2 * 1.0f)});
    m.push_back({"CRYST" + n + ".3DO", With(Crystal, 15.0f * f)});
  }
  for (int f = 0; f < 5; ++f) {
    std::string n = std::to_string(f + 1);
    // Five frames: the drop runs 0, 125, ..., 500, and the scale runs 1 down to 0. The scale is
    // floored at 0.04 so the last box never collapses to a point. RISE runs the same scales in
    // reverse.
    float drop = 500.0f * f / 4, scale = 1 - f / 4.0f;
    m.push_back({"DOORA" + n + ".3DO", With(Door, "door", RampWood, drop)});
    m.push_back({"DOORM" + n + ".3DO", With(Door, "door_metal", RampStone, drop)});
    m.push_back(
        {"DIG" + n + ".3DO", With(EarthCrumble, std::max(0.04f, scale), "earth", RampEarth)});
    m.push_back(
        {"RISE" + n + ".3DO", With(EarthCrumble, std::max(0.04f, 1 - scale), "earth", RampEarth)});
    m.push_back(
        {"SANDDIG" + n + ".3DO", With(EarthCrumble, std::max(0.04f, scale), "sand", RampSand)});
  }
  for (int f = 0; f < 8; ++f) {
    std::string n = std::to_string(f + 1);
    // Eight yaws 45 degrees apart make a full turn.
    float yaw = 45.0f * f;
    m.push_back({"INGOT" + n + ".3DO", With(Spinner, yaw, IngotBody)});
    m.push_back({"HEART" + n + ".3DO", With(Spinner, yaw, HeartBody)});
    m.push_back({"TIMER" + n + ".3DO", With(Spinner, yaw, HourglassBody)});
  }
  std::vector<ModelDef> fixed = {
      {"3do/Game/Transi1.3do", WipeColumns, true},
      {"3do/Game/Transi2.3do", WipeClock, true},
      {"3do/Game/Transi3.3do", WipeShutters, true},
      {"3do/editor/select.3do", SelectMarker, true},
      {"3do/editor/start.3do", StartMarker, true},
      {"3do/editor/clip.3do", ClipMarker, true},
      {"3do/editor/event.3do", EventMarker, true},
      {"3do/editor/eventA.3do", AreaMarker, true},
      {"3do/editor/eventP.3do", PlayerAreaMarker, true},
      {"3do/editor/exit.3do", ExitMarker, true},
      {"3do/editor/sentry.3do", SentryMarker, true},
  };
  // These are appended after all the named and animated models.
  m.insert(m.end(), fixed.begin(), fixed.end());
  return m;
}

} // namespace

const std::vector<ModelDef>& AllModels() {
  // Built on the first call and shared afterward; C++ initialises a function-local static once,
  // even when several threads call at the same time.
  static const std::vector<ModelDef> models = Build();
  return models;
}

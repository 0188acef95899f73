// Meshes as the ".3do" files hold them, and a builder for closed shapes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/image.h"

struct Face3do {
  uint16_t V1 = 0, V2 = 0, V3 = 0, Material = 0, Orientation = 0, DoubleSided = 0, Kind = 3,
           Transparency = 0;
};

struct Mesh3do {
  std::vector<int32_t> X, Y, Z;
  std::vector<Face3do> Faces;
};

Bytes Encode3do(const Mesh3do& mesh);
// False for a file shorter than its counts say.
bool Decode3do(const Bytes& file, Mesh3do& mesh);

struct Vec3 {
  float X = 0, Y = 0, Z = 0;
};

// What a face shows: a texture in high detail, a flat colour in low detail (and in high
// detail when no texture is named).
struct Surface {
  int Texture = -1; // texture number, -1: flat colour only
  uint8_t Colour = 0;
  bool Keyed = false;
  bool DoubleSided = false;
  int Transparency = 0;
};

// Builds a mesh in detail High or Low. Vertices pass through the current placement:
// scaled, turned about y by Yaw degrees, then moved by Origin.
class MeshBuilder {
public:
  explicit MeshBuilder(bool high) : High(high) {}
  bool High;
  Vec3 Origin;
  float Yaw = 0, Roll = 0; // degrees; roll turns about z before the yaw
  Vec3 Scale{1, 1, 1};
  // Flat faces get a lighter or darker step of their ramp by the way they face: the
  // renderers light by distance only, so without it the sides of a flat-coloured box would
  // melt into one.
  bool BakeLight = true;

  int Vertex(Vec3 p);
  // A quad a (top-left), b (top-right), c (bottom-right), d (bottom-left) as seen from the
  // side it faces. It faces away from `inside` (or toward it when inward is set); when
  // the corners are given the other way round, the texture is mirrored to keep it facing.
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Surface& s, Vec3 inside, bool inward = false);
  void Triangle(Vec3 a, Vec3 b, Vec3 c, const Surface& s, Vec3 inside, bool inward = false);
  // Axis-aligned box; sides in the order -z, +x, +z, -x, top, bottom.
  void Box(Vec3 lo, Vec3 hi, const Surface (&sides)[6]);
  void Box(Vec3 lo, Vec3 hi, const Surface& all);
  // Upright cylinder (or cone when r1 differs from r0) around the y axis through centre.
  void Cylinder(Vec3 base, float r0, float r1, float height, int segments, const Surface& side,
                const Surface& caps);
  // Ellipsoid with radii r, `rings` bands from bottom to top; bands colour-graded by `band`.
  void Ellipsoid(Vec3 centre, Vec3 r, int segments, int rings, const Surface& s);
  Mesh3do Take();

private:
  Vec3 Place(Vec3 p) const;
  uint8_t BakedColour(int a, int b, int c, uint8_t colour) const;
  void Emit(int a, int b, int c, const Surface& s, int orientation);
  Mesh3do M;
};

Surface Flat(uint8_t colour, int transparency = 0, bool doubleSided = false);
Surface Textured(const std::string& texture, uint8_t colour);

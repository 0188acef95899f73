// The ".3do" writer and reader, and the mesh builder.
#include "tools/content/mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/content/textures.h"

namespace {

constexpr float Pi = 3.14159265f;

// Appends the low `bytes` bytes of v, least significant first.
void Put(Bytes& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Reads little-endian with no bounds check; Decode3do checks the size before calling it.
uint32_t Get(const Bytes& in, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(in[at + i]) << (8 * i);
  return v;
}

Vec3 Sub(Vec3 a, Vec3 b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
float Dot(Vec3 a, Vec3 b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

} // namespace

// Layout: two 16-bit counts, then every X, every Y and every Z as 32-bit values, then eight 16-bit
// words per face. For example, 8 vertices and 12 faces take 4 + 96 + 192 = 292 bytes.
Bytes Encode3do(const Mesh3do& mesh) {
  if (mesh.X.empty() || mesh.Faces.empty() || mesh.X.size() > 65536 || mesh.Faces.size() > 65536)
    throw std::runtime_error("a mesh needs 1 to 65536 vertices and faces");
  Bytes out;
  // Counts are stored minus one, so 1 is written as 0 and 65536 as 65535, which fits in 16 bits.
  Put(out, uint32_t(mesh.X.size() - 1), 2);
  Put(out, uint32_t(mesh.Faces.size() - 1), 2);
  for (const auto* axis : {&mesh.X, &mesh.Y, &mesh.Z})
    for (int32_t v : *axis) Put(out, uint32_t(v), 4);
  for (const Face3do& f : mesh.Faces)
    for (uint16_t w :
         {f.V1, f.V2, f.V3, f.Material, f.Orientation, f.DoubleSided, f.Kind, f.Transparency})
      Put(out, w, 2);
  return out;
}

bool Decode3do(const Bytes& file, Mesh3do& mesh) {
  if (file.size() < 4) return false;
  size_t n = Get(file, 0, 2) + 1, m = Get(file, 2, 2) + 1;
  // Checks the size up front so every Get below stays inside the file. Extra bytes after the faces
  // are ignored. `mesh` is left untouched when this check fails.
  if (file.size() < 4 + 12 * n + 16 * m) return false;
  mesh = {};
  for (auto* axis : {&mesh.X, &mesh.Y, &mesh.Z}) {
    // The axes lie one after another: X at 4, Y at 4 + 4n, Z at 4 + 8n.
    size_t base = 4 + 4 * n * size_t(axis == &mesh.Y ? 1 : axis == &mesh.Z ? 2 : 0);
    for (size_t i = 0; i < n; ++i) axis->push_back(int32_t(Get(file, base + 4 * i, 4)));
  }
  for (size_t i = 0; i < m; ++i) {
    size_t at = 4 + 12 * n + 16 * i;
    uint16_t w[8];
    for (int k = 0; k < 8; ++k) w[k] = uint16_t(Get(file, at + 2 * k, 2));
    mesh.Faces.push_back({w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]});
  }
  return true;
}

Surface Flat(uint8_t colour, int transparency, bool doubleSided) {
  Surface s;
  s.Colour = colour;
  s.Transparency = transparency;
  s.DoubleSided = doubleSided;
  return s;
}

// Throws unless WorldTextures holds the name. A keyed texture is also made double-sided.
Surface Textured(const std::string& texture, uint8_t colour) {
  const TextureEntry* t = WorldTextures().Find(texture);
  if (!t) throw std::runtime_error("no texture named " + texture);
  Surface s;
  s.Texture = t->Number;
  s.Colour = colour;
  s.Keyed = t->Keyed;
  s.DoubleSided = t->Keyed;
  return s;
}

// Scales, rolls about z, yaws about y, then moves by Origin; angles are in degrees. For example,
// Yaw 90 takes (1,0,0) to (0,0,-1).
Vec3 MeshBuilder::Place(Vec3 p) const {
  p = {p.X * Scale.X, p.Y * Scale.Y, p.Z * Scale.Z};
  float r = Roll * Pi / 180, cr = std::cos(r), sr = std::sin(r);
  p = {p.X * cr - p.Y * sr, p.X * sr + p.Y * cr, p.Z};
  float a = Yaw * Pi / 180, c = std::cos(a), s = std::sin(a);
  return {p.X * c + p.Z * s + Origin.X, p.Y + Origin.Y, -p.X * s + p.Z * c + Origin.Z};
}

// Every call appends a new vertex, even at a point already used. Coordinates are rounded to
// integers, and the new index is returned.
int MeshBuilder::Vertex(Vec3 p) {
  p = Place(p);
  M.X.push_back(int32_t(std::lround(p.X)));
  M.Y.push_back(int32_t(std::lround(p.Y)));
  M.Z.push_back(int32_t(std::lround(p.Z)));
  return int(M.X.size()) - 1;
}

// Takes the normal from the already placed, rounded vertices. Colours from 16 up are ramps of 16
// steps: the ramp is (colour-16)/16 and the step is (colour-16)%16. Colours below 16 and
// degenerate faces keep their colour.
uint8_t MeshBuilder::BakedColour(int a, int b, int c, uint8_t colour) const {
  if (!BakeLight || colour < 16) return colour;
  auto at = [&](int i) { return Vec3{float(M.X[i]), float(M.Y[i]), float(M.Z[i])}; };
  Vec3 n = Cross(Sub(at(b), at(a)), Sub(at(c), at(a)));
  float length = std::sqrt(Dot(n, n));
  if (length <= 0) return colour;
  n = {n.X / length, n.Y / length, n.Z / length};
  // Tops three steps lighter, bottoms three darker, the left a step lighter, the right a
  // step darker: the three sides seen from any corner differ.
  int step = (colour - 16) % 16 + int(std::lround(3 * n.Y - 1.2f * n.X - 0.4f * n.Z));
  // For example, colour 56 is ramp 2, step 8. A top face (n.Y = 1) adds 3, which gives 59. The
  // clamp keeps the step inside its own ramp, so a step of 14 on a top face stops at 15.
  return uint8_t(16 + (colour - 16) / 16 * 16 + std::clamp(step, 0, 15));
}

// A face is textured only in High detail with a texture set. Kind is 1 for a keyed texture, 0 for
// another texture and 3 for a flat colour. Orientation is 0 for a quad's first triangle and 1 for
// its second.
void MeshBuilder::Emit(int a, int b, int c, const Surface& s, int orientation) {
  Face3do f;
  f.V1 = uint16_t(a), f.V2 = uint16_t(b), f.V3 = uint16_t(c);
  bool textured = High && s.Texture >= 0;
  f.Material = uint16_t(textured ? s.Texture : BakedColour(a, b, c, s.Colour));
  f.Kind = uint16_t(textured ? (s.Keyed ? 1 : 0) : 3);
  f.Orientation = uint16_t(orientation);
  f.DoubleSided = s.DoubleSided ? 1 : 0;
  f.Transparency = uint16_t(s.Transparency);
  M.Faces.push_back(f);
}

// Compares the placed normal of a, b, c with the direction from `inside` to the middle of diagonal
// a-c to choose the winding. Then it adds four new vertices and the triangles a, b, c and c, d, a.
void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Surface& s, Vec3 inside, bool inward) {
  Vec3 pa = Place(a), pb = Place(b), pc = Place(c), pi = Place(inside);
  Vec3 n = Cross(Sub(pb, pa), Sub(pc, pa));
  Vec3 mid = {(pa.X + pc.X) / 2 - pi.X, (pa.Y + pc.Y) / 2 - pi.Y, (pa.Z + pc.Z) / 2 - pi.Z};
  bool facing = Dot(n, mid) >= 0;
  if (inward) facing = !facing;
  // Swapping both pairs gives b, a, d, c, which still goes round the quad but the other way, so
  // the winding flips and the texture is mirrored.
  if (!facing) std::swap(a, b), std::swap(c, d);
  int ia = Vertex(a), ib = Vertex(b), ic = Vertex(c), id = Vertex(d);
  Emit(ia, ib, ic, s, 0);
  Emit(ic, id, ia, s, 1);
}

void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, const Surface& s, Vec3 inside, bool inward) {
  Vec3 pa = Place(a), pb = Place(b), pc = Place(c), pi = Place(inside);
  Vec3 n = Cross(Sub(pb, pa), Sub(pc, pa));
  Vec3 mid = {(pa.X + pb.X + pc.X) / 3 - pi.X, (pa.Y + pb.Y + pc.Y) / 3 - pi.Y,
              (pa.Z + pb.Z + pc.Z) / 3 - pi.Z};
  bool facing = Dot(n, mid) >= 0;
  if (inward) facing = !facing;
  // Swapping b and c reverses the winding.
  if (!facing) std::swap(b, c);
  int ia = Vertex(a), ib = Vertex(b), ic = Vertex(c);
  Emit(ia, ib, ic, s, 0);
}

// m is the box's centre, so each side faces outward.
void MeshBuilder::Box(Vec3 lo, Vec3 hi, const Surface (&sides)[6]) {
  Vec3 m = {(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2, (lo.Z + hi.Z) / 2};
  float x0 = lo.X, y0 = lo.Y, z0 = lo.Z, x1 = hi.X, y1 = hi.Y, z1 = hi.Z;
  Quad({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, sides[0], m);
  Quad({x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0}, sides[1], m);
  Quad({x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}, sides[2], m);
  Quad({x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, sides[3], m);
  Quad({x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, sides[4], m);
  Quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, sides[5], m);
}

void MeshBuilder::Box(Vec3 lo, Vec3 hi, const Surface& all) {
  const Surface s[6] = {all, all, all, all, all, all};
  Box(lo, hi, s);
}

// Each segment adds a side quad, or a side triangle to the apex once r1 is 0.5 or less. It also
// adds a base cap triangle fanned from the base centre, and a top cap only while the top has a
// radius. The mid-height point on the axis serves as `inside`.
void MeshBuilder::Cylinder(Vec3 base, float r0, float r1, float height, int segments,
                           const Surface& side, const Surface& caps) {
  Vec3 centre = {base.X, base.Y + height / 2, base.Z};
  Vec3 top = {base.X, base.Y + height, base.Z};
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * Pi * i / segments, a1 = 2 * Pi * (i + 1) / segments;
    Vec3 b0 = {base.X + r0 * std::cos(a0), base.Y, base.Z + r0 * std::sin(a0)};
    Vec3 b1 = {base.X + r0 * std::cos(a1), base.Y, base.Z + r0 * std::sin(a1)};
    Vec3 t0 = {base.X + r1 * std::cos(a0), top.Y, base.Z + r1 * std::sin(a0)};
    Vec3 t1 = {base.X + r1 * std::cos(a1), top.Y, base.Z + r1 * std::sin(a1)};
    if (r1 > 0.5f)
      Quad(t0, t1, b1, b0, side, centre);
    else
      Triangle(top, b1, b0, side, centre);
    Triangle(base, b0, b1, caps, centre);
    if (r1 > 0.5f) Triangle(top, t1, t0, caps, centre);
  }
}

void MeshBuilder::Ellipsoid(Vec3 c, Vec3 r, int segments, int rings, const Surface& s) {
  auto at = [&](int i, int j) {
    float lon = 2 * Pi * i / segments, lat = -Pi / 2 + Pi * j / rings;
    return Vec3{c.X + r.X * std::cos(lat) * std::cos(lon), c.Y + r.Y * std::sin(lat),
                c.Z + r.Z * std::cos(lat) * std::sin(lon)};
  };
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < segments; ++i) {
      Vec3 a = at(i, j + 1), b = at(i + 1, j + 1), cc = at(i + 1, j), d = at(i, j);
      // In the bottom band, cc and d both sit at the south pole, so one triangle covers the cell.
      // In the top band, a and b meet at the north pole in the same way.
      if (j == 0)
        Triangle(a, b, cc, s, c);
      else if (j == rings - 1)
        Triangle(a, cc, d, s, c);
      else
        Quad(a, b, cc, d, s, c);
    }
}

// Moves the mesh out, so it is called once, after the last shape.
Mesh3do MeshBuilder::Take() {
  return std::move(M);
}

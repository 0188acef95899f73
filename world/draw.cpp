// The world's frame.
#include "world/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/g3d.h"
#include "media/frame_clock.h"
#include "media/frame_log.h"
#include "media/numbers.h"
#include "world/collision.h"
#include "world/cube.h"
#include "world/events.h"
#include "world/level.h"
#include "world/objects.h"
#include "world/world_sound.h"

namespace {

// Steps the world and queues what the camera may see for the G3D engine. DrawWorld runs
// UpdateWorld and then DrawWorldAsItStands. That function resets the face meshes, clears the
// screen, renders the sky on its own and sets the real camera and light. It then queues
// animations, movers and grid cells within Reach cells of the camera's cell, and rendering that
// queue is left to the caller. Cube cells reuse Level.FaceMeshes: ShapeCube sets their heights and
// SetFaceMaterial their material right before each add. CellVisible drops cells hidden behind
// opaque cubes. Reach counts cells on each axis.
constexpr int32_t Reach = 16; // cells drawn around the camera on each axis

struct AxisRange {
  int32_t From, To; // inclusive
};

// The low end stops at 0 and the high end at size. Camera cell 20 in a size of 100 gives 4..36;
// camera cell 10 gives 0..26.
AxisRange RangeAround(int32_t cameraCell, int32_t size) {
  return {cameraCell < Reach ? 0 : cameraCell - Reach, std::min(size, cameraCell + Reach)};
}

bool IsCube(int32_t x, int32_t y, int32_t z) {
  const BlocStuff& b = BlocAt(GetCell(Level, x, y, z));
  return !b.Empty && b.Cube;
}

// A stretched cube is deformed, so only an unstretched cube counts as opaque. This test is used
// only by CellVisible.
bool Opaque(int32_t x, int32_t y, int32_t z) {
  return IsCube(x, y, z) && GetStretch(Level, x, y, z) == 0;
}

void StartLoopSound(const BlocStuff& b, float x, float y, float z) {
  // This is called for every non-empty cell in range before any view test, so cells hidden from
  // view still start their loop sounds.
  if (b.LoopDue) PlayWorldSound(b.LoopSound, x, y, z, b.LoopVolume);
}

// The six faces of a cube at a position; faces toward another cube are left out when the
// cell is given.
void QueueCube(G3DStuff& g, int32_t bloc, int32_t x, int32_t y, int32_t z, int32_t light,
               int32_t transparency, const int32_t* cell) {
  // The rows follow face order A..F: -z, +x, +z, -x, +y, -y. That order matches FaceTable, so row
  // f is the neighbour behind face f.
  static const int32_t neighbours[6][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1},
                                           {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int32_t f = 0; f < 6; ++f) {
    if (cell &&
        IsCube(cell[0] + neighbours[f][0], cell[1] + neighbours[f][1], cell[2] + neighbours[f][2]))
      continue;
    // Sets the material of the one shared mesh for this object just before it is added.
    SetFaceMaterial(f, bloc);
    G3DAddMesh(Level.FaceMeshes[f], x, y, z, 0, 0, 0, light, transparency, g);
  }
}

void DrawAnims(G3DStuff& g, int32_t cx, int32_t cy, int32_t cz) {
  for (const CellAnimStuff& a : Level.Anims) {
    if (!a.Active) continue;
    const int32_t x = Rounded(a.X), y = Rounded(a.Y), z = Rounded(a.Z);
    // The test works in cells. An animation at x = 9000 is 17.58 cells out; with camera cell 2 the
    // gap is 15.58, which is below 16, so it is kept.
    if (std::fabs(x / 512.0 - cx) >= Reach || std::fabs(y / 512.0 - cy) >= Reach ||
        std::fabs(z / 512.0 - cz) >= Reach)
      continue;
    const BlocStuff& b = BlocAt(a.AnimBloc);
    G3DAddMesh(a.Mesh, x, y, z, 0, 0, 0, 0, b.Transparency, g);
    StartLoopSound(b, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  }
}

void DrawMovers(G3DStuff& g) {
  for (int32_t i = 0; i <= Level.MoverLast && i < ListSlots; ++i) {
    const MoverStuff& m = Level.Movers[i];
    const BlocStuff& b = BlocAt(m.Bloc);
    StartLoopSound(b, m.X, m.Y, m.Z);
    const int32_t x = Rounded(m.X), y = Rounded(m.Y), z = Rounded(m.Z);
    // Mover cubes get a null cell, so all six faces are drawn, with light 0. DrawMovers runs after
    // ResetFaceMeshes and before any ShapeCube of this frame, so mover cubes get the table's
    // undeformed heights.
    if (b.Cube)
      QueueCube(g, m.Bloc, x, y, z, 0, b.Transparency, nullptr);
    else
      G3DAddMesh(b.MorphMesh, x, y, z, 0, 0, 0, 0, b.Transparency, g);
  }
}

void DrawCells(G3DStuff& g, int32_t cx, int32_t cy, int32_t cz, const int32_t camera[3],
               const int32_t target[3]) {
  const AxisRange xs = RangeAround(cx, Level.SizeX), ys = RangeAround(cy, Level.SizeY),
                  zs = RangeAround(cz, Level.SizeZ);
  for (int32_t x = xs.From; x <= xs.To; ++x) {
    for (int32_t y = ys.From; y <= ys.To; ++y) {
      for (int32_t z = zs.From; z <= zs.To; ++z) {
        const uint16_t bloc = GetCell(Level, x, y, z);
        BlocStuff& b = BlocAt(bloc);
        if (b.Empty) continue;
        const float px = CellCentre(x), py = CellCentre(y), pz = CellCentre(z);
        StartLoopSound(b, px, py, pz);
        // The frustum test runs first; the line-of-sight walk runs only for cells that pass it.
        if (!G3DInView(1280, g, px, py, pz) ||
            !CellVisible(camera[0], camera[1], camera[2], x, y, z, target[0], target[1], target[2]))
          continue;
        const bool targeted = x == target[0] && y == target[1] && z == target[2];
        // A diggable cell at the target is drawn at light -80 to mark it. Any other cell gets its
        // light less 128, so light 200 gives 72.
        const int32_t light = targeted && b.Dig ? -80 : GetLight(Level, x, y, z) - 128;
        const int32_t cell[3] = {x, y, z};
        if (b.Cube) {
          // Shaping must come before queuing so the shared meshes hold this cell's corner heights.
          ShapeCube(x, y, z);
          QueueCube(g, bloc, static_cast<int32_t>(px), static_cast<int32_t>(py),
                    static_cast<int32_t>(pz), light, b.Transparency, cell);
        } else {
          G3DAddMesh(b.MorphMesh, static_cast<int32_t>(px), static_cast<int32_t>(py),
                     static_cast<int32_t>(pz), 0, 0, 0, light, b.Transparency, g);
        }
      }
    }
  }
}

} // namespace

void DrawQueuedFaces(G3DStuff& g) {
  // The timer covers the whole scope, so it times G3DRenderFaces.
  StageTimer timer(FrameStage::Draw);
  G3DRenderFaces(g);
}

void UpdateWorld(G3DStuff& g) {
  StageTimer timer(FrameStage::World);
  // A texture moves on every 80 ms, as often as after 66 ms at frames of RuleFrame; the
  // time over counts toward the next step, so textures flow alike at every frame rate.
  for (int32_t n = TakePeriods(Level.TextureTick, 2 * RuleFrame, 0, 3); n > 0; --n)
    G3DAnimateTextures(g);
  StepObjects(LastTick);
  StepMovers();
  StepHoles();
  StepAnims();
  RunEvents(LastTick);
}

void DrawWorld(G3DStuff& g, int32_t targetX, int32_t targetY, int32_t targetZ, float lightRadius,
               int32_t roll, int32_t pitch, int32_t yaw, float cameraX, float cameraY,
               float cameraZ) {
  UpdateWorld(g);
  DrawWorldAsItStands(g, targetX, targetY, targetZ, lightRadius, roll, pitch, yaw, cameraX, cameraY,
                      cameraZ);
}

void DrawWorldAsItStands(G3DStuff& g, int32_t targetX, int32_t targetY, int32_t targetZ,
                         float lightRadius, int32_t roll, int32_t pitch, int32_t yaw, float cameraX,
                         float cameraY, float cameraZ) {
  const int32_t camera[3] = {Trunc(cameraX), Trunc(cameraY), Trunc(cameraZ)};
  const int32_t target[3] = {targetX, targetY, targetZ};
  StageTimer timer(FrameStage::Queue);
  // This must come before DrawMovers so mover cubes are not drawn with a deformation left over
  // from the last frame.
  ResetFaceMeshes();
  // Clears to shade 255 when the table has that entry, otherwise to 0.
  G3DClearScreen(g.ShadeTable.size() > 255 ? g.ShadeTable[255] : 0, g);

  const SkyStuff& sky = Level.Skies[Level.Sky];
  if (sky.Mesh) {
    // The sky camera sits at the origin with only the view angles, so the sky turns with the view
    // but never moves. The sky is rendered at once, before any of the world is queued.
    G3DSetCamera(0, 0, 0, yaw, pitch, roll, g);
    G3DAddLight(0, 0, 0, g, 1000000);
    G3DAddMesh(sky.Mesh, 0, 0, 0, 0, 0, 0, 0, 0, g);
    DrawQueuedFaces(g);
  }
  G3DSetCamera(camera[0], camera[1], camera[2], yaw, pitch, roll, g);
  G3DAddLight(camera[0], camera[1], camera[2], g, Trunc(lightRadius));

  // Integer division truncates toward zero, so a coordinate of -100 gives cell 0.
  const int32_t cx = camera[0] / 512, cy = camera[1] / 512, cz = camera[2] / 512;
  DrawAnims(g, cx, cy, cz);
  DrawMovers(g);
  DrawCells(g, cx, cy, cz, camera, target);
}

bool CellVisible(int32_t a, int32_t b, int32_t c, int32_t i, int32_t j, int32_t k, int32_t targetX,
                 int32_t targetY, int32_t targetZ) {
  // The 64-bit values keep 512*i from overflowing for large cell indices. d runs from the cell's
  // centre to the camera.
  const int64_t d[3] = {int64_t{a} - (512 * int64_t{i} + 256),
                        int64_t{b} - (512 * int64_t{j} + 256),
                        int64_t{c} - (512 * int64_t{k} + 256)};
  // n is the largest whole-cell distance on any axis. A cell at most one cell away is always
  // visible.
  int64_t n = std::max({std::llabs(d[0] / 512), std::llabs(d[1] / 512), std::llabs(d[2] / 512)});
  if (n <= 1) return true;
  // At most Reach samples are taken along the way.
  n = std::min<int64_t>(n, Reach);
  const int32_t sx = (d[0] > 0) - (d[0] < 0), sy = (d[1] > 0) - (d[1] < 0),
                sz = (d[2] > 0) - (d[2] < 0);
  for (int64_t s = 1; s <= n; ++s) {
    // Sample s lies s/n of the way from the camera toward the cell centre. For a camera at x = 256
    // and cell 4, d[0] = -2048 and n = 4, so s = 1 gives qx = 768/512 = 1.
    const int32_t qx = static_cast<int32_t>((a - d[0] * s / n) / 512);
    const int32_t qy = static_cast<int32_t>((b - d[1] * s / n) / 512);
    const int32_t qz = static_cast<int32_t>((c - d[2] * s / n) / 512);
    if (qx == targetX && qy == targetY && qz == targetZ) return true;
    // sx, sy and sz point from the cell toward the camera. A sample blocks only when it and four
    // of its neighbours on that side are all opaque, so one gap lets the view through.
    if (Opaque(qx, qy, qz) && Opaque(qx + sx, qy, qz) && Opaque(qx, qy, qz + sz) &&
        Opaque(qx + sx, qy + sy, qz) && Opaque(qx, qy + sy, qz + sz))
      return false;
  }
  return true;
}

void SetFaceMaterial(int32_t face, int32_t bloc) {
  if (face < 0 || face > 5) return;
  MeshStuff* mesh = Level.FaceMeshes[face];
  if (!mesh) return;
  const BlocStuff& b = BlocAt(bloc);
  const uint8_t colours[6] = {b.FaceAColor, b.FaceBColor, b.FaceCColor,
                              b.FaceDColor, b.FaceEColor, b.FaceFColor};
  const uint8_t textures[6] = {b.FaceATexture, b.FaceBTexture, b.FaceCTexture,
                               b.FaceDTexture, b.FaceETexture, b.FaceFTexture};
  // Every face of the mesh gets the same material. HighDetail picks the texture index and textured
  // kind, or else the colour index and flat kind.
  for (int32_t f = 0; f <= mesh->LastFace; ++f) {
    mesh->Faces[f].Material = HighDetail ? textures[face] : colours[face];
    mesh->Faces[f].Kind = HighDetail ? KindTextured : KindFlat;
  }
}

void DrawShadow(G3DStuff& g, float x, float y, float z, int32_t yaw) {
  const int32_t cellX = CellOf(x), cellY = CellOf(y), cellZ = CellOf(z);
  // A shadow is drawn only when the position's own cell holds object 0.
  if (GetCell(Level, cellX, cellY, cellZ) != 0) return;
  // lx and lz are the position's offsets within its cell, used for the object bounds below.
  const int32_t lx = Trunc(x) - 512 * cellX, lz = Trunc(z) - 512 * cellZ;
  // Rows above the grid all read as object 0 and hold no mover: with object 0 empty the
  // search may start at the first of them.
  int32_t start = cellY - 1;
  if (start > Level.SizeY && BlocAt(0).Empty) start = Level.SizeY;
  for (int32_t row = start; row >= 0; --row) {
    bool found = false;
    double ground = 0;
    // The cell's own object counts as ground when the point lies inside its x and z bounds.
    BlocStuff& b = BlocAt(GetCell(Level, cellX, row, cellZ));
    if (!b.Empty && b.XMin <= lx && lx <= b.XMax && b.ZMin <= lz && lz <= b.ZMax) {
      ground = CellTop(cellX, row, cellZ, lz, lx) + 512.0 * row;
      found = true;
    }
    // A mover whose cell row is this row and whose bounds hold the point replaces the ground
    // height; the last such mover wins.
    for (int32_t i = 0; i <= Level.MoverLast && i < ListSlots; ++i) {
      const MoverStuff& m = Level.Movers[i];
      if (CellOf(m.Y) != row) continue;
      const BlocStuff& mb = BlocAt(m.Bloc);
      const double mx = x - m.X + 256, mz = z - m.Z + 256;
      if (mb.Empty || mx < mb.XMin || mx > mb.XMax || mz < mb.ZMin || mz > mb.ZMax) continue;
      ground = TopHeight(m.Bloc, mz, mx) + (m.Y - 256.0);
      found = true;
    }
    if (found) {
      // The search ends at the first row with ground, even if that ground is not below y. The
      // shadow is raised 5 units above the ground.
      if (ground < y)
        G3DAddMesh(Player.ShadowMesh, Trunc(x), Trunc(ground + 5), Trunc(z), yaw, 0, 0, 0, 0, g);
      return;
    }
  }
}

// The editor's two pictures: the level view from the orbiting editor camera with its
// markers and sentries, and the preview of the object the tools paint.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/editor.h"
#include "editor/mouse.h"
#include "editor/view.h"
#include "engine/palette.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/numbers.h"
#include "media/sound.h"
#include "world/cube.h"
#include "world/draw.h"
#include "world/sentries.h"

EditorMarkersStuff EditorMarkers;

namespace {

struct MarkerSlot {
  MeshStuff* EditorMarkersStuff::*Mesh;
  const char* File;
  uint8_t R, G, B;
  bool Opaque; // every face's own transparency cleared
};

const MarkerSlot MarkerSlots[] = {
    {&EditorMarkersStuff::Select, "3do/editor/select.3do", 255, 255, 255, true},
    {&EditorMarkersStuff::Start, "3do/editor/start.3do", 255, 255, 255, true},
    {&EditorMarkersStuff::Clip, "3do/editor/clip.3do", 0, 255, 255, true},
    {&EditorMarkersStuff::Event, "3do/editor/event.3do", 255, 0, 128, true},
    {&EditorMarkersStuff::ActionArea, "3do/editor/eventA.3do", 255, 0, 128, false},
    {&EditorMarkersStuff::PlayerArea, "3do/editor/eventP.3do", 0, 200, 200, false},
    {&EditorMarkersStuff::Exit, "3do/editor/exit.3do", 255, 255, 0, true},
    {&EditorMarkersStuff::PointA, "3do/editor/eventa.3do", 255, 0, 0, false},
    {&EditorMarkersStuff::PointB, "3do/editor/eventa.3do", 255, 0, 0, false},
};

void ColourMarker(MeshStuff* mesh, uint8_t colour, bool opaque) {
  if (!mesh) return;
  for (int32_t f = 0; f <= mesh->LastFace; ++f) {
    mesh->Faces[f].Kind = KindFlat;
    mesh->Faces[f].Material = colour;
    if (opaque) mesh->Faces[f].Transparency = 0;
  }
}

struct Window {
  int32_t Low[3], High[3];
  bool Holds(int32_t x, int32_t y, int32_t z) const {
    return x >= Low[0] && x <= High[0] && y >= Low[1] && y <= High[1] && z >= Low[2] &&
           z <= High[2];
  }
};

void AddMarker(MeshStuff* mesh, int32_t x, int32_t y, int32_t z, int32_t angle) {
  G3DAddMesh(mesh, x * CellSize + CellSize / 2, y * CellSize + CellSize / 2,
             z * CellSize + CellSize / 2, angle, 0, 0, 128, 0, MainView);
}

// Every cell of the box from (x1, y1, z1) to (x2, y2, z2), both corners included.
void AddBox(MeshStuff* mesh, int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2,
            int32_t z2) {
  const int32_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1, sz = z2 >= z1 ? 1 : -1;
  for (int32_t x = x1;; x += sx) {
    for (int32_t y = y1;; y += sy) {
      for (int32_t z = z1;; z += sz) {
        AddMarker(mesh, x, y, z, 0);
        if (z == z2) break;
      }
      if (y == y2) break;
    }
    if (x == x2) break;
  }
}

// Whether a command's box is small enough to mark cell by cell; its corners far beyond
// any grid are not (adding them to a cell could not even be counted).
bool BoxWorthMarking(const CommandStuff& c) {
  const int64_t far = 1 << 20;
  const int64_t a[6] = {c.A1, c.A2, c.A3, c.A4, c.A5, c.A6};
  for (int64_t v : a)
    if (v > far || v < -far) return false;
  const double cells = double(std::llabs(a[3] - a[0]) + 1) * double(std::llabs(a[4] - a[1]) + 1) *
                       double(std::llabs(a[5] - a[2]) + 1);
  return cells <= double(MaxMarkedBoxCells);
}

void AddEvents(const Window& w) {
  for (const EventStuff& e : Level.Events) {
    if (!w.Holds(e.X, e.Y, e.Z)) continue;
    AddMarker(EditorMarkers.Event, e.X, e.Y, e.Z, 0);
    if (e.Behaviour < 0 || e.Behaviour >= BehaviourCount) continue;
    for (const CommandStuff& c : Level.Behaviours[e.Behaviour].Commands) {
      if (c.Op < 1 || c.Op > 3) continue;
      MeshStuff* mesh = c.Op == 1 ? EditorMarkers.PlayerArea : EditorMarkers.ActionArea;
      if (!BoxWorthMarking(c)) continue;
      AddBox(mesh, e.X + c.A1, e.Y + c.A2, e.Z + c.A3, e.X + c.A4, e.Y + c.A5, e.Z + c.A6);
    }
  }
}

// Sentries within 16 cells of the eye: their marker and their shadow on the ground.
void AddSentries(const int32_t eyeCell[3]) {
  for (int32_t i = 1; i <= ActiveSentries(); ++i) {
    const SentryStuff& s = Level.Sentries[i];
    if (std::abs(s.CellX - eyeCell[0]) > 16 || std::abs(s.CellY - eyeCell[1]) > 16 ||
        std::abs(s.CellZ - eyeCell[2]) > 16)
      continue;
    const int32_t yaw = Rounded(s.Yaw);
    G3DAddMesh(EditorMarkers.Sentry, Trunc(s.X), Trunc(s.Y), Trunc(s.Z), -yaw, 0, 0, 128, 0,
               MainView);
    DrawShadow(MainView, s.X, s.Y, s.Z, -yaw - 8192);
  }
}

// A bar one cell long along an axis, its square section 2 * half wide: a piece of the wire
// box from A to B. Flat and seen from both sides.
void BuildEdge(MeshStuff*& mesh, int axis, uint8_t colour) {
  constexpr int32_t half = 10;
  const int32_t section[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  G3DNewMesh(mesh, 7, 7);
  if (!mesh) return;
  for (int32_t end = 0; end < 2; ++end)
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t v = end * 4 + k;
      const int32_t along = end * CellSize, u = section[k][0], w = section[k][1];
      int32_t* c[3] = {&mesh->X[v], &mesh->Y[v], &mesh->Z[v]};
      *c[axis] = along, *c[(axis + 1) % 3] = u, *c[(axis + 2) % 3] = w;
    }
  for (int32_t k = 0; k < 4; ++k) {
    const uint16_t a = static_cast<uint16_t>(k), b = static_cast<uint16_t>((k + 1) % 4);
    FaceStuff* f = &mesh->Faces[2 * k];
    f[0] = {a, b, static_cast<uint16_t>(b + 4), colour, 0, 1, KindFlat, 0};
    f[1] = {a, static_cast<uint16_t>(b + 4), static_cast<uint16_t>(a + 4), colour, 0, 1, KindFlat,
            0};
  }
}

// The wire box from A to B, the pieces near the eye: what the box tools will touch.
void AddBoxFromAToB(const Window& w) {
  if (PointA.X == FreeSlot || PointB.X == FreeSlot) return;
  const int32_t low[3] = {std::min(PointA.X, PointB.X), std::min(PointA.Y, PointB.Y),
                          std::min(PointA.Z, PointB.Z)};
  const int32_t high[3] = {std::max(PointA.X, PointB.X) + 1, std::max(PointA.Y, PointB.Y) + 1,
                           std::max(PointA.Z, PointB.Z) + 1};
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int corner = 0; corner < 4; ++corner) {
      int32_t cell[3];
      cell[u] = corner & 1 ? high[u] : low[u];
      cell[v] = corner & 2 ? high[v] : low[v];
      const int32_t from = std::max(low[axis], w.Low[axis] - 1);
      const int32_t to = std::min(high[axis], w.High[axis] + 1);
      for (cell[axis] = from; cell[axis] < to; ++cell[axis]) {
        if (!w.Holds(std::min(cell[0], w.High[0]), std::min(cell[1], w.High[1]),
                     std::min(cell[2], w.High[2])))
          continue;
        G3DAddMesh(EditorMarkers.Edge[axis], cell[0] * CellSize, cell[1] * CellSize,
                   cell[2] * CellSize, 0, 0, 0, 128, 0, MainView);
      }
    }
  }
}

// Room for the face under the pointer: a cube's side is two triangles, a mesh's face more.
constexpr int32_t HoverTriangles = 32;

// The face under the pointer, lifted a little toward the eye so it is not lost in the face.
void AddHover(uint8_t colour) {
  MeshStuff* mesh = EditorMarkers.Hover;
  if (!mesh || !Hover.Hit || Hover.Triangles.empty()) return;
  const float eye[3] = {float(MainView.CameraX), float(MainView.CameraY), float(MainView.CameraZ)};
  float toward[3], length = 0;
  for (int k = 0; k < 3; ++k) {
    toward[k] = eye[k] - Hover.Point[k];
    length += toward[k] * toward[k];
  }
  length = std::sqrt(length);
  if (!(length > 0)) return;
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(Hover.Triangles.size()), HoverTriangles);
  for (int32_t t = 0; t < n; ++t) {
    const std::array<float, 9>& tri = Hover.Triangles[t];
    for (int i = 0; i < 3; ++i) {
      const int32_t v = 3 * t + i;
      mesh->X[v] = Rounded(tri[3 * i] + 4 * toward[0] / length);
      mesh->Y[v] = Rounded(tri[3 * i + 1] + 4 * toward[1] / length);
      mesh->Z[v] = Rounded(tri[3 * i + 2] + 4 * toward[2] / length);
    }
    mesh->Faces[t] = {static_cast<uint16_t>(3 * t),
                      static_cast<uint16_t>(3 * t + 1),
                      static_cast<uint16_t>(3 * t + 2),
                      colour,
                      0,
                      1,
                      KindFlat,
                      0};
  }
  mesh->LastVertex = static_cast<uint16_t>(3 * n - 1);
  mesh->LastFace = static_cast<uint16_t>(n - 1);
  G3DAddMesh(mesh, Hover.Cell[0] * CellSize + CellSize / 2, Hover.Cell[1] * CellSize + CellSize / 2,
             Hover.Cell[2] * CellSize + CellSize / 2, 0, 0, 0, 128, 45, MainView);
}

uint8_t HoverColour = 0;

} // namespace

void LoadEditorMarkers() {
  PreviewView.FocalX = 146;
  PreviewView.FocalY = 140;
  G3DShareImages(MainView, PreviewView);
  G3DSetPalette(PreviewSurface, PreviewView);
  SetContentRoot(ProgramFolder.empty() ? ContentRoot() : ProgramFolder);
  for (const MarkerSlot& slot : MarkerSlots) {
    MeshStuff*& mesh = EditorMarkers.*slot.Mesh;
    G3DLoadMesh(slot.File, mesh);
    ColourMarker(mesh, NearestColour(MainView.ColourPalette.data(), slot.R, slot.G, slot.B, 1, 255),
                 slot.Opaque);
  }
  const uint8_t edge = NearestColour(MainView.ColourPalette.data(), 255, 64, 64, 1, 255);
  for (int axis = 0; axis < 3; ++axis) BuildEdge(EditorMarkers.Edge[axis], axis, edge);
  HoverColour = NearestColour(MainView.ColourPalette.data(), 255, 255, 96, 1, 255);
  G3DNewMesh(EditorMarkers.Hover, 3 * HoverTriangles - 1, HoverTriangles - 1);
  // Older content folders have no sentry marker; the sentries then show their shadow only.
  if (CanRead(ContentPath(SentryMarkerFile))) {
    G3DLoadMesh(SentryMarkerFile, EditorMarkers.Sentry);
    ColourMarker(EditorMarkers.Sentry,
                 NearestColour(MainView.ColourPalette.data(), 255, 128, 0, 1, 255), true);
  } else {
    G3DFreeMesh(EditorMarkers.Sentry);
  }
}

void EditorEye(int32_t bx, int32_t by, int32_t bz, int32_t yaw, int32_t pitch, int32_t dist,
               int32_t eye[3]) {
  eye[0] = bx + Rounded(G3DSin(16384 + yaw) * double(dist) * G3DCos(pitch));
  eye[1] = by + 60 + Rounded(G3DSin(pitch + 16384) * double(dist));
  eye[2] = bz + Rounded(G3DCos(16384 + yaw) * double(dist) * G3DCos(pitch));
}

void DrawLevelView() {
  const PlayerStuff& c = EditorCamera;
  const int32_t bx = Trunc(c.X), by = Trunc(c.Y), bz = Trunc(c.Z);
  const int32_t yaw = Trunc(c.Yaw), roll = Trunc(c.Roll), pitch = Trunc(ViewPitch);
  int32_t eye[3];
  EditorEye(bx, by, bz, yaw, pitch, Trunc(Zoom), eye);

  Window w;
  const int32_t sizes[3] = {Level.SizeX, Level.SizeY, Level.SizeZ};
  int32_t eyeCell[3];
  for (int axis = 0; axis < 3; ++axis) {
    eyeCell[axis] = eye[axis] / CellSize;
    w.Low[axis] = std::max(0, eyeCell[axis] - 16);
    w.High[axis] = std::min(sizes[axis], eyeCell[axis] + 16);
  }

  // The view runs the level's scripts on a world of its own; stopped, it shows the level
  // as built.
  if (AnimateLevel)
    InViewWorld([&] {
      DrawWorld(MainView, -1, -1, -1, c.LightLevel, roll, pitch, yaw + 32768, float(eye[0]),
                float(eye[1]), float(eye[2]));
    });
  else
    DrawWorldAsItStands(MainView, -1, -1, -1, c.LightLevel, roll, pitch, yaw + 32768, float(eye[0]),
                        float(eye[1]), float(eye[2]));

  UpdateHover();
  AddHover(HoverColour);
  int32_t p[3];
  PositionCell(p);
  AddMarker(EditorMarkers.Select, p[0], p[1], p[2], 0);
  // Turned as the game turns the hero at the start: by the angle within one turn, which
  // also keeps a file's extreme angle from overflowing when negated.
  if (w.Holds(Level.StartX, Level.StartY, Level.StartZ))
    AddMarker(EditorMarkers.Start, Level.StartX, Level.StartY, Level.StartZ,
              -(Level.StartAngle % 32768));
  if (PointA.X != FreeSlot && w.Holds(PointA.X, PointA.Y, PointA.Z))
    AddMarker(EditorMarkers.PointA, PointA.X, PointA.Y, PointA.Z, 0);
  if (PointB.X != FreeSlot && w.Holds(PointB.X, PointB.Y, PointB.Z))
    AddMarker(EditorMarkers.PointB, PointB.X, PointB.Y, PointB.Z, 0);
  AddBoxFromAToB(w);
  if (w.Holds(Level.ExitX, Level.ExitY, Level.ExitZ))
    AddMarker(EditorMarkers.Exit, Level.ExitX, Level.ExitY, Level.ExitZ, 0);
  for (const ClipSpotStuff& spot : Level.ClipSpots)
    if (w.Holds(spot.X, spot.Y, spot.Z)) AddMarker(EditorMarkers.Clip, spot.X, spot.Y, spot.Z, 0);
  AddEvents(w);
  AddSentries(eyeCell);

  G3DRenderFaces(MainView);
  UpdateAllSounds(MainView);
}

void DrawObjectPreview() {
  ResetFaceMeshes();
  G3DSetCamera(0, 0, -PreviewDistance, 0, 0, 0, PreviewView);
  G3DClearScreen(0, PreviewView);
  G3DAddLight(0, 0, 0, PreviewView, 10000);
  if (CurrentObject >= 0 && CurrentObject < BlocCount) {
    const BlocStuff& b = Level.Blocs[CurrentObject];
    if (b.Cube) {
      for (int32_t i = 0; i < 6; ++i) {
        SetFaceMaterial(i, CurrentObject);
        G3DAddMesh(Level.FaceMeshes[i], 0, 0, 0, PreviewYaw, 0, PreviewTilt, 0, 0, PreviewView);
      }
    } else {
      G3DAddMesh(b.MorphMesh, 0, 0, 0, PreviewYaw, 0, PreviewTilt, 0, 0, PreviewView);
    }
  }
  G3DRenderFaces(PreviewView);
}

void CopyShadeToPreview() {
  PreviewView.ShadeTable = MainView.ShadeTable;
}

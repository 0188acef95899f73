// The marker meshes of the editor's level view.
#pragma once

struct MeshStuff;

struct EditorMarkersStuff {
  MeshStuff* Select = nullptr;     // the cursor-position cell
  MeshStuff* Start = nullptr;      // the start cell, turned by the start angle
  MeshStuff* Clip = nullptr;       // each clip trigger
  MeshStuff* Event = nullptr;      // each event
  MeshStuff* ActionArea = nullptr; // cells of MAKEFALL and PUTOBJECT boxes
  MeshStuff* PlayerArea = nullptr; // cells of WAITFORPLAYER boxes
  MeshStuff* Exit = nullptr;
  MeshStuff* PointA = nullptr;
  MeshStuff* PointB = nullptr;
  MeshStuff* Sentry = nullptr; // each sentry, when the content has the mesh
  MeshStuff* Edge[3] = {};      // one cell's length of the box from A to B, along x, y, z
  MeshStuff* Hover = nullptr;   // the face under the pointer, made again each frame
};
extern EditorMarkersStuff EditorMarkers;

inline const char* const SentryMarkerFile = "3do/editor/sentry.3do";

// Behaviour boxes larger than this are not marked cell by cell: they would hold up the frame.
constexpr long long MaxMarkedBoxCells = 1 << 15;

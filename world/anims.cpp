// Animation of the object definitions and of single cells.
#include <cmath>

#include "engine/mesh.h"
#include "media/frame_clock.h"
#include "media/host.h"
#include "media/numbers.h"
#include "world/collision.h"
#include "world/objects.h"
#include "world/world_sound.h"

namespace {

// Frame i of an object; frames that were never loaded are missing meshes.
MeshStuff* FrameMesh(const BlocStuff& o, int32_t i) {
  if (i < 0 || i >= o.MeshCount || i >= MaxFrames) return nullptr;
  return o.Meshes[i];
}

bool FrameLoaded(const BlocStuff& o, int32_t i) {
  return i >= 0 && i < o.MeshCount && i < MaxFrames;
}

// Advances an animation position by this frame's share of speed; PrevFrame keeps the
// position before the last change of whole frame.
void AdvanceFrame(float& frame, float& prevFrame, float speed) {
  const float c = TimeScale(speed);
  if (Trunc(frame + c) != Trunc(frame)) prevFrame = frame;
  frame += c;
}

// The collision box of frame i moved toward frame j by t (t = 1: frame j's box).
void BlendBox(BlocStuff& o, int32_t i, int32_t j, float t) {
  auto blend = [&](const int32_t* values) {
    return values[i] + Trunc((values[j] - values[i]) * double(t));
  };
  o.XMin = blend(o.XMins);
  o.XMax = blend(o.XMaxs);
  o.YMin = blend(o.YMins);
  o.ZMin = blend(o.ZMins);
  o.ZMax = blend(o.ZMaxs);
  o.YMax1 = blend(o.YMax1s);
  o.YMax2 = blend(o.YMax2s);
  o.YMax3 = blend(o.YMax3s);
  o.YMax4 = blend(o.YMax4s);
}

void StepDefinition(BlocStuff& o, int32_t now) {
  o.LoopDue = false;
  if (o.LoopSound != nullptr && o.LoopDuration < TickSince(now, o.LoopTick)) {
    o.LoopTick = now;
    o.LoopDue = true;
  }
  AdvanceFrame(o.Frame, o.PrevFrame, o.Speed);
  // Wrapped into 0..MeshCount whatever the step, so a long frame or a negative speed
  // never takes a frame number past the loaded frames. Without frames it just grows.
  if (o.MeshCount > 0 && (o.Frame >= o.MeshCount || o.Frame < 0)) {
    o.Frame = std::fmod(o.Frame, float(o.MeshCount));
    if (o.Frame < 0) o.Frame += o.MeshCount;
    if (o.Frame >= o.MeshCount) o.Frame = 0;
  }
  const int32_t i = Trunc(o.PrevFrame), j = Trunc(o.Frame);
  const float t = o.Frame - j;
  const bool boxes = o.AnimateCollision && FrameLoaded(o, i) && FrameLoaded(o, j);
  if (o.Morph) {
    G3DMorphMesh(FrameMesh(o, i), FrameMesh(o, j), o.MorphMesh, t);
    if (boxes) BlendBox(o, i, j, t);
  } else {
    G3DCopyMesh(FrameMesh(o, j), o.MorphMesh);
    if (boxes) BlendBox(o, j, j, 0);
  }
}

} // namespace

void StepObjects(int32_t now) {
  for (BlocStuff& o : Level.Blocs) StepDefinition(o, now);
}

void RestartObjects(int32_t now) {
  for (BlocStuff& o : Level.Blocs) {
    o.Frame = o.PrevFrame = 0;
    o.LoopDue = true;
    o.LoopTick = now;
  }
}

void StartAnim(int32_t x, int32_t y, int32_t z, int32_t final, int32_t anim) {
  int32_t slot = ListSlots - 1;
  while (slot >= 0 && Level.Anims[slot].Active) --slot;
  if (slot < 0) {
    SetCell(Level, x, y, z, BlocIndex(final));
    return;
  }
  CellAnimStuff& a = Level.Anims[slot];
  const BlocStuff& o = BlocAt(anim);
  a.Active = true;
  a.X = CellCentre(x);
  a.Y = CellCentre(y);
  a.Z = CellCentre(z);
  PlayWorldSound(o.ActionSound, a.X, a.Y, a.Z, o.ActionVolume);
  a.AnimBloc = BlocIndex(anim);
  a.FinalBloc = BlocIndex(final);
  a.StartTick = GetTick();
  a.Frame = o.MeshCount >= 1 ? 1 : 0;
  a.PrevFrame = 0;
  // An animation without frames shows nothing rather than an earlier animation's mesh.
  if (FrameMesh(o, 0) != nullptr)
    G3DCopyMesh(FrameMesh(o, 0), a.Mesh);
  else
    G3DFreeMesh(a.Mesh);
  SetCell(Level, x, y, z, 0);
}

void FinishAnim(int32_t slot) {
  if (slot < 0 || slot >= ListSlots) return;
  CellAnimStuff& a = Level.Anims[slot];
  a.Active = false;
  SetCell(Level, CellOf(a.X), CellOf(a.Y), CellOf(a.Z), a.FinalBloc);
}

void StepAnims() {
  for (int32_t slot = 0; slot < ListSlots; ++slot) {
    CellAnimStuff& a = Level.Anims[slot];
    if (!a.Active) continue;
    const BlocStuff& o = BlocAt(a.AnimBloc);
    AdvanceFrame(a.Frame, a.PrevFrame, o.Speed);
    if (a.Frame < o.MeshCount) {
      const int32_t j = Trunc(a.Frame);
      G3DMorphMesh(FrameMesh(o, Trunc(a.PrevFrame)), FrameMesh(o, j), a.Mesh, a.Frame - j);
    } else {
      FinishAnim(slot);
    }
  }
}

// The clip player's frame.
#include "media/clip_player.h"

#include <cstring>

#include "content/bank.h"
#include "engine/g3d.h"
#include "media/frame_clock.h"
#include "media/frame_log.h"
#include "media/music.h"
#include "media/numbers.h"
#include "media/sound.h"
#include "world/clip_start.h"
#include "world/draw.h"
#include "world/level.h"

namespace {

// The light level of the hero at 100 % ambient light.
constexpr int32_t NormalLight = 8704;

// The meshes the actors are blended into, and which clip object each was copied from.
MeshStuff* ActorMeshes[2] = {};
const MeshStuff* ActorSources[2] = {};

float Between(int32_t a, int32_t b, float t) {
  return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

void DrawActors(const ClipStuff& clip, const KeyFrameStuff& frame, float t, G3DStuff& g) {
  for (int m = 0; m < 2; ++m) {
    const ClipActorStuff& actor = frame.Actors[m];
    if (actor.ObjectA == -1) continue;
    const MeshStuff* a =
        actor.ObjectA >= 0 && actor.ObjectA < 2 ? clip.Objects[actor.ObjectA] : nullptr;
    const MeshStuff* b = actor.ObjectB >= 0 && actor.ObjectB < 2 ? clip.Objects[actor.ObjectB] : a;
    if (!a) continue;
    if (!b) b = a;
    // A work mesh that held another object with as many vertices would keep its faces.
    if (ActorSources[m] != a) G3DCopyMesh(a, ActorMeshes[m]);
    ActorSources[m] = a;
    G3DMorphMesh(a, b, ActorMeshes[m], t);
    int32_t place[6];
    for (int i = 0; i < 6; ++i) place[i] = Trunc(Between(actor.PlaceA[i], actor.PlaceB[i], t));
    G3DAddMesh(ActorMeshes[m], place[0], place[1], place[2], 16384 - place[3], place[4], place[5],
               0, 0, g);
  }
}

// The bars have a camera of their own. The clip's camera is the engine's again afterwards:
// the sounds the world starts before the next frame's camera are heard from it, not from
// the bars' camera at the world's origin.
void DrawBars(G3DStuff& g) {
  const int32_t camera[6] = {g.CameraX,   g.CameraY,     g.CameraZ,
                             g.CameraYaw, g.CameraPitch, g.CameraRoll};
  float view[3][3];
  std::memcpy(view, g.ViewMatrix, sizeof view);
  G3DSetCamera(0, 0, 0, 0, 0, 0, g);
  G3DAddLight(0, 0, 0, g, 10000);
  // A wider view gets the bars further out to the left and more of them to the right.
  const int32_t left = Rounded(-300 / G3DArea(g).Width);
  for (int32_t x = left; x < -left; x += 1000) {
    G3DAddMesh(BankMeshes.Bar, x, 145, 200, 0, 0, 0, 0, 0, g);
    G3DAddMesh(BankMeshes.Bar, x, -245, 200, 0, 0, 0, 0, 0, g);
  }
  DrawQueuedFaces(g);
  g.CameraX = camera[0], g.CameraY = camera[1], g.CameraZ = camera[2];
  g.CameraYaw = camera[3], g.CameraPitch = camera[4], g.CameraRoll = camera[5];
  std::memcpy(g.ViewMatrix, view, sizeof view);
}

} // namespace

ClipPoseStuff ClipPose(const KeyFrameStuff& frame, float t) {
  ClipPoseStuff pose;
  for (int i = 0; i < 6; ++i) pose.Camera[i] = Between(frame.CameraA[i], frame.CameraB[i], t);
  const float ambient = Between(frame.AmbientA, frame.AmbientB, t);
  pose.Light = Rounded(static_cast<double>(ambient) * NormalLight) / 100;
  return pose;
}

std::vector<CaptionLine> CaptionLines(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '|')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  const float n = static_cast<float>(parts.size());
  std::vector<CaptionLine> lines;
  for (size_t k = 0; k < parts.size(); ++k)
    lines.push_back({parts[k], 0.825f - (n - 1) * 0.06f + static_cast<float>(k) * 0.06f});
  return lines;
}

void ShowClipFrame(LevelStuff& level, G3DStuff& g) {
  if (LastClip < 0 || LastClip >= ClipCount) {
    ClipPlaying = false;
    return;
  }
  ClipStuff& clip = level.Clips[LastClip];
  ClipStateStuff& s = ClipState;
  if (s.KeyFrame < 0 || s.KeyFrame > 1) s.KeyFrame = 0;
  int32_t elapsed = LastTick - s.KeyFrameStart;
  // A key frame of no duration is passed over at once.
  if (elapsed > clip.Frames[s.KeyFrame].Duration || clip.Frames[s.KeyFrame].Duration <= 0) {
    int32_t k = s.KeyFrame + 1;
    while (k <= 1 && clip.Frames[k].Duration <= 0) ++k;
    if (k > 1) {
      ClipPlaying = false;
      return;
    }
    s.KeyFrame = k;
    s.KeyFrameStart = LastTick;
    elapsed = 0;
    PlaySound(clip.Frames[k].Sample, false);
  }
  const KeyFrameStuff& frame = clip.Frames[s.KeyFrame];
  const float t = frame.Duration > 0 ? static_cast<float>(elapsed) / frame.Duration : 0;
  const ClipPoseStuff pose = ClipPose(frame, t);
  // No cell is the target of a cut-scene's camera.
  DrawWorld(g, -1, -1, -1, static_cast<float>(pose.Light), Trunc(pose.Camera[5]),
            Trunc(pose.Camera[4]), Trunc(pose.Camera[3]), pose.Camera[0], pose.Camera[1],
            pose.Camera[2]);
  DrawActors(clip, frame, t, g);
  DrawQueuedFaces(g);
  // The world's sounds follow the clip's camera as they follow the hero's in play.
  {
    StageTimer timer(FrameStage::Sound);
    UpdateAllSounds(g);
  }
  if (clip.Cinemascope) DrawBars(g);
  for (const CaptionLine& line : CaptionLines(frame.Text))
    DrawText(line.Text, 1, G3DArea(g).Left, line.Y, g);
}

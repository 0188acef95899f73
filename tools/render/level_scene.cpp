// Levels in scene files.
#include "tools/render/level_scene.h"

#include "content/bank.h"
#include "content/level_file.h"
#include "engine/g3d.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/numbers.h"
#include "world/cube.h"
#include "world/draw.h"
#include "world/level.h"
#include "world/sentries.h"

bool ReadSceneLevel(G3DStuff& g, const std::string& file, std::string& error) {
  // A name that is a readable file is used as a path; anything else is resolved in the content
  // root.
  const std::string path = CanRead(file) ? file : ContentPath(file);
  // The face meshes are built once, on the first read, while the first of them is still unset.
  if (!Level.FaceMeshes[0]) BuildFaceMeshes();
  // The bank goes into this scene's engine instance even when another one loaded it before.
  ForgetBank();
  ForgetFogColour();
  if (!ReadLevel(path, "High", g)) {
    // The message names the file as the scene gave it, not the resolved path.
    error = LevelFileMessage(file);
    return false;
  }
  return true;
}

// Behind the hero by the game's camera distance and half of it up, looking at it.
void StartCamera(int32_t& x, int32_t& y, int32_t& z, int32_t& yaw, int32_t& pitch) {
  const PlayerStuff& p = Player;
  const int32_t heading = Trunc(p.Yaw);
  // The point 512 units back along the hero's heading and 256 units up: if G3DSin gives 0 and
  // G3DCos gives 1, the camera sits at (X, Y + 256, Z - 512).
  const float cx = p.X - G3DSin(heading) * 512, cy = p.Y + 256, cz = p.Z - G3DCos(heading) * 512;
  float aimYaw = 0, aimPitch = 0;
  // Gives the yaw and pitch that look from that point at the hero's position.
  AimAngles(aimYaw, aimPitch, cx, cy, cz, p.X, p.Y, p.Z);
  x = Trunc(cx);
  y = Trunc(cy);
  z = Trunc(cz);
  yaw = Trunc(aimYaw);
  pitch = Trunc(aimPitch);
}

void QueueSceneLevel(G3DStuff& g, int32_t x, int32_t y, int32_t z, int32_t yaw, int32_t pitch,
                     int32_t roll) {
  const PlayerStuff& p = Player;
  DrawWorld(g, -1, -1, -1, p.LightLevel, roll, pitch, yaw, static_cast<float>(x),
            static_cast<float>(y), static_cast<float>(z));
  // The hero takes the light of the cell it stands in, offset by -128.
  const int32_t light = GetLight(Level, CellOf(p.X), CellOf(p.Y), CellOf(p.Z)) - 128;
  G3DAddMesh(p.StandMesh, Trunc(p.X), Trunc(p.Y), Trunc(p.Z), 16384 - Trunc(p.Yaw), 0, 0, light, 0,
             g);
  DrawShadow(g, p.X, p.Y, p.Z, -Trunc(p.Yaw) - 8192);
}

bool QueueLevel(G3DStuff& g, const std::string& file, bool fromStart, int32_t x, int32_t y,
                int32_t z, int32_t yaw, int32_t pitch, int32_t roll, std::string& error) {
  if (!ReadSceneLevel(g, file, error)) return false;
  // The camera and roll passed in are ignored here: the start camera replaces them and roll
  // becomes zero.
  if (fromStart) {
    StartCamera(x, y, z, yaw, pitch);
    roll = 0;
  }
  QueueSceneLevel(g, x, y, z, yaw, pitch, roll);
  return true;
}

// In-game shots: the program's level reader, bank loader, world drawing and software
// renderer, headless.
#include "tools/content/game_shots.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/bank.h"
#include "content/level_file.h"
#include "content/settings.h"
#include "content/title_lines.h"
#include "engine/g3d.h"
#include "engine/palette.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "media/content_path.h"
#include "media/numbers.h"
#include "world/cube.h"
#include "world/draw.h"
#include "world/level.h"

namespace {

// An engine instance of the given size with the bank loaded afresh into it and the fog set.
void StartWithBank(int width, int height, G3DStuff& g, HeadlessSurface& surface, uint8_t r,
                   uint8_t green, uint8_t b) {
  // Bank and fog are forgotten before loading, so each call starts from a fresh bank at "High"
  // detail. The palette goes to the surface before the fog colour is applied.
  G3DStart(width, height, g, &surface);
  ForgetBank();
  ForgetFogColour();
  LoadBank("Standard.bnk", "High", g);
  G3DSetPalette(&surface, g);
  ApplyFogColour(r, green, b, g);
}

Shot Capture(const std::string& title, HeadlessSurface& surface, G3DStuff& g) {
  G3DShowFrame(&surface, false, 0, 0, g.Width, g.Height, g);
  Shot s{title, Image(surface.Width, surface.Height), {}};
  s.Pixels.Pixels = surface.Pixels;
  // The surface palette is read as three planes of 256 entries, red first, then green, then blue.
  for (int i = 0; i < 256; ++i)
    s.Colours[i] = {surface.Palette[i], surface.Palette[256 + i], surface.Palette[512 + i]};
  return s;
}

// The level seen from behind and above its start, looking over the grid, with the hero.
Shot LevelShot(const std::string& level, const std::string& detail, HeadlessSurface& surface,
               G3DStuff& g) {
  if (!ReadLevel(ContentPath(level), detail, g)) throw std::runtime_error("cannot read " + level);
  int32_t yaw = Level.StartAngle;
  float hx = Player.X, hy = Player.Y, hz = Player.Z;
  float back = 900, up = 700;
  // The camera sits 900 units back along the start angle from the hero's position as it stands
  // after the level is read, and 700 units above it.
  float cx = hx - G3DSin(yaw) * back, cy = hy + up, cz = hz - G3DCos(yaw) * back;
  DrawWorld(g, -1, -1, -1, 8704, 0, -2600, yaw, cx, cy, cz);
  // The hero mesh and its shadow are added after the world, and one render then draws everything
  // that was added.
  G3DAddMesh(Player.StandMesh, int32_t(hx), int32_t(hy), int32_t(hz), 16384 - yaw, 0, 0, 0, 0, g);
  DrawShadow(g, hx, hy, hz, -yaw - 8192);
  G3DRenderFaces(g);
  return Capture(level + " " + detail, surface, g);
}

Shot TitleShot(HeadlessSurface& surface, G3DStuff& g) {
  G3DClearScreen(0, g);
  G3DDrawPicture(1, false, 0, (1 - 0.547f) / 2, (1 - 0.692f) / 2, 0.547f, 0.692f, g);
  const std::string press = "PRESS FIRE TO START";
  // Text x positions are screen fractions: (1 - width) / 2 centres each line.
  DrawText(press, 1, (1 - TextWidth(press, 1, g)) / 2, 0.85f, g);
  std::string first = Scramble(StoredTitleLines[0]), version = "VERSION 1.0 - 09/2001";
  DrawText(first, 0, (1 - TextWidth(first, 0, g)) / 2, 0.92f, g);
  DrawText(version, 0, (1 - TextWidth(version, 0, g)) / 2, 0.96f, g);
  return Capture("title", surface, g);
}

Shot OptionsShot(HeadlessSurface& surface, G3DStuff& g, int row) {
  // The level frame is drawn only as a background; its capture is discarded, and the options
  // picture and cursor are drawn over what remains on the surface.
  Shot level = LevelShot("LEVEL/LEVEL02.lev", "High", surface, g);
  (void)level;
  G3DDrawPicture(4, true, 0, 0, 0, 1, 1, g);
  // The cursor moves 0.072 of the screen per row, so row 2 puts it at 0.51.
  G3DDrawPicture(5, true, 0, 0.2f, 0.366f + 0.072f * row, 0.075f, 0.0708f, g);
  DrawText("X 5 Y 1 Z 2", 0, 0, 0, g);
  return Capture("options", surface, g);
}

Shot DemoShot(HeadlessSurface& surface, G3DStuff& g) {
  G3DClearScreen(0, g);
  G3DSetCamera(0, 0, 204, 0, 0, 0, g);
  G3DAddLight(0, 0, 0, g, 5000);
  G3DAddMesh(Player.StandMesh, 0, 120, 900, 0, 0, 0, 0, 0, g);
  G3DRenderFaces(g);
  // Picture 2 is drawn after the render, so it lies over the mesh.
  G3DDrawPicture(2, true, 0, 0, 0, 1, 1, g);
  return Capture("demonstration", surface, g);
}

Shot EndShot(HeadlessSurface& surface, G3DStuff& g) {
  // The fog is set to black here and is not restored within this function.
  ApplyFogColour(0, 0, 0, g);
  G3DClearScreen(0, g);
  int32_t e = 5000;
  // The camera stands on a circle of radius 1024 around the origin, at angle 5000.
  G3DSetCamera(Trunc(G3DCos(e) * 1024), 0, Trunc(G3DSin(e) * 1024), -e - 8192, 0, 0, g);
  G3DAddLight(0, 0, 0, g, 10000);
  G3DAddMesh(Player.StandMesh, 0, 60, 0, 0, 0, 0, 0, 0, g);
  G3DAddMesh(BankMeshes.Podium, 0, 0, 0, 0, 0, 0, 0, 0, g);
  G3DAddMesh(BankMeshes.Flag, 0, 0, 0, 0, 0, 0, 0, 0, g);
  G3DRenderFaces(g);
  DrawText("CONGRATULATIONS!", 1, (1 - TextWidth("CONGRATULATIONS!", 1, g)) / 2, 0.1f, g);
  DrawText("THE VORLIN TEAM", 0, (1 - TextWidth("THE VORLIN TEAM", 0, g)) / 2, 0.2f, g);
  return Capture("end", surface, g);
}

// Engine angle units of a direction: yaw from +z toward +x, pitch upward.
int32_t Angle(float y, float x) {
  // Radians are scaled so that pi maps to 16384: atan2(1, 0) gives 8192.
  return int32_t(std::lround(std::atan2(y, x) * 16384 / 3.1415));
}

Shot MeshShot(const std::string& name, HeadlessSurface& surface, G3DStuff& g) {
  MeshStuff* mesh = nullptr;
  G3DLoadMesh(name, mesh);
  float radius = 1;
  // The radius is the largest absolute coordinate over all vertices, never below 1.
  for (int i = 0; i <= mesh->LastVertex; ++i)
    radius = std::max({radius, std::fabs(float(mesh->X[i])), std::fabs(float(mesh->Y[i])),
                       std::fabs(float(mesh->Z[i]))});
  G3DClearScreen(NearestColour(g.MainPalette.data(), 44, 48, 62, 1, 254), g);
  // The framing is chosen from the name: "SKY" is seen from inside, "Transi" as a half fade, and
  // anything else as a cell object.
  bool sky = name.find("SKY") != std::string::npos;
  bool fade = name.find("Transi") != std::string::npos;
  if (sky) {
    G3DSetCamera(0, 0, 0, 0, 1400, 0, g);
    G3DAddLight(0, 0, 0, g, 1000000);
    G3DAddMesh(mesh, 0, 0, 0, 0, 0, 0, 0, 0, g);
  } else if (fade) {
    G3DClearScreen(NearestColour(g.MainPalette.data(), 150, 150, 156, 1, 254), g);
    mesh->LastFace = 7; // a fade half way: 8 of its 16 faces
    G3DSetCamera(0, 0, 0, 0, 0, 0, g);
    G3DAddLight(0, 0, 0, g, 10000);
    G3DAddMesh(mesh, 0, 0, 170, 0, 0, 0, 0, 0, g);
    mesh->LastFace = 15;
  } else {
    // Meshes up to 300 units keep the camera at (-250, 190, -410); a radius of 600 doubles it to
    // (-500, 380, -820) and doubles the light range too.
    float scale = std::max(radius, 300.0f) / 300;
    float cx = -250 * scale, cy = 190 * scale, cz = -410 * scale;
    G3DSetCamera(int32_t(cx), int32_t(cy), int32_t(cz), Angle(-cx, -cz),
                 Angle(-cy, std::hypot(cx, cz)), 0, g);
    G3DAddLight(int32_t(cx), int32_t(cy), int32_t(cz), g, int32_t(1800 * scale));
    G3DAddMesh(mesh, 0, 0, 0, 0, 0, 0, 0, 0, g);
  }
  G3DRenderFaces(g);
  G3DFreeMesh(mesh);
  // The title is the part after the last '/': "3DO/HIGH/HERO.3DO" gives "HERO.3DO". With no '/',
  // npos + 1 wraps to 0 and the whole name is kept.
  return Capture(name.substr(name.rfind('/') + 1), surface, g);
}

} // namespace

std::vector<Shot> MeshShots(const std::string& contentDir, const std::vector<std::string>& meshes,
                            int size) {
  // The host lives for this call only. Its fatal errors are rethrown as std::runtime_error, and,
  // unlike GameShots, its collected messages are not checked.
  HeadlessHost host;
  SetContentRoot(contentDir);
  std::vector<Shot> shots;
  try {
    G3DStuff g;
    HeadlessSurface surface;
    StartWithBank(size, size, g, surface, 44, 48, 62);
    for (const std::string& m : meshes) shots.push_back(MeshShot(m, surface, g));
  } catch (const HostFatalError& e) {
    throw std::runtime_error(e.what());
  }
  return shots;
}

std::vector<Shot> GameShots(const std::string& contentDir, int width, int height) {
  HeadlessHost host;
  SetContentRoot(contentDir);
  std::vector<Shot> shots;
  try {
    G3DStuff g;
    HeadlessSurface surface;
    // Face meshes are built before the bank is loaded and the shots are drawn.
    BuildFaceMeshes();
    StartWithBank(width, height, g, surface, 0, 0, 0);
    shots.push_back(TitleShot(surface, g));
    shots.push_back(DemoShot(surface, g));
    for (const char* level :
         {"LEVEL/LEVEL01.lev", "LEVEL/LEVEL02.lev", "LEVEL/LEVEL03.lev", "LEVEL/LEVEL04.lev"})
      shots.push_back(LevelShot(level, "High", surface, g));
    shots.push_back(OptionsShot(surface, g, 2));
    shots.push_back(EndShot(surface, g));
    // The two low-detail level shots come last, after the end screen's black fog.
    for (const char* level : {"LEVEL/LEVEL01.lev", "LEVEL/LEVEL03.lev"})
      shots.push_back(LevelShot(level, "Low", surface, g));
  } catch (const HostFatalError& e) {
    throw std::runtime_error(e.what());
  }
  // Any message collected by the host fails the whole call with the first message, even though
  // every shot was drawn.
  if (!host.Messages.empty()) throw std::runtime_error(host.Messages.front());
  return shots;
}

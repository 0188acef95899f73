// The play screen: the frame order, the camera that follows the hero, levels and lives.
#include <algorithm>
#include <cmath>

#include "content/bank.h"
#include "content/level_file.h"
#include "content/settings.h"
#include "game/game.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "media/frame_log.h"
#include "media/music.h"
#include "media/numbers.h"
#include "media/sound.h"
#include "world/clip_start.h"
#include "world/draw.h"
#include "world/hero.h"
#include "world/level.h"
#include "world/movebox.h"
#include "world/sentries.h"
#include "world/shell.h"

bool LevelTitleOn = false;
float LevelTitleOffset = 0.7f;
int32_t LevelTitleTick = 0;

namespace {

bool HeroInExit() {
  return CellOf(Player.X) == Level.ExitX && CellOf(Player.Y) == Level.ExitY &&
         CellOf(Player.Z) == Level.ExitZ;
}

double Distance(double ax, double ay, double az, double bx, double by, double bz) {
  return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by) + (az - bz) * (az - bz));
}

// The camera behind the hero eases toward its place and is pulled in when it lags.
void FollowHero() {
  PlayerStuff& p = Player;
  const float D = p.CameraDistance;
  const double d = Distance(p.X, p.Y, p.Z, p.CameraX, p.CameraY, p.CameraZ);
  const int32_t yaw = Trunc(p.Yaw), pitch = Trunc(p.Pitch);
  const double wantX = p.X - G3DSin(yaw) * G3DCos(pitch) * D;
  const double wantY = p.Y + d / 2 - G3DSin(pitch) * D;
  const double wantZ = p.Z - G3DCos(yaw) * G3DCos(pitch) * D;
  MoveBox(p.CameraX, p.CameraY, p.CameraZ, p.StepHeight, 280, 280,
          TimeScale(static_cast<float>((wantX - p.CameraX) / 10)),
          TimeScale(static_cast<float>((wantY - p.CameraY) / 5)),
          TimeScale(static_cast<float>((wantZ - p.CameraZ) / 10)));
  if (d <= D) return;
  const int32_t a = Rounded(p.CameraYaw), b = Rounded(p.CameraPitch);
  const double ux = G3DSin(a) * G3DCos(b), uy = G3DSin(b), uz = G3DCos(a) * G3DCos(b);
  const float pull = TimeScale(static_cast<float>((d - D) / 3));
  MoveBox(p.CameraX, p.CameraY, p.CameraZ, p.StepHeight, 280, 280, static_cast<float>(pull * ux),
          static_cast<float>(pull * uy), static_cast<float>(pull * uz));
  if (d - D > 768) {
    p.CameraX += static_cast<float>(512 * ux);
    p.CameraY += static_cast<float>(512 * uy);
    p.CameraZ += static_cast<float>(512 * uz);
  }
}

void FireClipSpots() {
  const int32_t cx = Trunc(Player.X) / 512, cy = Trunc(Player.Y) / 512, cz = Trunc(Player.Z) / 512;
  for (ClipSpotStuff& spot : Level.ClipSpots) {
    if (spot.X != cx || spot.Y != cy || spot.Z != cz || spot.Clip == LastClip) continue;
    StartClip(spot.Clip);
    if (spot.Clip >= 0 && spot.Clip < ClipCount && Level.Clips[spot.Clip].PlayedSingle)
      spot.X = FiredClipSpot;
  }
}

// The play screen's world before drawing: the sentries, the hero's keys, the countdown, the
// exit and the hero's moves. False when the frame ends here (a fade done, a level left).
bool PlayStep() {
  PlayerStuff& p = Player;
  SentryThink();
  if (std::fabs(p.LightLevel - p.TargetLight) > 1)
    p.LightLevel += TimeScale((p.TargetLight - p.LightLevel) / 10);

  if (FadeDone) {
    if (FadeAction == 1) {
      StartFade(-1);
      SetScreen(ScreenTitle);
    } else if (FadeAction == 2) {
      NextLevel();
    }
    return false;
  }

  if (p.StunLeft < 1) {
    HeroKeys();
    if (p.Dying) {
      p.Dying = false;
      --p.Lives;
      if (p.Lives < 0) return false; // the game-over fade is already running
      p.CameraDistance = p.SavedCameraDistance;
      const std::string name = CurrentLevelName();
      if (!name.empty() && StartLevel(name)) ShowStatus(std::to_string(p.Lives) + " LIVES LEFT");
    }
    if (Screen != ScreenPlay) return false; // a level that did not read led back to the title
  } else {
    p.StunLeft = std::max(p.StunLeft - FrameDelta, 0);
  }

  if (VideoPlaying) return false;
  if (!OptionsOpen) {
    MoveSentries();
    if (Level.TimerOn) {
      Level.TimerLeft -= FrameDelta;
      if (Level.TimerLeft < 0) {
        Level.TimerLeft = 0;
        Level.TimerOn = false;
        KillHero();
      }
    }
    if (HeroInExit() && !FadeOn) {
      FadeAction = 2;
      StartFade(+1);
    }
    HeroGravity();
    HeroStep();
  }
  return true;
}

} // namespace

std::string CurrentDetail() {
  return HighDetail ? "High" : "Low";
}

bool StartLevel(const std::string& name) {
  StageTimer timer(FrameStage::Load);
  // The level list names content; the tools hand over real paths.
  const std::string path = !name.empty() && name[0] == '/' ? name : ContentPath(name);
  if (!ReadLevel(path, CurrentDetail(), GameView, name)) {
    // The message has been shown. Whatever screen asked, the world holds no level to play
    // in: the title is the one safe place, uncovered by a fade of its own.
    FadeOn = false;
    FadeDone = false;
    SetScreen(ScreenTitle);
    StartFade(-1);
    return false;
  }
  // The level's clips find their music loaded: the clip that opens the level would
  // otherwise wait for its synthesiser in its first frame.
  PrepareClipMusic(true);
  StartFade(-1);
  SetScreen(ScreenPlay);
  StopAllSounds();
  LevelTitleOn = true;
  LevelTitleOffset = 0.7f;
  LevelTitleTick = LastTick;
  return true;
}

std::string CurrentLevelName() {
  if (!PlayFile.empty()) return PlayFile;
  const int32_t i = Player.LevelIndex;
  return i >= 0 && static_cast<size_t>(i) < LevelList.Names.size() ? LevelList.Names[i] : "";
}

void NextLevel() {
  ++Player.LevelIndex;
  if (PlayFile.empty() && Player.LevelIndex >= 0 &&
      static_cast<size_t>(Player.LevelIndex) < LevelList.Names.size()) {
    StartLevel(LevelList.Names[Player.LevelIndex]);
  } else {
    StartFade(-1);
    SetScreen(ScreenEnd);
  }
}

void PlayFrame() {
  {
    StageTimer timer(FrameStage::World);
    if (!PlayStep()) return;
  }
  DrawPlay();
  DrawCoordinatesAndCountdown();
}

void DrawPlay() {
  PlayerStuff& p = Player;
  G3DStuff& g = GameView;
  StageTimer timer(FrameStage::Queue);
  ActionTarget();
  if (p.CameraDistance > 0) {
    p.CameraRoll = 0;
    AimAngles(p.CameraYaw, p.CameraPitch, p.CameraX, p.CameraY, p.CameraZ, p.X, p.Y, p.Z);
  } else {
    p.CameraX = p.X;
    p.CameraY = p.Y + 50;
    p.CameraZ = p.Z;
    p.CameraYaw = p.Yaw;
    p.CameraPitch = p.Pitch;
    p.CameraRoll = p.Roll;
  }
  FireClipSpots();
  if (p.CameraDistance > 0) FollowHero();

  // The view turns around the hero by ViewTurn (looking back).
  const int32_t r = Trunc(p.ViewTurn);
  const double dx = p.CameraX - p.X, dz = p.CameraZ - p.Z;
  const float camX = static_cast<float>(Trunc(p.X + dx * G3DCos(r) - dz * G3DSin(r)));
  const float camZ = static_cast<float>(Trunc(dx * G3DSin(r) + p.Z + dz * G3DCos(r)));
  DrawWorld(g, p.TargetX, p.TargetY, p.TargetZ, p.LightLevel, Trunc(p.CameraRoll),
            Trunc(p.CameraPitch), Trunc(r + p.CameraYaw), camX, p.CameraY, camZ);

  SquashHero();
  const int32_t h = p.OnLadder ? p.LadderYaw : Trunc(p.Yaw);
  if (p.CameraDistance > 0.3f * p.BoxWidth &&
      Distance(p.X, p.Y, p.Z, p.CameraX, p.CameraY, p.CameraZ) < 8192) {
    const int32_t light = GetLight(Level, CellOf(p.X), CellOf(p.Y), CellOf(p.Z)) - 128;
    G3DAddMesh(p.Mesh, Trunc(p.X), Trunc(p.Y), Trunc(p.Z), 16384 - h, 0, 0, light, 0, g);
  }
  DrawShadow(g, p.X, p.Y, p.Z, -h - 8192);

  const int32_t cx = Trunc(p.CameraX) / 512, cy = Trunc(p.CameraY) / 512,
                cz = Trunc(p.CameraZ) / 512;
  for (int32_t i = 1; i <= ActiveSentries(); ++i) {
    const SentryStuff& s = Level.Sentries[i];
    if (std::abs(s.CellX - cx) < 16 && std::abs(s.CellY - cy) < 16 && std::abs(s.CellZ - cz) < 16)
      DrawShadow(g, s.X, s.Y, s.Z, -Rounded(s.Yaw) - 8192);
  }
  DrawQueuedFaces(g);
  {
    StageTimer drawing(FrameStage::Draw);
    DrawHud();
  }
  if (!p.Dying && HeroHitsDeath()) KillHero();
  StageTimer sound(FrameStage::Sound);
  UpdateAllSounds(g);
}

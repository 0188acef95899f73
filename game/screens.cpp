// The publisher picture, the title with its demonstration, and the end of the game.
#include <algorithm>
#include <cmath>

#include "content/bank.h"
#include "content/level_file.h"
#include "content/settings.h"
#include "content/title_lines.h"
#include "game/game.h"
#include "media/frame_clock.h"
#include "media/numbers.h"
#include "media/sound.h"
#include "world/clip_start.h"
#include "world/draw.h"
#include "world/hero.h"
#include "world/level.h"
#include "world/shell.h"

// Draws the screens outside play, one frame per call. PublisherFrame fades a picture in and out,
// then moves to the title after five seconds. TitleFrame alternates every 15.5 s between a zooming
// logo with credit lines and a hero bouncing toward the camera, and starts the game once a fire
// press's fade completes. EndFrame circles the camera around the bouncing hero on a podium while
// confetti falls and credits scroll. Each screen resets its file-level state on the frame
// ScreenFresh is set.
float EndTurn = 0;

namespace {

float LogoZoom = 100, DemoDistance = -1;
int32_t BounceTick = 0, TitlePhase = 0, CreditPair = 0;
float EndBounce = 0, CreditScroll = 1;
int32_t ConfettiTick = 0; // tick from which the flakes' colour changes are counted

struct ConfettiStuff {
  float X = 0, Y = 0, Z = 0;
  float SpinA = 0, SpinB = 0, SpinSpeedA = 0, SpinSpeedB = 0;
  float Life = 0;
  uint8_t Colour = 0;
};
ConfettiStuff Confetti[1001];

std::string TitleLine(int i) {
  return Scramble(StoredTitleLines[i]);
}

void DrawCentred(const std::string& text, int32_t font, float y) {
  DrawCentredText(text, font, y);
}

void DrawLogoPhase() {
  // The logo is drawn (LogoZoom+1) times its final 0.547 by 0.692 share of the area: 101 times at
  // the start. LogoZoom loses a share proportional to itself each frame, so the logo approaches
  // its final size without snapping to it.
  const float h = (LogoZoom + 1) * 0.692f, w = (LogoZoom + 1) * 0.547f;
  LogoZoom -= TimeScale(0.35f * LogoZoom);
  DrawAreaPicture(1, false, 0, (1 - w) / 2, (1 - h) / 2, w, h);
  // Shown for the first 1000 ms of every 2000, so it blinks.
  if (LastTick % 2000 < 1000) DrawCentred("PRESS FIRE TO START", 1, 0.85f);
  const std::string first = CreditPair == 0 ? TitleLine(0) : TitleLine(2 * CreditPair - 1);
  const std::string second = CreditPair == 0 ? "VERSION 1.0 - 09/2001" : TitleLine(2 * CreditPair);
  DrawCentred(first, 0, 0.92f);
  DrawCentred(second, 0, 0.96f);
}

void DrawDemoPhase() {
  G3DStuff& g = GameView;
  DemoDistance -= TimeScale(30);
  // Starting at 5120, once it passes 300 it is held at -2000 until the next phase change.
  if (DemoDistance < 300) DemoDistance = -2000;
  G3DSetCamera(0, 0, 204, 0, 0, 0, g);
  G3DAddLight(0, 0, 0, g, 5000);
  // h = |cos| × 256, so the hero's height runs from 0 to 256.
  const int32_t h = Trunc(std::fabs(G3DCos(Rounded(DemoDistance * 50))) * 512 / 2);
  const int32_t z = Trunc(DemoDistance);
  // Plays a step near the ground, at most once per 500 ms.
  if (std::abs(h) < 20 && TickSince(LastTick, BounceTick) > 500) {
    BounceTick = LastTick;
    PlaySoundAt(0, h, z, 254, Level.Blocs[1].StepSound, g);
  }
  // Ranges from about -0.167 at h=0 to 0.083 at h=256.
  ShapeHeroMesh((h - 512.0 / 3) / 1024);
  G3DAddMesh(Player.Mesh, 0, h, z, 0, 0, 0, 0, 0, g);
  DrawQueuedFaces(g);
  UpdateAllSounds(g);
  DrawAreaPicture(2, true, 0, 0, 0, 1, 1);
}

// One frame of a flake. Its colour changes `shades` times, once per RuleFrame ms (a
// flicker while it falls, a step darker while it lies), so the flicker keeps its pace and
// a step is never rounded away at any frame rate.
void StepConfetti(ConfettiStuff& c, int32_t shades) {
  // -400 is the ground; the max stops a fall there.
  if (c.Y != -400) {
    c.Y = std::max(c.Y - TimeScale(20), -400.0f);
    c.SpinA += TimeScale(c.SpinSpeedA);
    c.SpinB += TimeScale(c.SpinSpeedB);
    if (shades > 0) c.Colour = static_cast<uint8_t>(Random(256));
  } else {
    c.Life -= TimeScale(5);
    for (int32_t i = 0; i < shades; ++i)
      c.Colour = static_cast<uint8_t>(Rounded(c.Colour - 0.05 * c.Colour * RuleFrame / 90));
    // A lying flake whose life runs out starts falling again from 2048 with full life.
    if (c.Life < 0) {
      c.Life = 100;
      c.Y = 2048;
    }
  }
}

void DrawCredits() {
  float y = CreditScroll;
  for (const CreditLine& line : Credits) {
    // Blank lines take no space at all.
    if (line.Blank) continue;
    const int32_t font = line.Large ? 1 : 0;
    // Only lines near the visible range are drawn.
    if (y > -0.03f && y < 1.07f) DrawCentred(line.Text, font, y);
    y += line.Large ? 0.06f : 0.03f;
  }
  CreditScroll -= TimeScale(0.005f);
}

} // namespace

void PublisherFrame() {
  const int32_t t = TickSince(LastTick, ScreenTick);
  double p = 0;
  if (t < 1000) p = 100 - t / 10.0;
  // For example, t=4500 gives 50; between 1000 and 4000 ms p stays 0.
  if (t > 4000) p = (t - 4000) / 10.0;
  if (t > 5000) {
    SetScreen(ScreenTitle);
    return;
  }
  G3DClearScreen(0, GameView);
  DrawAreaPicture(6, false, Trunc(p), 0, 0, 1, 1);
}

void TitleFrame() {
  if (ScreenFresh) {
    StartClip(Random(7));
    ScreenFresh = false;
    LogoZoom = 100;
    DemoDistance = -1;
    BounceTick = LastTick;
    TitlePhase = 0;
    CreditPair = 0;
  }
  const PlayerStuff& p = Player;
  // Once the fade has covered the screen the game starts below, even with the button held.
  if ((p.Button1 || p.Button2 || p.Button3 || StartPressed) && !FadeOn && !FadeDone) {
    HoldButtonsUntilReleased();
    PlaySound(ChoiceSound, false);
    StartFade(+1);
  }
  if (p.Button4) {
    SetScreen(ScreenQuit);
    return;
  }
  if (VideoPlaying) return;
  // Flips every 15500 ms: 0 is the logo, 1 is the demo.
  const int32_t b = ((TickSince(LastTick, ScreenTick)) / 15500) % 2;
  if (b != TitlePhase) {
    DemoDistance = 5120;
    LogoZoom = 100;
    // Each return to the logo shows the next pair, cycling 0, 1, 2.
    if (b == 0) CreditPair = (CreditPair + 1) % 3;
    TitlePhase = b;
  }
  G3DClearScreen(0, GameView);
  if (b == 0)
    DrawLogoPhase();
  else
    DrawDemoPhase();
  if (FadeDone) StartGame();
}

void StartGame() {
  Player.LevelIndex = 0;
  Player.Lives = 3;
  // With no levels, nothing starts and the title stays.
  if (!LevelList.Names.empty()) StartLevel(LevelList.Names[0]);
}

void EndFrame() {
  G3DStuff& g = GameView;
  if (ScreenFresh) {
    ApplyFogColour(0, 0, 0, g);
    StartClip(7);
    ScreenFresh = false;
    EndBounce = 0;
    ConfettiTick = LastTick;
    CreditScroll = 1;
    // Flakes start between 4096 and 7167 high, so they arrive staggered over x and z in [-1024,
    // 1023].
    for (ConfettiStuff& c : Confetti) {
      c.Colour = static_cast<uint8_t>(Random(256));
      c.SpinA = static_cast<float>(Random(32767));
      c.SpinB = static_cast<float>(Random(32767));
      c.SpinSpeedA = static_cast<float>(Random(1200));
      c.SpinSpeedB = static_cast<float>(Random(1200));
      c.X = static_cast<float>(Random(2048) - 1024);
      c.Z = static_cast<float>(Random(2048) - 1024);
      c.Y = static_cast<float>(4096 + Random(3072));
      c.Life = 100;
    }
  }
  const PlayerStuff& p = Player;
  // Unlike the title, the fourth button also leaves here rather than quitting.
  if ((p.Button1 || p.Button2 || p.Button3 || p.Button4 || StartPressed) && !FadeOn && !FadeDone) {
    // Held on, the button would quit the title it leads to.
    HoldButtonsUntilReleased();
    PlaySound(ChoiceSound, false);
    StartFade(+1);
  }
  if (VideoPlaying) return;
  // After the fade covers the screen, the title is entered with the fade reversing.
  if (FadeDone) {
    StartFade(-1);
    SetScreen(ScreenTitle);
  }
  G3DClearScreen(0, g);

  EndTurn += TimeScale(200);
  const int32_t e = Rounded(EndTurn);
  // The camera circles the origin at radius 1024.
  G3DSetCamera(Trunc(G3DCos(e) * 1024), 0, Trunc(G3DSin(e) * 1024), Trunc(-EndTurn - 8192), 0, 0,
               g);
  G3DAddLight(0, 0, 0, g, 10000);

  EndBounce += TimeScale(1200);
  // m runs from -30 to 226.
  const double m = std::fabs(G3DCos(Rounded(EndBounce))) * 512 / 2 - 30;
  ShapeHeroMesh((m - 512.0 / 3) / 1024);
  G3DAddMesh(Player.Mesh, 0, Trunc(m), 0, 0, 0, 0, 0, 0, g);
  G3DAddMesh(BankMeshes.Podium, 0, 0, 0, 0, 0, 0, 0, 0, g);
  G3DAddMesh(BankMeshes.Flag, 0, 0, 0, 0, 0, 0, 0, 0, g);

  MeshStuff* flake = BankMeshes.Confetti;
  const int32_t shades = TakePeriods(ConfettiTick, RuleFrame, 0, 25);
  for (ConfettiStuff& c : Confetti) {
    StepConfetti(c, shades);
    // Without the flake mesh, flakes still step but are not drawn.
    if (!flake) continue;
    flake->Faces[0].Material = c.Colour;
    // Each flake is queued with its own colour: the queue keeps the face as it was.
    G3DAddMesh(flake, Trunc(c.X), Trunc(c.Y), Trunc(c.Z), Trunc(c.SpinA), Trunc(c.SpinB), 0, 0, 0,
               g);
  }
  DrawQueuedFaces(g);
  DrawCredits();
}

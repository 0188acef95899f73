// The game shell: screens, the frame, start-up and shut-down.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "content/bank.h"
#include "content/level_file.h"
#include "content/settings.h"
#include "engine/pcx.h"
#include "game/game.h"
#include "media/clip_player.h"
#include "media/content_path.h"
#include "media/files.h"
#include "media/frame_clock.h"
#include "media/frame_log.h"
#include "media/frame_pacer.h"
#include "media/host.h"
#include "media/input.h"
#include "media/key_map.h"
#include "media/mod_play.h"
#include "media/music.h"
#include "media/numbers.h"
#include "media/presentation.h"
#include "media/sound.h"
#include "media/surface.h"
#include "media/video.h"
#include "world/clip_start.h"
#include "world/cube.h"
#include "world/draw.h"
#include "world/level.h"
#include "world/shell.h"
#include "world/world_sound.h"

G3DStuff GameView;
Surface* GameSurface = nullptr;
const HostWindow* GameWindow = nullptr;
int32_t ClientWidth = 320, ClientHeight = 240;
int32_t ResolutionIndex = 2;
bool Widescreen = false;
GameWindowOps WindowOps;

bool Started = false;
int32_t Screen = ScreenNone;
bool ScreenFresh = false;
int32_t ScreenTick = 0;
bool ShowFps = false;
bool ShowCoordinates = false;
bool QuitRequested = false;
int32_t FullscreenOverride = -1;
bool FramesBackToBack = false;
std::string PlayFile;
int32_t MeasuredFps = 0;

TSoundBuffer* ChoiceSound = nullptr;
TSoundBuffer* ClickSound = nullptr;
TSoundBuffer* TimerSound = nullptr;

namespace {

Settings Loaded;                     // the settings as read, for the keys the game does not change
bool RecordedSettings = false;       // Loaded came from a recording: the file is left alone
int32_t FpsSince = 0, FpsFrames = 0; // the frame-rate count since that tick

// The transition mesh limited to its first faces, in front of a camera at the origin.
void DrawFade(int32_t level) {
  if (level <= 0) return;
  MeshStuff* mesh = BankMeshes.FadeMeshes[FadeMesh < 0 || FadeMesh > 2 ? 0 : FadeMesh];
  if (!mesh) return;
  const uint16_t all = mesh->LastFace;
  mesh->LastFace = static_cast<uint16_t>(std::min<int32_t>(std::min(level, 16), all + 1) - 1);
  G3DSetCamera(0, 0, 0, 0, 0, 0, GameView);
  G3DAddLight(0, 0, 0, GameView, 10000);
  // Nearer in a wider view, so that it covers the view's width as it covers a 4:3 one.
  const int32_t depth = Rounded(170 * G3DArea(GameView).Width);
  G3DAddMesh(mesh, 0, 0, depth, 0, 0, 0, 0, 0, GameView);
  DrawQueuedFaces(GameView);
  mesh->LastFace = all;
}

// The loading card in the middle of the black window while the game starts; a window
// without one (no file, or a surface that shows no 8-bit frames) just stays black.
void ShowLoadingPicture() {
  if (!GameSurface) return;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(ContentPath("INTERF\\LOADING.PCX"), bytes)) return;
  const PcxImage picture = DecodePcx(bytes);
  if (picture.Width <= 0 || picture.Height <= 0) return;
  IndexedFrame frame;
  frame.Pixels = picture.Pixels.data();
  frame.Width = frame.Pitch = picture.Width;
  frame.Height = picture.Height;
  frame.Palette = picture.Palette.data();
  frame.X = (ClientWidth - picture.Width) / 2;
  frame.Y = (ClientHeight - picture.Height) / 2;
  GameSurface->PresentIndexed(frame);
}

// Videos fill the game's client area, which the window shows scaled.
void GameClientSize(int32_t& width, int32_t& height) {
  width = ClientWidth;
  height = ClientHeight;
}

// The player's keys from the settings; an action whose keys do not read keeps its default.
void TakeKeySettings(const Settings& s) {
  PlayerKeys = DefaultKeyMap();
  for (const auto& [action, text] : s.Keys)
    for (int a = 0; a < KeyActionCount; ++a)
      if (action == KeyActionNames[a]) ParseKeyList(text, PlayerKeys.Keys[a]);
}

std::vector<std::pair<std::string, std::string>> KeySettings() {
  std::vector<std::pair<std::string, std::string>> keys;
  for (int a = 0; a < KeyActionCount; ++a)
    keys.emplace_back(KeyActionNames[a], KeyListText(PlayerKeys.Keys[a]));
  return keys;
}

// The window in the size and place the settings give it, or on a first start centred in
// the size that suits the desktop.
void PlaceGameWindow(int32_t viewW, int32_t viewH) {
  int32_t desktopW = 0, desktopH = 0;
  if (WindowOps.Desktop) WindowOps.Desktop(desktopW, desktopH);
  int32_t width = 0, height = 0;
  ChooseWindowSize(Loaded, viewW, viewH, desktopW, desktopH, width, height);
  if (WindowOps.Resize) WindowOps.Resize(width, height);
  // An older game's file places its window too; a place off this desktop is not kept.
  const bool onDesktop = (desktopW <= 0 || Loaded.Left < desktopW) &&
                         (desktopH <= 0 || Loaded.Top < desktopH) && Loaded.Left + width > 0 &&
                         Loaded.Top + height > 0;
  if ((Loaded.WindowWidth > 0 || (Loaded.Placed && onDesktop)) && WindowOps.Place)
    WindowOps.Place(Loaded.Left, Loaded.Top);
  else if (WindowOps.Centre)
    WindowOps.Centre();
  if (Loaded.Maximized && WindowOps.Maximize) WindowOps.Maximize();
}

void ReadSettings() {
  if (!RecordedSettings) Loaded = ReadSettingsFile(SettingsPath());
  if (FullscreenOverride >= 0) Loaded.Fullscreen = FullscreenOverride == 1;
  TakeKeySettings(Loaded);
  ResolutionIndex =
      Loaded.Resolution >= 0 && Loaded.Resolution < ResolutionCount ? Loaded.Resolution : 2;
  Widescreen = Loaded.Widescreen;
  int32_t w = 0, h = 0;
  ResolutionSize(ResolutionIndex, w, h);
  ClientWidth = w;
  ClientHeight = h;
  PlaceGameWindow(w, h);
  ShapedViewSize(w, h);
  ClientWidth = w;
  ClientHeight = h;
  ApplyPresentation();
  ShowLoadingPicture(); // again in the window's new size, before the long loads
  MouseMode = Loaded.MouseMode % 3;
  MusicOn = Loaded.Music;
  G3DStart(w, h, GameView, GameSurface, ShapedView());
  LoadBank("Standard.bnk", Loaded.Texture ? "High" : "Low", GameView);
  ApplyFogColour(0, 0, 0, GameView);
  if (Loaded.Fullscreen && !(w == 160 && h == 120)) G3DFullScreen(GameSurface, GameView);
}

bool WriteSettings() {
  if (RecordedSettings) return true;
  Settings s = Loaded;
  if (WindowOps.Position) WindowOps.Position(s.Left, s.Top);
  // The keys an older game reads as its window: the view's size, as it opened it.
  s.Width = ClientWidth;
  s.Height = ClientHeight;
  if (WindowOps.Normal) WindowOps.Normal(s.WindowWidth, s.WindowHeight, s.Left, s.Top, s.Maximized);
  s.Resolution = ResolutionIndex;
  s.Widescreen = Widescreen;
  s.Fullscreen = GameView.FullScreen;
  s.MouseMode = static_cast<uint8_t>(MouseMode);
  s.Music = MusicOn;
  s.Texture = HighDetail;
  s.Keys = KeySettings();
  return WriteSettingsFile(SettingsPath(), s);
}

// The frame rate as frames counted over at least half a second.
void CountFrame() {
  ++FpsFrames;
  const int32_t span = TickSince(LastTick, FpsSince);
  if (span < 500) return;
  MeasuredFps = Rounded(FpsFrames * 1000.0 / span);
  FpsFrames = 0;
  FpsSince = LastTick;
}

} // namespace

void DrawAreaPicture(int32_t slot, bool keyed, int32_t transparency, float x, float y, float w,
                     float h) {
  const G3DAreaStuff area = G3DArea(GameView);
  G3DDrawPicture(slot, keyed, transparency, area.X(x), y, w * area.Width, h, GameView);
}

void DrawCentredText(const std::string& text, int32_t font, float y) {
  DrawText(text, font, 0.5f - TextWidth(text, font, GameView) / 2, y, GameView);
}

float LeftMargin(float x) {
  return x * G3DArea(GameView).Width;
}

void ViewSizeFor(int32_t resolution, bool wide, int32_t windowW, int32_t windowH, int32_t& width,
                 int32_t& height) {
  ResolutionSize(resolution, width, height);
  if (windowW <= 0 || windowH <= 0) return;
  if (resolution == WindowResolution) {
    width = std::min(windowW, MaxViewSide);
    height = std::min(windowH, MaxViewSide);
  } else if (wide) {
    // Rows as the entry has them; columns for the window's shape, an even number of them.
    const int64_t halves = (int64_t{height} * windowW + windowH) / (2 * int64_t{windowH});
    width = static_cast<int32_t>(std::clamp<int64_t>(2 * halves, 2, MaxViewSide));
  }
}

bool ShapedView() {
  return Widescreen || ResolutionIndex == WindowResolution;
}

void ShapedViewSize(int32_t& width, int32_t& height) {
  int32_t windowW = 0, windowH = 0;
  if (WindowOps.Size) WindowOps.Size(windowW, windowH);
  ViewSizeFor(ResolutionIndex, Widescreen, windowW, windowH, width, height);
}

void StartGameView(int32_t width, int32_t height) {
  ClientWidth = width;
  ClientHeight = height;
  ApplyPresentation();
  G3DStart(width, height, GameView, GameSurface, ShapedView());
}

void FollowWindowShape() {
  int32_t w = 0, h = 0;
  ShapedViewSize(w, h);
  if (w != GameView.Width || h != GameView.Height) StartGameView(w, h);
}

void SetScreen(int32_t s) {
  // A level played on its own has no title, list or end to go back to: it ends the game.
  if (!PlayFile.empty() && (s == ScreenTitle || s == ScreenPublisher || s == ScreenEnd))
    s = ScreenQuit;
  if (s == Screen) return;
  FadeDone = false;
  Screen = s;
  StopAllSounds();
  if (VideoPlaying) CloseVideo();
  ScreenTick = LastTick;
  if (s == ScreenTitle || s == ScreenPublisher || s == ScreenQuit || s == ScreenEnd)
    ScreenFresh = true;
  if (s == ScreenEnd) EndTurn = 0;
  if (s == ScreenPlay) {
    OptionsOpen = false;
    OptionsRow = 0;
    AskingKeys = false;
  }
  ResetFrameClock();
}

void DrawFrame() {
  if (!Started) return;
  ReadInput();
  OptionKeys();
  FollowWindowShape();
  {
    StageTimer timer(FrameStage::Sound);
    PollMusic();
  }
  AdvanceFrameClock();
  if (ClipPlaying) {
    ShowClipFrame(Level, GameView);
    // The level's description waits for the film that covers it: a film that opens the
    // level would otherwise hide it for good.
    LevelTitleTick += FrameDelta;
  } else {
    switch (Screen) {
    case ScreenTitle:
      TitleFrame();
      break;
    case ScreenPlay:
      PlayFrame();
      break;
    case ScreenPublisher:
      PublisherFrame();
      break;
    case ScreenQuit:
      QuitGame();
      return;
    case ScreenEnd:
      EndFrame();
      break;
    default:
      break;
    }
  }
  StageTimer drawing(FrameStage::Draw);
  if (FadeOn) DrawFade(FadeLevel);
  StepFade();
  if (FadeDone && VideoPlaying) CloseVideo();
  if (StepStatus()) DrawText(StatusText, 0, LeftMargin(0.01f), 0.01f, GameView);
  CountFrame();
  if (ShowFps) {
    // Until the first count is in, the last frame's own rate; two frames within one tick
    // have none and count as a thousand a second.
    const int32_t fps = MeasuredFps > 0  ? MeasuredFps
                        : FrameDelta > 0 ? Rounded(1000.0 / FrameDelta)
                                         : 1000;
    DrawText("FPS:" + std::to_string(fps), 0, LeftMargin(0.01f), 0.04f, GameView);
  }
  // The window shows the game's client area scaled; the view is centred in that area.
  StageTimer presenting(FrameStage::Present);
  if (!VideoPlaying)
    G3DShowFrame(GameSurface, false, (ClientWidth - GameView.Width) / 2,
                 (ClientHeight - GameView.Height) / 2, GameView.Width, GameView.Height, GameView);
  else
    ShowVideo();
}

void ChooseWindowSize(const Settings& s, int32_t viewW, int32_t viewH, int32_t desktopW,
                      int32_t desktopH, int32_t& width, int32_t& height) {
  if (s.WindowWidth > 0 && s.WindowHeight > 0) {
    // A window from a larger desktop than this one is brought within it.
    width = desktopW > 0 ? std::min(s.WindowWidth, desktopW) : s.WindowWidth;
    height = desktopH > 0 ? std::min(s.WindowHeight, desktopH) : s.WindowHeight;
  } else if (desktopW > 0 && desktopH > 0) {
    FirstWindowSize(viewW, viewH, desktopW, desktopH, width, height);
  } else {
    width = viewW;
    height = viewH;
  }
}

void ApplyPresentation() {
  if (!GameSurface) return;
  Presentation p;
  p.Width = ClientWidth;
  p.Height = ClientHeight;
  p.Sharp = Loaded.SharpPixels;
  p.ChangeDisplayMode = Loaded.DisplayModeChange;
  p.VSync = Loaded.VSync && !FramesBackToBack;
  GameSurface->SetPresentation(p);
}

int32_t FrameCapInEffect() {
  const bool vsync = GameSurface && GameSurface->VSyncOn();
  int32_t cap = EffectiveFrameCap(Loaded.FrameCap, vsync,
                                  WindowOps.RefreshRate ? WindowOps.RefreshRate() : 0);
  auto atMost = [&](int32_t most) { cap = cap > 0 ? std::min(cap, most) : most; };
  // Screens that wait for the player move slowly; a window the player is not looking at
  // needs only to keep going.
  if (Screen != ScreenPlay && !ClipPlaying) atMost(MenuFrameCap);
  if (WindowOps.Focused && !WindowOps.Focused()) atMost(BackgroundFrameCap);
  return cap;
}

bool SaveSettingsNow() {
  return WriteSettings();
}

void StartClipPlayer() {
  InitModules();
  InstallClipPlayer();
  SetClipWindow({GameSurface, GameClientSize});
}

void InitGame() {
  SeedRandomFromClock();
  ForgetBank();
  VideoPlaying = false;
  OpenSound();
  SetHearRange(8192, GameView);
  StartClipPlayer();
  WorldG3D = &GameView;
  LoadSound("INTERF\\CHOIX.WAV", ChoiceSound);
  LoadSound("INTERF\\CLIC.WAV", ClickSound);
  LoadSound("INTERF\\TIMER.WAV", TimerSound);
  ReadSettings();
  BuildFaceMeshes();
  ListLevels();
  ReadCredits();
  ShowFps = false;
  ShowCoordinates = false;
  SetCursorShown(MouseMode == 0);
  Player.CameraDistance = 512;
  Player.Lives = 3;
}

void QuitGame() {
  if (QuitRequested) return;
  // The window, the keys and the switches the player chose would be gone at the next
  // start without a word: the player is told, on the terminal too.
  if (!WriteSettings()) {
    const std::string text = "The settings could not be saved to " + SettingsPath() + ".";
    std::fprintf(stderr, "%s\n", text.c_str());
    GetHost().ShowMessage(text);
  }
  G3DStop(GameSurface);
  StopAllSounds();
  CloseMusic();
  if (GameView.FullScreen) G3DWindowed(GameSurface, GameView);
  QuitRequested = true;
}

// The shell's state as a program starts with it, for a second game in one process.
void ResetGameState() {
  Started = false;
  Screen = ScreenNone;
  ScreenFresh = false;
  QuitRequested = false;
  FadeOn = FadeDone = false;
  FadeLevel = FadeAction = 0;
  StatusOn = false;
  KeyTick = 0;
  OptionsOpen = false;
  OptionsRow = 0;
  AskingKeys = false;
  StereoMode = 0;
  if (VideoPlaying) CloseVideo();
  StopMusic();
  ClipPlaying = VideoPlaying = false;
  LastClip = -1;
  ClipState = ClipStateStuff{};
  Level.TextureTick = 0;
  // A fresh hero, keeping the meshes and sounds the bank gave it (the bank frees them).
  PlayerStuff fresh;
  fresh.Mesh = Player.Mesh;
  fresh.ShadowMesh = Player.ShadowMesh;
  fresh.StandMesh = Player.StandMesh;
  std::copy(std::begin(Player.WalkMeshes), std::end(Player.WalkMeshes), fresh.WalkMeshes);
  fresh.FallMesh = Player.FallMesh;
  fresh.CrouchMesh = Player.CrouchMesh;
  fresh.DeadMesh = Player.DeadMesh;
  std::copy(std::begin(Player.LadderMeshes), std::end(Player.LadderMeshes), fresh.LadderMeshes);
  fresh.ShootMesh = Player.ShootMesh;
  fresh.HurtSound = Player.HurtSound;
  fresh.DeathSound = Player.DeathSound;
  Player = fresh;
}

void StartProgram(int32_t startLevel) {
  ResetGameState();
  InitJoystick();
  ShowLoadingPicture();
  InitGame();
  Screen = ScreenNone;
  WaitKeysUp(GameWindow);
  ResetFrameClock();
  FpsSince = LastTick;
  FpsFrames = 0;
  MeasuredFps = 0;
  Started = true;
  if (!PlayFile.empty()) {
    Player.LevelIndex = 0;
    Player.Lives = 3;
    StartLevel(PlayFile);
  } else if (startLevel >= 0 && static_cast<size_t>(startLevel) < LevelList.Names.size()) {
    Player.LevelIndex = startLevel;
    Player.Lives = 3;
    StartLevel(LevelList.Names[startLevel]);
  } else {
    SetScreen(ScreenPublisher);
  }
}

std::vector<std::string> RecordingHeader(int32_t startLevel) {
  const Settings s = ReadSettingsFile(SettingsPath());
  return RecordingHeader(startLevel, s,
                         FullscreenOverride >= 0 ? FullscreenOverride == 1 : s.Fullscreen);
}

std::vector<std::string> RecordingHeader(int32_t startLevel, const Settings& s, bool full) {
  return {"start " + std::to_string(startLevel),
          "settings " + std::to_string(s.Resolution) + " " + std::to_string(s.Texture) + " " +
              std::to_string(s.MouseMode) + " " + std::to_string(full) + " " +
              std::to_string(s.Width) + " " + std::to_string(s.Height)};
}

bool UseRecordingHeader(const std::vector<std::string>& header, int32_t& startLevel) {
  bool start = false, settings = false;
  for (const std::string& line : header) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "start") {
      start = static_cast<bool>(in >> startLevel);
    } else if (key == "settings") {
      Settings s;
      int texture = 0, mouse = 0, full = 0;
      settings =
          static_cast<bool>(in >> s.Resolution >> texture >> mouse >> full >> s.Width >> s.Height);
      s.Texture = texture;
      s.MouseMode = static_cast<uint8_t>(mouse);
      s.Fullscreen = full;
      Loaded = s;
    }
  }
  RecordedSettings = start && settings;
  return RecordedSettings;
}

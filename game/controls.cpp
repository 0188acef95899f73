// Keyboard, joystick and mouse onto the hero's input, the option keys, the play keys and
// the options menu, and the head-up display.
#include <algorithm>
#include <array>

#include "content/bank.h"
#include "content/profile.h"
#include "content/settings.h"
#include "game/game.h"
#include "media/frame_clock.h"
#include "media/input.h"
#include "media/key_map.h"
#include "media/music.h"
#include "media/numbers.h"
#include "media/sound.h"
#include "media/surface.h"
#include "media/video.h"
#include "world/clip_start.h"
#include "world/hero.h"
#include "world/level.h"
#include "world/objects.h"
#include "world/shell.h"

int32_t MouseMode = 0;
int32_t MouseCentreX = 0, MouseCentreY = 0, MouseDX = 0, MouseDY = 0;
int32_t KeyTick = 0;
int32_t StereoMode = 0;
bool OptionsOpen = false;
int32_t OptionsRow = 0;
bool StartPressed = false;
bool AskingKeys = false;
int32_t AskingAction = 0;

namespace {

// A button that has acted on a menu or a screen is not seen again until it is released, so
// one press acts once: the Space that chooses a row does not also jump.
bool Latched[5] = {};
// While asking for keys: keys held since the row was chosen or the last answer was given;
// each is no answer until it has been let go of.
std::array<bool, 256> AskHeld{};
// The keys as they were when the row was chosen, for Esc to give back.
KeyMap KeysBeforeAsking;
// The options menu's rows; the last asks for the keys.
constexpr int32_t LastOptionsRow = 6;

bool Key(int key) {
  return KeyDown(GameWindow, key);
}

void Choice() {
  PlaySound(ChoiceSound, false);
}
void Click() {
  PlaySound(ClickSound, false);
}

std::string KeyLabel(int key) {
  // The keypad's plus and minus as the help has always written them.
  if (key == VK_ADD) return "\"+\"";
  if (key == VK_SUBTRACT) return "\"-\"";
  return UpperCase(KeyName(key));
}

// The first key of an action, as the help names it.
std::string ActionLabel(KeyAction action) {
  return KeyLabel(PlayerKeys.Keys[action][0]);
}

// The help text, naming the keys in force: the defaults give the text the game has always
// shown.
std::string HelpText() {
  const std::string pad = "                 "; // the colons line up
  std::string text = "F3 MOUSE MODE  F4 RESOLUTION  F5 DETAILS  F6 SCREEN MODE  F7 MUSIC ON/OFF\r"
                     "F8 STEREOSCOPIC  F9 FPS\r"
                     "\r";
  text += "ROTATE" + pad + ": " + ActionLabel(ActLeft) + "/" + ActionLabel(ActRight) + "\r";
  text += "FORWARD/BACKWARDS      : " + ActionLabel(ActUp) + "/" + ActionLabel(ActDown) + "\r";
  text += "JUMP                   : BUTTON 1\r"
          "LOOK UP/DOWN           : BUTTON 2 + " +
          ActionLabel(ActUp) + "/" + ActionLabel(ActDown) +
          "\r"
          "PUSH      : BUTTON 3\r"
          "OPTIONS                : BUTTON 4\r";
  text += "CAMERA CHANGE          : " + ActionLabel(ActCameraIn) + "/" + ActionLabel(ActCameraOut) +
          " \r\rKEYBORAD :";
  for (int b = 0; b < 4; ++b)
    text += std::string(b ? "   " : " ") + "BUTTON " + std::to_string(b + 1) + "=" +
            ActionLabel(static_cast<KeyAction>(ActButton1 + b));
  return text;
}

void ToggleStereo() {
  Choice();
  StereoMode = (StereoMode + 1) % 3;
  if (GameView.StereoOn) G3DStereoOff(GameView, GameSurface);
  if (StereoMode == 1) G3DStereoOn(255, 0, 0, 0, 255, 255, 30, GameView, GameSurface);
  // Red first: the displaced eye, to the camera's left, is red in both modes (red-left glasses).
  if (StereoMode == 2) G3DStereoOn(255, 0, 0, 0, 230, 0, 30, GameView, GameSurface);
  static const char* const texts[3] = {"STEREOSCOPIC MODE OFF", "STEREOSCOPIC RED/BLUE MODE",
                                       "STEREOSCOPIC RED/GREEN MODE"};
  ShowStatus(texts[StereoMode]);
}

void ToggleFullScreen() {
  Choice();
  if (GameView.FullScreen)
    LeaveFullScreen();
  else
    G3DFullScreen(GameSurface, GameView);
  ResetFrameClock();
  ShowStatus(GameView.FullScreen ? "FULLSCREEN MODE" : "WINDOW MODE");
}

void StartAskingKeys() {
  AskingKeys = true;
  AskingAction = 0;
  KeysBeforeAsking = PlayerKeys;
  for (int key = 0; key < 256; ++key) AskHeld[key] = Keys.Down[key];
}

// The options menu's keys: they act once 200 ms have passed since the last one.
void MenuKeys() {
  PlayerStuff& p = Player;
  if (TickSince(LastTick, KeyTick) <= 200) return;
  if (p.Button1 || p.Button2 || p.Button3) {
    KeyTick = LastTick;
    HoldButtonsUntilReleased();
    Click();
    switch (OptionsRow) {
    case 0:
      OptionsOpen = false;
      if (!CurrentLevelName().empty() && StartLevel(CurrentLevelName()))
        ShowStatus("LEVEL RESTARTED");
      break;
    case 1:
      // A level played on its own is no place in the list a saved game could hold.
      if (!PlayFile.empty()) {
        OptionsOpen = false;
        ShowStatus("NO SAVED GAME IN A TEST PLAY");
        break;
      }
      LoadGame(SettingsPath(), static_cast<int32_t>(LevelList.Names.size()), p.LevelIndex, p.Lives);
      OptionsOpen = false;
      if (static_cast<size_t>(p.LevelIndex) < LevelList.Names.size() &&
          StartLevel(LevelList.Names[p.LevelIndex]))
        ShowStatus("GAME LOADED");
      break;
    case 2:
      // A save that did not reach the disk (read-only folder, full disk) must not be taken
      // for one that did.
      ShowStatus(PlayFile.empty() && SaveGame(SettingsPath(), p.LevelIndex, p.Lives)
                     ? "GAME SAVED"
                     : "GAME NOT SAVED");
      OptionsOpen = false;
      break;
    case 3: {
      p.CameraDistance += 512;
      if (p.CameraDistance > 1536) p.CameraDistance = 0;
      static const char* const views[4] = {"1ST PERSON VIEW", "CAMERA VIEW 1", "CAMERA VIEW 2",
                                           "CAMERA VIEW 3"};
      ShowStatus(views[std::clamp(Rounded(p.CameraDistance / 512), 0, 3)]);
      break;
    }
    case 4:
      FadeAction = 1;
      StartFade(+1);
      break;
    case LastOptionsRow:
      StartAskingKeys();
      return;
    default:
      OptionsOpen = false;
      break;
    }
  }
  if (p.Up) {
    KeyTick = LastTick;
    OptionsRow = OptionsRow == 0 ? LastOptionsRow : OptionsRow - 1;
    Choice();
  }
  if (p.Down) {
    KeyTick = LastTick;
    OptionsRow = OptionsRow == LastOptionsRow ? 0 : OptionsRow + 1;
    Choice();
  }
  if (p.Button4) {
    KeyTick = LastTick;
    HoldButtonsUntilReleased();
    OptionsOpen = false;
    Click();
  }
}

void EndAskingKeys(const char* status, bool save = true) {
  AskingKeys = false;
  KeyTick = LastTick;
  // Whatever was pressed to answer acts as nothing until it is let go of.
  ReadInput();
  HoldButtonsUntilReleased();
  // Kept at once: the keys are not lost to a game that does not end well.
  ShowStatus(!save || SaveSettingsNow() ? status : "KEYS NOT SAVED");
}

// The keys row: one key asked for each action in turn. Esc leaves the keys as they were,
// Backspace gives every action its default keys back; the option keys F1-F12 and the mouse
// buttons are not taken. A key pressed and let go of within one frame still answers.
void AskKeys() {
  bool pressed[256] = {};
  for (int key = 1; key < 256; ++key) {
    pressed[key] = KeyDown(GameWindow, key);
    if (!Keys.Down[key] && !pressed[key]) AskHeld[key] = false;
  }
  for (int key = 1; key < 256; ++key) {
    if (!pressed[key] || AskHeld[key]) continue;
    if (key != VK_ESCAPE && key != VK_BACK && !BindableKey(key)) continue;
    for (int k = 0; k < 256; ++k) AskHeld[k] = AskHeld[k] || pressed[k] || Keys.Down[k];
    Choice();
    if (key == VK_ESCAPE) {
      PlayerKeys = KeysBeforeAsking;
      EndAskingKeys("KEYS UNCHANGED", false);
    } else if (key == VK_BACK) {
      PlayerKeys = DefaultKeyMap();
      EndAskingKeys("DEFAULT KEYS");
    } else {
      BindKey(PlayerKeys, static_cast<KeyAction>(AskingAction), key);
      if (++AskingAction == KeyActionCount) EndAskingKeys("KEYS SAVED");
    }
    return;
  }
}

} // namespace

bool ActionKey(int action) {
  if (action < 0 || action >= KeyActionCount) return false;
  bool held = false;
  for (uint8_t key : PlayerKeys.Keys[action])
    if (key) held = Key(key) || held;
  return held;
}

void ReadInput() {
  int32_t moveX = 0, moveY = 0;
  TakePointerMove(moveX, moveY);
  const bool left = Key(VK_LBUTTON), right = Key(VK_RBUTTON);
  const bool steer =
      MouseMode != 0 && (GameWindow == nullptr || GetHost().WindowActive(GameWindow));
  // Movement counts only while it steers: turning mouse mode on does not turn the hero
  // by wherever the pointer happened to be.
  MouseDX = steer ? -moveX : 0;
  MouseDY = steer ? -moveY : 0;
  if (steer) {
    // The middle of the window as it is now, scaled, maximised or full screen.
    int32_t w = ClientWidth, h = ClientHeight;
    if (WindowOps.Size) WindowOps.Size(w, h);
    MouseCentreX = w / 2;
    MouseCentreY = h / 2;
    GetHost().WarpPointer(MouseCentreX, MouseCentreY);
  }
  PlayerStuff& p = Player;
  const bool mouse = MouseMode != 0;
  p.Up = ActionKey(ActUp) || JoyUp();
  p.Down = ActionKey(ActDown) || JoyDown();
  p.Left = ActionKey(ActLeft) || JoyLeft();
  p.Right = ActionKey(ActRight) || JoyRight();
  p.Button1 = ActionKey(ActButton1) || JoyButton(1) || (mouse && right);
  p.Button2 = ActionKey(ActButton2) || JoyButton(2);
  p.Button3 = ActionKey(ActButton3) || JoyButton(3) || (mouse && left);
  p.Button4 = ActionKey(ActButton4) || JoyButton(4);
  StartPressed = Key(VK_RETURN) || left || right;
  bool* const held[5] = {&p.Button1, &p.Button2, &p.Button3, &p.Button4, &StartPressed};
  for (int i = 0; i < 5; ++i) {
    if (!*held[i])
      Latched[i] = false;
    else if (Latched[i])
      *held[i] = false;
  }
}

void HoldButtonsUntilReleased() {
  const PlayerStuff& p = Player;
  const bool held[5] = {p.Button1, p.Button2, p.Button3, p.Button4, StartPressed};
  for (int i = 0; i < 5; ++i) Latched[i] = Latched[i] || held[i];
}

void OptionKeys() {
  if (TickSince(LastTick, KeyTick) <= 199) return;
  const PlayerStuff& p = Player;
  const bool button = p.Button1 || p.Button2 || p.Button3 || p.Button4;
  if (VideoPlaying) {
    // The press that closes a video is not also taken for the clip that follows it.
    if (button) {
      KeyTick = LastTick;
      CloseVideo();
    }
    return;
  }
  if (button && ClipPlaying) ClipPlaying = false;

  if (Key(VK_F8) && GameView.StereoKey) {
    KeyTick = LastTick;
    ToggleStereo();
  }
  if (Key(VK_F3)) {
    KeyTick = LastTick;
    MouseMode = (MouseMode + 1) % 3;
    SetCursorShown(MouseMode == 0);
    static const char* const texts[3] = {"MOUSE MODE OFF", "MOUSE MODE ON",
                                         "MOUSE MODE ON SWAPPED"};
    ShowStatus(texts[MouseMode]);
  }
  if (Key(VK_F9)) {
    KeyTick = LastTick;
    ShowFps = !ShowFps;
  }
  if (Key(VK_F12)) {
    KeyTick = LastTick;
    ShowCoordinates = !ShowCoordinates;
  }
  if (Key(VK_F7)) {
    KeyTick = LastTick;
    Choice();
    MusicOn = !MusicOn;
    ApplyMusicSwitch();
    ShowStatus(MusicOn ? "MUSIC ON" : "MUSIC OFF");
  }
  if (Key(VK_F1)) {
    KeyTick = LastTick;
    Choice();
    ShowStatus(HelpText());
  }
  if (Key(VK_F4)) {
    KeyTick = TickAfter(LastTick, 500);
    Choice();
    // After 1600 x 1200 the window's own size, then round to 160 x 120.
    ChangeResolution((ResolutionIndex + 1) % ResolutionCount);
    ShowStatus("RESOLUTION " + std::to_string(GameView.Width) + "x" +
               std::to_string(GameView.Height));
  }
  if (Key(VK_F5)) {
    KeyTick = LastTick;
    Choice();
    LoadBank("Standard.bnk", HighDetail ? "Low" : "High", GameView);
    ShowStatus(HighDetail ? "TEXTURE MODE ON" : "TEXTURE MODE OFF");
  }
  if (Key(VK_F6) && GameView.ScreenModeKey) {
    KeyTick = LastTick;
    ToggleFullScreen();
  }
}

void LeaveFullScreen() {
  // The window comes back in the size and place it had; the frame is scaled into it.
  G3DWindowed(GameSurface, GameView);
  ClientWidth = GameView.Width;
  ClientHeight = GameView.Height;
}

// The window keeps its size: the new view is scaled into it. Full screen over the desktop
// stays as it is; full screen in a display mode of the view's size takes the new one.
void ChangeResolution(int32_t resolution) {
  const bool wasFull = GameView.FullScreen;
  const bool modeChange = GameSurface && GameSurface->CurrentPresentation().ChangeDisplayMode;
  ResolutionIndex = resolution;
  int32_t width = 0, height = 0;
  ResolutionSize(resolution, width, height);
  if (wasFull && (modeChange || height <= 120)) LeaveFullScreen();
  ShapedViewSize(width, height);
  StartGameView(width, height);
  if (wasFull && modeChange && height > 120) G3DFullScreen(GameSurface, GameView);
}

void HeroKeys() {
  PlayerStuff& p = Player;
  const bool mouse = MouseMode != 0;
  TakeObjects();
  if (OptionsOpen) {
    if (AskingKeys)
      AskKeys();
    else
      MenuKeys();
    return;
  }
  if (Key(VK_CONTROL) && Key(VK_MENU) && Key(VK_INSERT) && TickSince(LastTick, KeyTick) > 200) {
    KeyTick = LastTick;
    NextLevel();
  }
  HeroTiltView(mouse);
  if (ActionKey(ActLookUp)) p.TargetPitch = -6000;
  if (ActionKey(ActLookDown)) p.TargetPitch = 6000;
  p.ViewTurn = ActionKey(ActLookBack) ? 16384.0f : 0.0f;
  if (ActionKey(ActCameraIn) && p.CameraDistance >= 512) {
    p.CameraDistance -= 512;
    Click();
  }
  if (ActionKey(ActCameraOut) && p.CameraDistance < 1536) {
    p.CameraDistance += 512;
    Click();
  }
  if (p.Button1 && HeroJump()) return;
  if (mouse) {
    p.Yaw -= 15.0f * MouseDX;
    const float look = 8.0f * MouseDY * (MouseMode == 1 ? 1 : -1);
    p.Pitch += look;
    p.TargetPitch += look;
  }
  if (p.Button2) {
    if (p.Up) HeroLook(+1);
    if (p.Down) HeroLook(-1);
  } else if (p.OnLadder && (p.Up || p.Down)) {
    HeroClimb(p.Up ? +1 : -1, mouse);
    return;
  } else {
    if (p.Up) HeroWalk(+1);
    if (p.Down) HeroWalk(-1);
  }
  if (p.Right) HeroTurn(+1);
  if (p.Left) HeroTurn(-1);
  if (p.Button3) ActOnTarget();
  if (p.Up && !HeroLadderKey(mouse)) return;
  if (p.Button4) {
    KeyTick = LastTick;
    HoldButtonsUntilReleased();
    OptionsOpen = true;
    OptionsRow = 0;
    Click();
  }
}

void DrawHud() {
  if (LevelTitleOn) {
    if (!Level.Description.empty()) DrawCentredText(Level.Description, 1, 0.5f - LevelTitleOffset);
    if (!Level.Author.empty()) {
      const std::string author = "AUTHOR:" + Level.Author;
      DrawCentredText(author, 0, LevelTitleOffset + 0.56f);
    }
    const int32_t t = TickSince(LastTick, LevelTitleTick);
    if (t < 3000) LevelTitleOffset -= TimeScale(0.2f * LevelTitleOffset);
    if (t > 5000) LevelTitleOffset += TimeScale(0.2f * (LevelTitleOffset + 0.001f));
    if (t > 10000) LevelTitleOn = false;
  }
  if (OptionsOpen && AskingKeys) {
    const auto centred = DrawCentredText;
    const int32_t a = std::clamp<int32_t>(AskingAction, 0, KeyActionCount - 1);
    centred("PRESS THE KEY FOR", 1, 0.34f);
    centred(KeyActionTitles[a], 1, 0.42f);
    centred("NOW: " + UpperCase(KeyListText(PlayerKeys.Keys[a])), 0, 0.52f);
    centred("BACKSPACE: DEFAULT KEYS   ESC: CANCEL", 0, 0.6f);
  } else if (OptionsOpen) {
    DrawAreaPicture(4, true, 0, 0, 0, 1, 1);
    DrawAreaPicture(5, true, 0, 0.2f, 0.366f + 0.072f * OptionsRow, 0.075f, 0.0708f);
  }
}

void DrawCoordinatesAndCountdown() {
  G3DStuff& g = GameView;
  const PlayerStuff& p = Player;
  if (ShowCoordinates) {
    auto n = [](float v) { return std::to_string(Rounded(v)); };
    DrawText("COORDINATES:(" + n(p.X) + "," + n(p.Y) + "," + n(p.Z) + "),(" + n(p.Yaw) + "," +
                 n(p.Pitch) + "," + n(p.Roll) + ")",
             0, LeftMargin(0.01f), 0.08f, g);
  }
  if (Level.TimerOn && Level.TimerLeft <= 11000) {
    if (Level.TimerLeft < 10000) {
      const int32_t digit = (Level.TimerLeft / 1000) % 10;
      DrawAreaPicture(166 + digit, true, 80, 0.4f, 0.3f, 0.3f, 0.56f);
    }
    if (Level.TimerLeft / 1000 != Level.TimerSecond) {
      Level.TimerSecond = Level.TimerLeft / 1000;
      PlaySound(TimerSound, false);
    }
  }
}

// The game program: its screens, its frame and the state the screens share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/g3d.h"

class Surface;
struct HostWindow;
class TSoundBuffer;
struct Settings;

// Screens.
enum : int32_t {
  ScreenNone = -1,
  ScreenTitle = 0,
  ScreenPlay = 1,
  ScreenPublisher = 2,
  ScreenQuit = 3,
  ScreenEnd = 10,
};

// The engine instance of the game and where it presents.
extern G3DStuff GameView;
extern Surface* GameSurface;
extern const HostWindow* GameWindow;
// Size of the game's client area, where frames are centred: the view's size. The window
// shows it scaled to fit (media/presentation.h).
extern int32_t ClientWidth, ClientHeight;
// The resolution entry in effect (0..9, the last the window's own size), and whether the
// view takes the window's shape.
extern int32_t ResolutionIndex;
extern bool Widescreen;
constexpr int32_t MaxViewSide = 8192;

// What the game asks of its window beyond the host seam; the headless programs leave
// these empty. Sizes and places are in desktop pixels, the units of pointer positions.
struct GameWindowOps {
  void (*Resize)(int32_t clientWidth, int32_t clientHeight) = nullptr;
  void (*Place)(int32_t left, int32_t top) = nullptr;
  void (*Position)(int32_t& left, int32_t& top) = nullptr;
  // The window's client size now.
  void (*Size)(int32_t& width, int32_t& height) = nullptr;
  // Its client size and place when neither maximised nor full screen, and whether it is
  // maximised now.
  void (*Normal)(int32_t& width, int32_t& height, int32_t& left, int32_t& top,
                 bool& maximized) = nullptr;
  void (*Maximize)() = nullptr;
  void (*Centre)() = nullptr;
  // The part of the desktop windows may use, on the window's display.
  void (*Desktop)(int32_t& width, int32_t& height) = nullptr;
  // The display's refresh rate; 0 when unknown.
  int32_t (*RefreshRate)() = nullptr;
  // Whether the window has the keyboard's focus, asked without taking in any event.
  bool (*Focused)() = nullptr;
};
extern GameWindowOps WindowOps;

// The window the settings ask for, on a desktop of desktopW x desktopH: their window
// size, or on a first start (or from an older settings file) the largest whole multiple of
// the view that fits in three quarters of the desktop.
void ChooseWindowSize(const Settings& s, int32_t viewW, int32_t viewH, int32_t desktopW,
                      int32_t desktopH, int32_t& width, int32_t& height);
// How the game's window shows its frames, from the settings in effect.
void ApplyPresentation();
// The view's size for a resolution entry in a window of windowW x windowH (0 x 0: none
// known, the entry's own size). The window's own entry takes the window's size; a
// widescreen view keeps the entry's rows and takes as many columns as the window's shape
// gives; otherwise the entry's size.
void ViewSizeFor(int32_t resolution, bool wide, int32_t windowW, int32_t windowH, int32_t& width,
                 int32_t& height);
// Whether the game's view takes its own shape (square pixels, wider fields when wider).
bool ShapedView();
// The view's size for the settings in effect and the window as it is now.
void ShapedViewSize(int32_t& width, int32_t& height);
// The engine started again at that size, the window shown it scaled.
void StartGameView(int32_t width, int32_t height);
// The view follows the window's size and shape when they changed (every frame).
void FollowWindowShape();
// Frames a second at most on the title, publisher and end screens, and in a window without
// the focus.
constexpr int32_t MenuFrameCap = 30, BackgroundFrameCap = 30;
// The player's frame cap after the display's own pacing (media/frame_pacer.h), and the
// lower caps above.
int32_t FrameCapInEffect();
// The frame rate over the last half second or so, as the F9 line shows it.
extern int32_t MeasuredFps;

extern bool Started;
extern int32_t Screen;
extern bool ScreenFresh;
extern int32_t ScreenTick;
extern bool ShowFps;
extern bool ShowCoordinates;
// Set once the program is to end (the quit screen, the window closed).
extern bool QuitRequested;
// From the command line: -1 as the settings say, 0 in a window, 1 full screen.
extern int32_t FullscreenOverride;
// Frames follow each other without waiting for the display or a cap (the timedemo).
extern bool FramesBackToBack;
// A level file played on its own (--play): the game starts in it, a death restarts it, and
// its exit, a game over or the way back to the title end the program. Empty: the list.
extern std::string PlayFile;

// Interface sounds.
extern TSoundBuffer* ChoiceSound; // INTERF\CHOIX.WAV
extern TSoundBuffer* ClickSound;  // INTERF\CLIC.WAV
extern TSoundBuffer* TimerSound;  // INTERF\TIMER.WAV

// A picture placed in the view's centred 4:3 area (x and w in fractions of that area), so
// that a wider view does not stretch it.
void DrawAreaPicture(int32_t slot, bool keyed, int32_t transparency, float x, float y, float w,
                     float h);
// Text in one line centred across the view at y.
void DrawCentredText(const std::string& text, int32_t font, float y);
// A left margin of x in fractions of the 4:3 area, the same distance from the view's edge
// at every shape.
float LeftMargin(float x);

// Enters screen s; nothing when it is the current one.
void SetScreen(int32_t s);
// One frame: input, option keys, frame time, the screen, the fade, the status and
// frame-rate lines, presentation.
void DrawFrame();

// Start-up: random seed, sounds, settings (and through them the bank and the engine), the
// face meshes, the level list and the credits. Ends the program on missing content.
void InitGame();
// The module player, the world's clip player and the game window as the clips' window.
void StartClipPlayer();
// The settings file written now, as at the end of the game; false when it could not be.
bool SaveSettingsNow();
// Shut-down: settings written back, the engine released, the desktop mode restored.
void QuitGame();
// The first activation: InitGame, keys released, then the publisher picture, or the level
// of the list numbered startLevel when it is 0 or more.
void StartProgram(int32_t startLevel);

// What a recorded game holds besides its input: the settings it starts with and the level
// it starts at (-1: the publisher picture).
std::vector<std::string> RecordingHeader(int32_t startLevel);
// The same for a game played with the settings s, full screen or not.
std::vector<std::string> RecordingHeader(int32_t startLevel, const Settings& s, bool fullscreen);
// Takes a recording's settings in place of the settings file (which is then left alone)
// and gives its start level; false for a header that is not a game's.
bool UseRecordingHeader(const std::vector<std::string>& header, int32_t& startLevel);

// --- The play screen (play.cpp) ---
extern bool LevelTitleOn;
extern float LevelTitleOffset;
extern int32_t LevelTitleTick;

void PlayFrame();
void DrawPlay();
// Reads the level (a content name) and enters play with a fade in. A level that does not
// read is reported and leads back to the title; false then.
bool StartLevel(const std::string& name);
// The next level of the list, or the end screen after the last.
void NextLevel();
// The level the hero is in: PlayFile, else the list's entry of the hero's level index;
// empty when the index is outside the list.
std::string CurrentLevelName();
// The detail name of the loaded bank ("High" or "Low").
std::string CurrentDetail();

// --- Controls and HUD (controls.cpp) ---
extern int32_t MouseMode; // 0 off, 1 on, 2 on with the vertical axis inverted
extern int32_t MouseCentreX, MouseCentreY, MouseDX, MouseDY;
extern int32_t KeyTick;
extern int32_t StereoMode;
extern bool OptionsOpen;
extern int32_t OptionsRow;
// Enter or a mouse button, whatever the mouse mode: starts the game on the title.
extern bool StartPressed;

// The devices onto the hero's input; a button held since it last acted reads as released.
void ReadInput();
// The buttons held now stay unseen until each is released.
void HoldButtonsUntilReleased();
void OptionKeys();
void HeroKeys();
// Whether any key of the action is held (or was pressed since it was last asked).
bool ActionKey(int action);
// The options menu's row that asks for a key per action, one after the other.
extern bool AskingKeys;
extern int32_t AskingAction;
void DrawHud();
// The coordinates line and the countdown digit with its tick.
void DrawCoordinatesAndCountdown();
// Back to the window as it was before full screen.
void LeaveFullScreen();
// Starts the engine at a resolution entry's size, keeping full screen where it allows it.
void ChangeResolution(int32_t resolution);

// --- Title, publisher and end screens (screens.cpp) ---
extern float EndTurn; // the end screen's orbiting camera; entering the screen resets it
void PublisherFrame();
void TitleFrame();
void EndFrame();
void StartGame();

// SDL events feed the key table; the joystick is the first controller or joystick found.
#include "host/sdl/sdl_host.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/sdl/sdl_gl_surface.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_surface.h"
#include "media/input.h"

namespace {

// Either side's modifier holds the shared code, as the original keyboard state did.
void SyncModifier(int shared, int left, int right) {
  HostKeyEvent(shared, Keys.Down[left] || Keys.Down[right]);
}

// SDL's axes run -32768..32767; the joystick queries expect 0..65535.
int32_t AxisPosition(Sint16 value) {
  return int32_t{value} + 32768;
}

} // namespace

SdlHost::SdlHost() {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  // A machine without joystick support still plays with the keyboard.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
  SetHost(this);
  ClearKeys();
  OpenFirstJoystick();
}

SdlHost::~SdlHost() {
  CloseJoystick();
  if (Win) SDL_DestroyWindow(Win);
  SetHost(nullptr);
  SDL_Quit();
}

void SdlHost::OpenWindow(const std::string& title, int width, int height,
                         const SurfaceRequest& request) {
  Title = title;
  const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (request.Kind == SurfaceKind::Gl) {
    Win = CreateGlWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         flags, request.Gl);
  } else {
    Win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                           height, flags);
    if (!Win) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  }
  NoteNormalWindow();
}

std::unique_ptr<Surface> SdlHost::MakeSurface(const SurfaceRequest& request) {
  if (!Win) throw std::runtime_error("SDL: no window");
  if (request.Kind == SurfaceKind::Gl) return std::make_unique<SdlGlSurface>(Win, request.Gl);
  return std::make_unique<SdlSurface>(Win);
}

void SdlHost::ResizeWindow(int32_t width, int32_t height) {
  if (!Win) return;
  SDL_SetWindowSize(Win, width, height);
  NoteNormalWindow();
}

void SdlHost::PlaceWindow(int32_t left, int32_t top) {
  if (!Win) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(Win, &w, &h);
  // Some display must show the window's middle.
  const SDL_Point middle{left + w / 2, top + h / 2};
  bool shown = false;
  for (int d = 0; d < SDL_GetNumVideoDisplays() && !shown; ++d) {
    SDL_Rect bounds;
    shown = SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&middle, &bounds);
  }
  if (!shown) {
    CentreWindow();
    return;
  }
  SDL_SetWindowPosition(Win, left, top);
  NoteNormalWindow();
}

void SdlHost::CentreWindow() {
  if (!Win) return;
  const int d = DisplayOfWindow();
  SDL_SetWindowPosition(Win, SDL_WINDOWPOS_CENTERED_DISPLAY(d), SDL_WINDOWPOS_CENTERED_DISPLAY(d));
  NoteNormalWindow();
}

void SdlHost::MaximizeWindow() {
  if (Win) SDL_MaximizeWindow(Win);
}

void SdlHost::WindowPosition(int32_t& left, int32_t& top) {
  if (Win) SDL_GetWindowPosition(Win, &left, &top);
}

void SdlHost::WindowSize(int32_t& width, int32_t& height) {
  if (Win) SDL_GetWindowSize(Win, &width, &height);
}

void SdlHost::NoteNormalWindow() {
  if (!Win) return;
  const Uint32 flags = SDL_GetWindowFlags(Win);
  if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) return;
  SDL_GetWindowSize(Win, &NormalWidth, &NormalHeight);
  SDL_GetWindowPosition(Win, &NormalLeft, &NormalTop);
}

void SdlHost::NormalWindow(int32_t& width, int32_t& height, int32_t& left, int32_t& top,
                           bool& maximized) {
  PumpInput();
  NoteNormalWindow();
  width = NormalWidth, height = NormalHeight, left = NormalLeft, top = NormalTop;
  maximized = Win && (SDL_GetWindowFlags(Win) & SDL_WINDOW_MAXIMIZED);
}

int SdlHost::DisplayOfWindow() const {
  const int d = Win ? SDL_GetWindowDisplayIndex(Win) : 0;
  return d < 0 ? 0 : d;
}

void SdlHost::DesktopSize(int32_t& width, int32_t& height) {
  SDL_Rect r{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(DisplayOfWindow(), &r) != 0)
    SDL_GetDisplayBounds(DisplayOfWindow(), &r);
  width = r.w, height = r.h;
}

int32_t SdlHost::RefreshRate() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(DisplayOfWindow(), &mode) != 0) return 0;
  return mode.refresh_rate;
}

int32_t SdlHost::Tick() {
  return static_cast<int32_t>(SDL_GetTicks());
}

void SdlHost::Sleep(int32_t ms) {
  SDL_Delay(static_cast<Uint32>(ms < 0 ? 0 : ms));
}

void SdlHost::PumpInput() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

void SdlHost::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
  case SDL_QUIT:
    CloseRequested = true;
    break;
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    if (e.key.repeat) break;
    int key = VirtualKeyOf(e.key.keysym.scancode);
    if (!key) break;
    HostKeyEvent(key, e.type == SDL_KEYDOWN);
    SyncModifier(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    SyncModifier(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    SyncModifier(VK_MENU, VK_LMENU, VK_RMENU);
    break;
  }
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP:
    if (int key = VirtualKeyOfButton(e.button.button))
      HostKeyEvent(key, e.type == SDL_MOUSEBUTTONDOWN);
    break;
  case SDL_MOUSEMOTION:
    HostPointerMoved(e.motion.x, e.motion.y);
    break;
  case SDL_WINDOWEVENT:
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      CloseRequested = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      PaintRequested = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MOVED:
      NoteNormalWindow();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      FocusGained = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys released while another window has the focus never reach us.
      for (bool& down : Keys.Down) down = false;
      break;
    }
    break;
  case SDL_CONTROLLERDEVICEADDED:
  case SDL_JOYDEVICEADDED:
    // A controller plugged in while the game runs is played with from then on.
    if (!Stick) OpenFirstJoystick();
    HostJoystickChanged();
    break;
  case SDL_JOYDEVICEREMOVED:
    if (Stick && e.jdevice.which == SDL_JoystickInstanceID(Stick)) {
      CloseJoystick();
      OpenFirstJoystick();
    }
    HostJoystickChanged();
    break;
  }
}

bool SdlHost::WindowActive(const HostWindow* window) {
  // The focus is SDL's to know only once its events are taken in.
  PumpInput();
  SDL_Window* w = reinterpret_cast<SDL_Window*>(const_cast<HostWindow*>(window));
  return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS);
}

void SdlHost::OpenFirstJoystick() {
  for (int i = 0; i < SDL_NumJoysticks() && !Stick; ++i) {
    if (SDL_IsGameController(i) && (Controller = SDL_GameControllerOpen(i)))
      Stick = SDL_GameControllerGetJoystick(Controller);
    else
      Stick = SDL_JoystickOpen(i);
  }
}

void SdlHost::CloseJoystick() {
  if (Controller)
    SDL_GameControllerClose(Controller);
  else if (Stick)
    SDL_JoystickClose(Stick);
  Controller = nullptr;
  Stick = nullptr;
}

bool SdlHost::JoystickCaps(JoyCaps& caps) {
  if (!Stick) return false;
  caps = JoyCaps{0, 65535, 0, 65535};
  return true;
}

bool SdlHost::JoystickPosition(JoyState& state) {
  if (!Stick || !SDL_JoystickGetAttached(Stick)) return false;
  SDL_JoystickUpdate();
  state = JoyState{};
  if (Controller) {
    state.X = AxisPosition(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTX));
    state.Y = AxisPosition(SDL_GameControllerGetAxis(Controller, SDL_CONTROLLER_AXIS_LEFTY));
    // The pad pushes the stick to its end.
    if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) state.X = 0;
    if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) state.X = 65535;
    if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_UP)) state.Y = 0;
    if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) state.Y = 65535;
    const SDL_GameControllerButton buttons[4] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                 SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
    for (int i = 0; i < 4; ++i)
      if (SDL_GameControllerGetButton(Controller, buttons[i])) state.Buttons |= 1u << i;
    // Start opens the options, as on every pad.
    if (SDL_GameControllerGetButton(Controller, SDL_CONTROLLER_BUTTON_START)) state.Buttons |= 8u;
  } else {
    if (SDL_JoystickNumAxes(Stick) >= 2) {
      state.X = AxisPosition(SDL_JoystickGetAxis(Stick, 0));
      state.Y = AxisPosition(SDL_JoystickGetAxis(Stick, 1));
    }
    for (int i = 0; i < 4 && i < SDL_JoystickNumButtons(Stick); ++i)
      if (SDL_JoystickGetButton(Stick, i)) state.Buttons |= 1u << i;
  }
  return true;
}

void SdlHost::ShowPointer(bool shown) {
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void SdlHost::WarpPointer(int32_t x, int32_t y) {
  if (!Win) return;
  // The motion made so far counts from where the pointer was; the warp comes back as one
  // more motion event, behind any motion the player makes meanwhile.
  PumpInput();
  HostPointerWarping(x, y);
  SDL_WarpMouseInWindow(Win, x, y);
  PumpInput();
  // SDL sends no event for a warp to where it believes the pointer already is: from here
  // on its motion events count from where it believes the pointer to be.
  int sx = 0, sy = 0;
  SDL_GetMouseState(&sx, &sy);
  if (sx == x && sy == y) HostPointerWarped(x, y);
}

void SdlHost::ShowMessage(const std::string& text) {
  // Without a display the message still reaches the player's terminal.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Title.c_str(), text.c_str(), Win) != 0)
    std::fprintf(stderr, "%s\n", text.c_str());
}

void SdlHost::Fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), text.c_str(), Win);
  // Gives the desktop its display mode back before the process ends.
  SDL_Quit();
  std::exit(1);
}

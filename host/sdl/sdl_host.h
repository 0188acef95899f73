// The game's host on SDL2: one window, its events, the keyboard, mouse and joystick.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "media/host.h"
#include "media/surface.h"

class SdlHost : public Host {
public:
  // Starts SDL's video, events and joystick parts and installs itself as the host.
  // Throws std::runtime_error when SDL cannot start.
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // The program's window: the title, a client area of width x height, centred, resizable,
  // the same size on a high-density display as on any other, made for the kind of surface
  // the request names (a GL window asks for RGBA, double buffering, 32-bit
  // colour and depth, and takes the best the platform gives). Throws std::runtime_error
  // when it cannot be made.
  void OpenWindow(const std::string& title, int width, int height,
                  const SurfaceRequest& request = SurfaceRequest{});
  // The surface of the open window: 8-bit frames through a renderer, or the GL context the
  // request asks for. Throws std::runtime_error when it cannot be made.
  std::unique_ptr<Surface> MakeSurface(const SurfaceRequest& request);
  SDL_Window* Window() const { return Win; }

  // The window's client size and position on the desktop. A place on no display centres
  // the window instead, so a monitor that is gone does not take the window with it.
  void ResizeWindow(int32_t width, int32_t height);
  void PlaceWindow(int32_t left, int32_t top);
  void CentreWindow();
  void MaximizeWindow();
  void WindowPosition(int32_t& left, int32_t& top);
  void WindowSize(int32_t& width, int32_t& height);
  // The size and place the window has when neither maximised nor full screen.
  void NormalWindow(int32_t& width, int32_t& height, int32_t& left, int32_t& top, bool& maximized);
  // The usable part of the window's display (of the first display before there is a window).
  void DesktopSize(int32_t& width, int32_t& height);
  // The refresh rate of the window's display; 0 when unknown.
  int32_t RefreshRate();
  // Whether the window has the keyboard's focus as SDL last heard; takes in no event.
  bool HasFocus() const { return Win && (SDL_GetWindowFlags(Win) & SDL_WINDOW_INPUT_FOCUS); }
  // The window as the input functions name it.
  const HostWindow* WindowHandle() const { return reinterpret_cast<const HostWindow*>(Win); }

  // What the window asked for since the program last looked; the frame loop acts on these
  // between frames rather than from inside one.
  bool CloseRequested = false;
  bool PaintRequested = false;
  bool FocusGained = false;

  int32_t Tick() override;
  void Sleep(int32_t ms) override;
  void PumpInput() override;
  bool WindowActive(const HostWindow* window) override;
  bool JoystickCaps(JoyCaps& caps) override;
  bool JoystickPosition(JoyState& state) override;
  void ShowPointer(bool shown) override;
  void WarpPointer(int32_t x, int32_t y) override;
  void ShowMessage(const std::string& text) override;
  [[noreturn]] void Fatal(const std::string& text) override;

private:
  void HandleEvent(const SDL_Event& e);
  void OpenFirstJoystick();
  void CloseJoystick();
  // Notes the window's size and place while it is neither maximised nor full screen.
  void NoteNormalWindow();
  int DisplayOfWindow() const;

  SDL_Window* Win = nullptr;
  std::string Title = "Vorlin";
  SDL_GameController* Controller = nullptr;
  SDL_Joystick* Stick = nullptr; // the controller's joystick, or a plain one
  int32_t NormalWidth = 0, NormalHeight = 0, NormalLeft = 0, NormalTop = 0;
};

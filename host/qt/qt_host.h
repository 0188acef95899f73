// The editor's host on Qt 6: the clock, the key table filled from Qt's key and mouse
// events, message boxes, and the surfaces the two views present on (an 8-bit image or a
// GL widget).
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <functional>

#include "media/host.h"
#include "media/surface.h"

class QKeyEvent;

// The virtual-key code of a Qt key, 0 for keys the editor never reads. The numeric
// keypad's plus and minus and the main keyboard's give the keypad codes alike.
int VirtualKeyOfQt(int qtKey, Qt::KeyboardModifiers modifiers);

class QtHost : public Host, public QObject {
public:
  // Installs itself as the program's host and as the application's event filter.
  QtHost();
  ~QtHost() override;

  // The window whose keys count; key events of other windows (dialogs) are not taken in.
  void SetWindow(QWidget* window) { Window = window; }
  // Whether a key press of the window is the program's (not a combo box's, say); releases
  // always are. Empty: every press is.
  std::function<bool()> TakesKeys;
  // Every key press of the window, auto-repeats included and marked (FormKeyDown).
  std::function<void(int key, bool repeat)> KeyPressed;
  // Mouse presses, releases and moves over the window, in client pixels of `client`.
  QWidget* Client = nullptr;
  std::function<void(int x, int y)> MouseMoved;
  std::function<void(int key, bool down)> MouseButton;

  int32_t Tick() override;
  void Sleep(int32_t ms) override;
  // Events are taken in by the application's loop; only while keys are awaited
  // (WaitKeysUp) does this run it, so that releases arrive.
  void PumpInput() override;
  bool WindowActive(const HostWindow* window) override;
  bool JoystickCaps(JoyCaps&) override { return false; }
  bool JoystickPosition(JoyState&) override { return false; }
  void ShowPointer(bool shown) override;
  void WarpPointer(int32_t x, int32_t y) override;
  void ShowMessage(const std::string& text) override;
  [[noreturn]] void Fatal(const std::string& text) override;

  // While set, PumpInput runs the event loop (see PumpInput).
  bool Waiting = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QElapsedTimer Clock;
  QWidget* Window = nullptr;
  bool Pumping = false;
};

// The window handle the input functions take for a Qt window.
inline const HostWindow* HostWindowOf(QWidget* w) {
  return reinterpret_cast<const HostWindow*>(w);
}

// A view of 8-bit frames: keeps the last frame as an indexed image with its palette and
// paints it at the frame's place; the rest of the widget in the window's colour.
class QtIndexedView : public QWidget, public Surface {
public:
  explicit QtIndexedView(QWidget* parent);
  void PresentIndexed(const IndexedFrame& frame) override;
  void PresentRgb(const RgbFrame& frame) override;
  void SetPalette(const uint8_t* palette) override;
  // The last frame, in the widget's pixels (for tests and screenshots).
  const QImage& Frame() const { return Image; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QImage Image;
  QPoint At;
  QSize Size;
};

// A view drawn with OpenGL. Every view draws in one context, made by the first on a
// surface of its own, so that textures and meshes are uploaded once for all of them and
// the back-end's objects are valid in each. A view has a framebuffer of its size (its
// name kept for the view's life), bound whenever the context is made current for it; a
// presented frame is read back and shown at the widget's next paint.
class QtGlView : public QWidget, public Surface {
public:
  QtGlView(QWidget* parent, const GlContextRequest& request);
  ~QtGlView() override;
  // Whether a context of the request can be made here; empty when it can, else why not.
  static QString ContextTrouble(const GlContextRequest& request);

  bool MakeCurrent() override;
  void ReleaseCurrent() override;
  void DrawableSize(int32_t& width, int32_t& height) override;
  void PresentGl(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void PresentRgb(const RgbFrame& frame) override;
  const void* GlShareGroup() const override;
  // The last presented frame (for tests and screenshots).
  const QImage& Frame() const { return Image; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  GlContextRequest Request;
  uint32_t Framebuffer = 0, Colour = 0, Depth = 0;
  QSize BufferSize;
  QImage Image;
};

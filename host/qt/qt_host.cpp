// The editor's host on Qt 6.
#include "host/qt/qt_host.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/input.h"
#include "media/keys.h"

// The modifiers are not read. Letters and digits map by their offset from A and 0 to the ASCII
// codes, and F1 to F12 by offset from VK_F1. For example, Qt::Key_C gives 'A' + 2, which is 'C'.
// Any key not listed gives 0.
int VirtualKeyOfQt(int k, Qt::KeyboardModifiers) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return VK_RETURN;
  case Qt::Key_Escape:
    return VK_ESCAPE;
  case Qt::Key_Backspace:
    return VK_BACK;
  case Qt::Key_Tab:
    return VK_TAB;
  case Qt::Key_Space:
    return VK_SPACE;
  case Qt::Key_Left:
    return VK_LEFT;
  case Qt::Key_Right:
    return VK_RIGHT;
  case Qt::Key_Up:
    return VK_UP;
  case Qt::Key_Down:
    return VK_DOWN;
  case Qt::Key_Insert:
    return VK_INSERT;
  case Qt::Key_Delete:
    return VK_DELETE;
  case Qt::Key_Home:
    return VK_HOME;
  case Qt::Key_End:
    return VK_END;
  case Qt::Key_PageUp:
    return VK_PRIOR;
  case Qt::Key_PageDown:
    return VK_NEXT;
  case Qt::Key_Shift:
    return VK_SHIFT;
  case Qt::Key_Control:
    return VK_CONTROL;
  case Qt::Key_Alt:
    return VK_MENU;
  case Qt::Key_Plus:
  // The unshifted keys on the same main-keyboard keys map alike, so '=' and '-' work without
  // Shift.
  case Qt::Key_Equal:
    return VK_ADD;
  case Qt::Key_Minus:
  case Qt::Key_Underscore:
    return VK_SUBTRACT;
  case Qt::Key_Apostrophe:
  case Qt::Key_QuoteDbl:
    return VK_OEM_7;
  default:
    return 0;
  }
}

QtHost::QtHost() {
  // The clock starts before anything else, so Tick counts from construction. The filter is on the
  // whole application, so it sees events for every widget before they are delivered.
  Clock.start();
  SetHost(this);
  ClearKeys();
  qApp->installEventFilter(this);
}

QtHost::~QtHost() {
  // The filter is removed before the host is unregistered, so no event reaches a host that is
  // being destroyed.
  qApp->removeEventFilter(this);
  SetHost(nullptr);
}

int32_t QtHost::Tick() {
  // The 64-bit elapsed time is cut to 32 bits through uint32_t. It wraps like a 32-bit millisecond
  // counter and turns negative after 2^31 ms, about 24.8 days.
  return static_cast<int32_t>(static_cast<uint32_t>(Clock.elapsed()));
}

void QtHost::Sleep(int32_t ms) {
  // Zero or negative waits return at once.
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void QtHost::PumpInput() {
  // Pumping blocks re-entry: processEvents may deliver an event whose handler calls PumpInput
  // again. Each run handles events for at most 5 ms.
  if (!Waiting || Pumping) return;
  Pumping = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Pumping = false;
}

bool QtHost::WindowActive(const HostWindow* window) {
  // The handle is the QWidget pointer itself, as HostWindowOf makes it. A null handle counts as
  // inactive.
  QWidget* w = reinterpret_cast<QWidget*>(const_cast<HostWindow*>(window));
  return w && w->isActiveWindow();
}

void QtHost::ShowPointer(bool shown) {
  // Qt keeps override cursors on a stack, so each show pops one hide; two hides need two shows.
  if (shown)
    QApplication::restoreOverrideCursor();
  else
    QApplication::setOverrideCursor(Qt::BlankCursor);
}

void QtHost::WarpPointer(int32_t x, int32_t y) {
  // The coordinates are in the window's own pixels and are mapped to the screen. Without a window
  // set, nothing happens.
  if (Window) QCursor::setPos(Window->mapToGlobal(QPoint(x, y)));
}

void QtHost::ShowMessage(const std::string& text) {
  QMessageBox::information(Window, QApplication::applicationDisplayName(),
                           QString::fromStdString(text));
}

void QtHost::Fatal(const std::string& text) {
  QMessageBox::critical(Window, QApplication::applicationDisplayName(),
                        QString::fromStdString(text));
  // _Exit ends the process at once, once the modal box is closed, without running destructors or
  // atexit handlers.
  std::_Exit(1);
}

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  QWidget* widget = qobject_cast<QWidget*>(watched);
  // Only events of widgets inside Window are looked at; dialogs and other top-level windows are
  // skipped.
  if (!Window || !widget || widget->window() != Window) return false;
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto* e = static_cast<QKeyEvent*>(event);
    const int key = VirtualKeyOfQt(e->key(), e->modifiers());
    // Keys with no virtual code pass through untouched.
    if (!key) return false;
    // Only presses can be vetoed. Releases always reach the key table, so a key held before a
    // combo box took focus does not stay down.
    if (type == QEvent::KeyPress && TakesKeys && !TakesKeys()) return false;
    // KeyPressed also sees auto-repeats, while the key table gets only real press and release
    // changes.
    if (type == QEvent::KeyPress && KeyPressed) KeyPressed(key, e->isAutoRepeat());
    if (!e->isAutoRepeat()) HostKeyEvent(key, type == QEvent::KeyPress);
  } else if (type == QEvent::FocusOut && widget == Window) {
    // Releases made while another window has focus never arrive, so all keys are dropped when the
    // window loses focus or is deactivated.
    ClearKeys();
  } else if (type == QEvent::WindowDeactivate && widget == Window) {
    ClearKeys();
  } else if (Client && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                        type == QEvent::MouseMove)) {
    auto* e = static_cast<QMouseEvent*>(event);
    // The global position is mapped into Client's coordinates. Over other parts of the window, it
    // can be negative or beyond Client's size.
    const QPoint p = Client->mapFromGlobal(e->globalPosition().toPoint());
    if (type == QEvent::MouseMove) {
      if (MouseMoved) MouseMoved(p.x(), p.y());
    } else {
      const int key = e->button() == Qt::LeftButton    ? VK_LBUTTON
                      : e->button() == Qt::RightButton ? VK_RBUTTON
                                                       : 0;
      // The position is reported before the button, so the button handler already knows where the
      // click fell. Buttons other than left and right report only the move.
      if (MouseMoved) MouseMoved(p.x(), p.y());
      if (key && MouseButton) MouseButton(key, type == QEvent::MouseButtonPress);
    }
  }
  // Every event still reaches its widget; the filter only observes.
  return false;
}

// --- Views ---

namespace {

// A video's picture scaled into its rectangle of a black image of the view's size.
QImage VideoImage(const RgbFrame& f, QSize size) {
  // The picture wraps the frame's RGB888 rows, Pitch bytes apart, and is drawn scaled into (X, Y,
  // W, H). Everything outside that rectangle stays black.
  QImage out(size, QImage::Format_RGB32);
  out.fill(Qt::black);
  if (f.Pixels && f.Width > 0 && f.Height > 0) {
    const QImage picture(f.Pixels, f.Width, f.Height, f.Pitch, QImage::Format_RGB888);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(f.X, f.Y, f.W, f.H), picture);
  }
  return out;
}

} // namespace

QtIndexedView::QtIndexedView(QWidget* parent) : QWidget(parent) {
  // paintEvent fills every pixel, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void QtIndexedView::PresentIndexed(const IndexedFrame& f) {
  // Empty frames are ignored and the previous image stays. The image is reallocated only when the
  // frame size changes.
  if (!f.Pixels || f.Width <= 0 || f.Height <= 0) return;
  if (Image.width() != f.Width || Image.height() != f.Height)
    Image = QImage(f.Width, f.Height, QImage::Format_Indexed8);
  for (int32_t y = 0; y < f.Height; ++y)
    std::memcpy(Image.scanLine(y), f.Pixels + static_cast<ptrdiff_t>(y) * f.Pitch,
                static_cast<size_t>(f.Width));
  // The palette is planar: 256 reds, then 256 greens, then 256 blues. Index 5 takes Palette[5],
  // [261] and [517].
  QList<QRgb> colours(256);
  for (int i = 0; i < 256; ++i)
    colours[i] = qRgb(f.Palette[i], f.Palette[256 + i], f.Palette[512 + i]);
  Image.setColorTable(colours);
  At = QPoint(f.X, f.Y);
  // A stretched frame is drawn in its W by H rectangle; otherwise it is drawn at its own size from
  // (X, Y).
  Size = f.Stretch ? QSize(f.W, f.H) : QSize(f.Width, f.Height);
  update();
}

void QtIndexedView::PresentRgb(const RgbFrame& f) {
  // The video image is made at the widget's size at present time and covers the widget from its
  // origin. A later resize scales it.
  Image = VideoImage(f, size());
  At = QPoint(0, 0);
  Size = size();
  update();
}

// Each indexed frame carries its own palette, so nothing is kept here.
void QtIndexedView::SetPalette(const uint8_t*) {}

void QtIndexedView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  if (!Image.isNull()) p.drawImage(QRect(At, Size), Image);
}

namespace {

// The one context of every GL view, on an offscreen surface of its own, kept while a view
// lives.
struct ViewContext {
  std::unique_ptr<QOffscreenSurface> Place;
  std::unique_ptr<QOpenGLContext> Context;
  int Views = 0;
};
ViewContext& Shared() {
  // A function-local static, created on first use and shared by every GL view.
  static ViewContext shared;
  return shared;
}

QSurfaceFormat FormatOf(const GlContextRequest& request) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(request.Major, request.Minor);
  format.setProfile(request.Core ? QSurfaceFormat::CoreProfile
                                 : QSurfaceFormat::CompatibilityProfile);
  // 24-bit depth is always asked for, and no stencil size is requested.
  format.setDepthBufferSize(24);
  return format;
}

// A context of the request made current on its own surface; why not when it cannot be.
QString MakeContext(const GlContextRequest& request, std::unique_ptr<QOffscreenSurface>& place,
                    std::unique_ptr<QOpenGLContext>& context) {
  // The steps fail in order: creating the context, then the version, then the profile, then making
  // it current, then framebuffer support. The first failing step gives the message, and the
  // objects made so far stay in the caller's pointers.
  const QSurfaceFormat format = FormatOf(request);
  place = std::make_unique<QOffscreenSurface>();
  place->setFormat(format);
  place->create();
  context = std::make_unique<QOpenGLContext>();
  context->setFormat(format);
  if (!context->create()) return "no OpenGL context";
  const QSurfaceFormat got = context->format();
  // Versions compare as (major, minor) pairs. If 3.3 is asked and 3.1 is given, the check fails.
  if (got.version() < qMakePair(request.Major, request.Minor))
    return QString("OpenGL %1.%2 where %3.%4 is needed")
        .arg(got.majorVersion())
        .arg(got.minorVersion())
        .arg(request.Major)
        .arg(request.Minor);
  // This fails only when a core profile was asked for, another profile was given, and the version
  // is below 3.2, where core profiles do not exist.
  if (request.Core && got.profile() != QSurfaceFormat::CoreProfile &&
      got.version() < qMakePair(3, 2))
    return "no core profile";
  if (!context->makeCurrent(place.get())) return "the OpenGL context cannot be made current";
  // Framebuffer objects are required because every view draws into its own framebuffer.
  if (!context->functions()->hasOpenGLFeature(QOpenGLFunctions::Framebuffers))
    return "no framebuffer objects";
  return {};
}

} // namespace

QString QtGlView::ContextTrouble(const GlContextRequest& request) {
  // The context is made only for the test. The unique_ptrs destroy it on return, after it is
  // released as current.
  std::unique_ptr<QOffscreenSurface> place;
  std::unique_ptr<QOpenGLContext> context;
  QString trouble = MakeContext(request, place, context);
  if (context) context->doneCurrent();
  return trouble;
}

QtGlView::QtGlView(QWidget* parent, const GlContextRequest& request)
    : QWidget(parent), Request(request) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Views are only counted here; the shared context is made on the first MakeCurrent of any view.
  ++Shared().Views;
}

QtGlView::~QtGlView() {
  ViewContext& shared = Shared();
  // The view's GL names belong to the shared context, so they are deleted only when it can be made
  // current.
  if (Framebuffer && shared.Context && shared.Context->makeCurrent(shared.Place.get())) {
    QOpenGLFunctions* gl = shared.Context->functions();
    gl->glDeleteFramebuffers(1, &Framebuffer);
    gl->glDeleteRenderbuffers(1, &Colour);
    gl->glDeleteRenderbuffers(1, &Depth);
  }
  // The last view to go destroys the context and its surface. The next view created after that
  // makes a new one.
  if (--shared.Views == 0) {
    if (shared.Context) shared.Context->doneCurrent();
    shared.Context.reset();
    shared.Place.reset();
  }
}

bool QtGlView::MakeCurrent() {
  ViewContext& shared = Shared();
  // A failed attempt resets the context, so the next call tries again from scratch.
  if (!shared.Context && !MakeContext(Request, shared.Place, shared.Context).isEmpty()) {
    shared.Context.reset();
    return false;
  }
  if (!shared.Context->makeCurrent(shared.Place.get())) return false;
  QOpenGLFunctions* gl = shared.Context->functions();
  int32_t w = 0, h = 0;
  DrawableSize(w, h);
  // The size is at least 1 by 1 in device pixels. A 400 by 300 widget at ratio 2 gets an 800 by
  // 600 buffer.
  const QSize size(std::max(w, 1), std::max(h, 1));
  // Names are made once per view and are kept for its life.
  if (!Framebuffer) {
    gl->glGenFramebuffers(1, &Framebuffer);
    gl->glGenRenderbuffers(1, &Colour);
    gl->glGenRenderbuffers(1, &Depth);
  }
  gl->glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  if (size != BufferSize) {
    // New storage under the same names: whoever keeps the framebuffer's name keeps it.
    gl->glBindRenderbuffer(GL_RENDERBUFFER, Colour);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width(), size.height());
    gl->glBindRenderbuffer(GL_RENDERBUFFER, Depth);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.width(), size.height());
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Colour);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, Depth);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, Depth);
    if (gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // An incomplete framebuffer clears BufferSize, so the next call reallocates the storage and
      // checks again.
      BufferSize = QSize();
      return false;
    }
    BufferSize = size;
  }
  return true;
}

const void* QtGlView::GlShareGroup() const {
  // Every view returns the same address, which marks them as sharing one context.
  return &Shared();
}

void QtGlView::ReleaseCurrent() {
  if (Shared().Context) Shared().Context->doneCurrent();
}

void QtGlView::DrawableSize(int32_t& width, int32_t& height) {
  // The scaled size is truncated: a 401-pixel width at ratio 1.5 gives 601.
  const qreal ratio = devicePixelRatioF();
  width = static_cast<int32_t>(this->width() * ratio);
  height = static_cast<int32_t>(this->height() * ratio);
}

void QtGlView::PresentGl(int32_t, int32_t, int32_t, int32_t) {
  // The rectangle is not used; the whole framebuffer is read.
  if (!MakeCurrent()) return;
  const QSize size = BufferSize;
  // Rows come bottom-up; the read leaves this view's framebuffer bound for whoever draws on.
  QImage rows(size, QImage::Format_RGBA8888);
  QOpenGLFunctions* gl = Shared().Context->functions();
  // RGBA rows take 4 bytes a pixel, so alignment 4 adds no padding and the rows fit QImage's
  // scanlines exactly.
  gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.bits());
  // Flipping vertically turns OpenGL's bottom-up rows into top-first rows.
  Image = rows.mirrored(false, true);
  // With the device pixel ratio set, the painter maps the image back to logical pixels.
  Image.setDevicePixelRatio(devicePixelRatioF());
  update();
}

void QtGlView::PresentRgb(const RgbFrame& f) {
  Image = VideoImage(f, size());
  update();
}

void QtGlView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A view that has presented nothing yet paints black; otherwise the image is stretched over the
  // whole widget.
  if (Image.isNull())
    p.fillRect(rect(), Qt::black);
  else
    p.drawImage(rect(), Image);
}

// The editor's host on Qt 6.
#include "host/qt/qt_host.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QThread>

#include <cstdlib>
#include <cstring>

#include "media/input.h"
#include "media/keys.h"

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
  Clock.start();
  SetHost(this);
  ClearKeys();
  qApp->installEventFilter(this);
}

QtHost::~QtHost() {
  qApp->removeEventFilter(this);
  SetHost(nullptr);
}

int32_t QtHost::Tick() {
  return static_cast<int32_t>(static_cast<uint32_t>(Clock.elapsed()));
}

void QtHost::Sleep(int32_t ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void QtHost::PumpInput() {
  if (!Waiting || Pumping) return;
  Pumping = true;
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Pumping = false;
}

bool QtHost::WindowActive(const HostWindow* window) {
  QWidget* w = reinterpret_cast<QWidget*>(const_cast<HostWindow*>(window));
  return w && w->isActiveWindow();
}

void QtHost::ShowPointer(bool shown) {
  if (shown)
    QApplication::restoreOverrideCursor();
  else
    QApplication::setOverrideCursor(Qt::BlankCursor);
}

void QtHost::WarpPointer(int32_t x, int32_t y) {
  if (Window) QCursor::setPos(Window->mapToGlobal(QPoint(x, y)));
}

void QtHost::ShowMessage(const std::string& text) {
  QMessageBox::information(Window, QApplication::applicationDisplayName(),
                           QString::fromStdString(text));
}

void QtHost::Fatal(const std::string& text) {
  QMessageBox::critical(Window, QApplication::applicationDisplayName(),
                        QString::fromStdString(text));
  std::_Exit(1);
}

bool QtHost::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  QWidget* widget = qobject_cast<QWidget*>(watched);
  if (!Window || !widget || widget->window() != Window) return false;
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto* e = static_cast<QKeyEvent*>(event);
    const int key = VirtualKeyOfQt(e->key(), e->modifiers());
    if (!key) return false;
    if (type == QEvent::KeyPress && TakesKeys && !TakesKeys()) return false;
    if (type == QEvent::KeyPress && KeyPressed) KeyPressed(key, e->isAutoRepeat());
    if (!e->isAutoRepeat()) HostKeyEvent(key, type == QEvent::KeyPress);
  } else if (type == QEvent::FocusOut && widget == Window) {
    ClearKeys();
  } else if (type == QEvent::WindowDeactivate && widget == Window) {
    ClearKeys();
  } else if (Client && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                        type == QEvent::MouseMove)) {
    auto* e = static_cast<QMouseEvent*>(event);
    const QPoint p = Client->mapFromGlobal(e->globalPosition().toPoint());
    if (type == QEvent::MouseMove) {
      if (MouseMoved) MouseMoved(p.x(), p.y());
    } else {
      const int key = e->button() == Qt::LeftButton    ? VK_LBUTTON
                      : e->button() == Qt::RightButton ? VK_RBUTTON
                                                       : 0;
      if (MouseMoved) MouseMoved(p.x(), p.y());
      if (key && MouseButton) MouseButton(key, type == QEvent::MouseButtonPress);
    }
  }
  return false;
}

// --- Views ---

QtIndexedView::QtIndexedView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void QtIndexedView::PresentIndexed(const IndexedFrame& f) {
  if (!f.Pixels || f.Width <= 0 || f.Height <= 0) return;
  if (Image.width() != f.Width || Image.height() != f.Height)
    Image = QImage(f.Width, f.Height, QImage::Format_Indexed8);
  for (int32_t y = 0; y < f.Height; ++y)
    std::memcpy(Image.scanLine(y), f.Pixels + static_cast<ptrdiff_t>(y) * f.Pitch,
                static_cast<size_t>(f.Width));
  QList<QRgb> colours(256);
  for (int i = 0; i < 256; ++i)
    colours[i] = qRgb(f.Palette[i], f.Palette[256 + i], f.Palette[512 + i]);
  Image.setColorTable(colours);
  At = QPoint(f.X, f.Y);
  Size = f.Stretch ? QSize(f.W, f.H) : QSize(f.Width, f.Height);
  update();
}

void QtIndexedView::SetPalette(const uint8_t*) {}

void QtIndexedView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  if (!Image.isNull()) p.drawImage(QRect(At, Size), Image);
}

QtGlView::QtGlView(QWidget* parent, const GlContextRequest& request) : QOpenGLWidget(parent) {
  QSurfaceFormat format;
  format.setVersion(request.Major, request.Minor);
  format.setProfile(request.Core ? QSurfaceFormat::CoreProfile
                                 : QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  setFormat(format);
  setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

bool QtGlView::MakeCurrent() {
  makeCurrent();
  return context() && context()->isValid();
}

void QtGlView::ReleaseCurrent() {
  doneCurrent();
}

void QtGlView::DrawableSize(int32_t& width, int32_t& height) {
  const qreal ratio = devicePixelRatioF();
  width = static_cast<int32_t>(this->width() * ratio);
  height = static_cast<int32_t>(this->height() * ratio);
}

void QtGlView::PresentGl(int32_t, int32_t, int32_t, int32_t) {
  update();
}

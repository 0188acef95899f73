// The editor's form on Qt 6: the layout of the tool column, the menu with its shortcuts,
// the idle-driven frame, the focus rules and the handlers of the controls.
#include "editor/ui/form.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include "editor/editor.h"
#include "editor/pictures.h"
#include "host/qt/qt_host.h"
#include "media/frame_clock.h"
#include "media/input.h"
#include "media/numbers.h"
#include "media/sound.h"

namespace {

const char* const LoadingText = "LOADING ... PLEASE WAIT";

// The image buttons: name, place in InfoBox, hint, the key they act as, whether they
// take an undo snapshot first.
struct ImageButton {
  const char* Name;
  int X, Y;
  const char* Hint;
  int Key;
  bool Control;
  bool Snapshot;
};
const ImageButton ImageButtons[ButtonPictureCount] = {
    {"I_RotateLeft", 4, 133, "Rotate left (Left arrow)", VK_LEFT, false, false},
    {"I_MoveForward", 30, 133, "Move forward (Up arrow)", VK_UP, false, false},
    {"I_RotateRight", 56, 133, "Rotate right (Right arrow)", VK_RIGHT, false, false},
    {"I_ZoomIn", 82, 133, "Zoom in (\"+\")", VK_ADD, false, false},
    {"I_LookUp", 108, 133, "Top view (\"Page Up\")", VK_PRIOR, false, false},
    {"I_Start", 134, 133, "Put the Start point (\"D\")", 'D', false, true},
    {"I_MoveLeft", 4, 158, "Move left (CTRL+Left arrow)", VK_LEFT, true, false},
    {"I_MoveBack", 30, 158, "Move backwards (Down arrow)", VK_DOWN, false, false},
    {"I_MoveRight", 56, 158, "Move right (CTRL+Right arrow)", VK_RIGHT, true, false},
    {"I_ZoomOut", 82, 158, "Zoom out (\"-\")", VK_SUBTRACT, false, false},
    {"I_LookDown", 108, 158, "Down view (\"Page Down\")", VK_NEXT, false, false},
    {"I_Exit", 134, 158, "Put the Exit point (\"X\")", 'X', false, true},
    {"I_GoUp", 4, 183, "Move upwards (\"H\")", 'H', false, false},
    {"I_GoDown", 30, 183, "Move downards (\"B\" key)", 'B', false, false},
    {"I_Brighter", 56, 183, "Brighten current cell (\"E\" key)", 'E', false, true},
    {"I_Darker", 82, 183, "Darken current cell (\"A\" key)", 'A', false, true},
    {"I_RaiseUp", 108, 183, "Stretch Up (HOME Key)", VK_HOME, false, true},
    {"I_RaiseDown", 134, 183, "Stretch Down (END key)", VK_END, false, true},
    {"I_PutBlock", 4, 208, "Put current object in map (Space key)", VK_SPACE, false, true},
    {"I_DelBlock", 30, 208, "Delete current cell (object & music) (DEL key)", VK_DELETE, false,
     true},
    {"I_SFX", 56, 208, "Put a clip (\"S\")", 'S', false, true},
};

QIcon PictureIcon(ButtonPicture which) {
  const ButtonPictureStuff p = DrawButtonPicture(which);
  QImage image(ButtonPictureSide, ButtonPictureSide, QImage::Format_RGB32);
  for (int y = 0; y < ButtonPictureSide; ++y)
    for (int x = 0; x < ButtonPictureSide; ++x) {
      const int v = p.Pixels[y * ButtonPictureSide + x];
      // Light drawings: a warm white on black.
      image.setPixel(x, y, qRgb(v, v, v * 7 / 8));
    }
  return QIcon(QPixmap::fromImage(image));
}

QFont SmallFont(int pixels = 9) {
  QFont f = QApplication::font();
  f.setPixelSize(pixels);
  return f;
}

void Place(QWidget* w, int x, int y, int width, int height) {
  w->setGeometry(x, y, width, height);
}

} // namespace

// The form's client area: black with the loading text until the first activation, the
// form colour afterwards; it holds the keyboard focus for the editor.
class TScreenForm::Client : public QWidget {
public:
  explicit Client(TScreenForm& form) : QWidget(&form), Form(form) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (!Activated) {
      p.fillRect(rect(), Qt::black);
      p.setPen(Qt::white);
      p.drawText(rect(), Qt::AlignCenter, LoadingText);
      return;
    }
    p.fillRect(rect(), palette().window());
  }
  void resizeEvent(QResizeEvent*) override { Form.FormResize(); }

private:
  TScreenForm& Form;
};

TScreenForm::TScreenForm(QtHost& host, const SurfaceRequest& surfaces) : Host(host) {
  setObjectName("ScreenForm");
  setWindowTitle("Level Editor");
  Client = new class Client(*this);
  Client->setObjectName("ClientArea");
  Client->setMinimumSize(192, 417);
  setCentralWidget(Client);

  if (surfaces.Kind == SurfaceKind::Gl) {
    auto* main = new QtGlView(Client, surfaces.Gl);
    auto* preview = new QtGlView(Client, surfaces.Gl);
    MainWidget = main, MainSurf = main;
    PreviewArea = preview, PreviewSurf = preview;
  } else {
    auto* main = new QtIndexedView(Client);
    auto* preview = new QtIndexedView(Client);
    MainWidget = main, MainSurf = main;
    PreviewArea = preview, PreviewSurf = preview;
  }
  MainWidget->setObjectName("LevelView");
  MainWidget->setToolTip("Level view");
  Place(MainWidget, 4, 0, 337, 289);
  PreviewArea->setObjectName("CurrentView");
  PreviewArea->setToolTip("Current paint object");
  Place(PreviewArea, 349, 235, 164, 158);
  for (QWidget* w : {MainWidget, PreviewArea}) {
    w->setFocusPolicy(Qt::NoFocus);
    w->setMouseTracking(true);
    w->hide(); // the loading screen covers the whole client area
  }

  BuildMenu();
  BuildToolColumn();

  const int menuHeight = menuBar()->sizeHint().height();
  resize(640, 445 + menuHeight);
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  MainSurface = MainSurf;
  PreviewSurface = PreviewSurf;
  EditorWindow = HostWindowOf(this);
  Host.SetWindow(this);
  Host.Client = Client;
  Host.TakesKeys = [this] { return EditorHasFocus(); };
  Host.KeyPressed = [](int key) {
    if (Activated) EditorKeyDown(key);
  };
  Host.MouseMoved = [](int x, int y) { MouseX = x, MouseY = y; };
  Host.MouseButton = [](int key, bool down) {
    if (key == VK_LBUTTON) LeftDown = down;
    if (key == VK_RBUTTON) RightDown = down;
  };
  FormOps.EditorFocused = [this] { return EditorHasFocus(); };
  FormOps.Refocus = [this] { RefocusEditor(); };
  FormOps.ShowStatus = [this](const EditorStatus& s) { ShowStatus(s); };
  FormOps.ShowLoading = [this] { Client->repaint(); };

  AskFileName = [this](bool save, const QString& folder, const QString& name) {
    const QString filter = "Level file (*.lev)";
    const QString start = name.isEmpty() ? folder : name;
    return save ? QFileDialog::getSaveFileName(this, "Save as", start, filter)
                : QFileDialog::getOpenFileName(this, "Open", start, filter);
  };
  Idle.setInterval(0);
  connect(&Idle, &QTimer::timeout, this, [this] { MainLoop(); });
}

TScreenForm::~TScreenForm() {
  FormOps = EditorFormOps{};
  Host.SetWindow(nullptr);
  Host.KeyPressed = nullptr;
  Host.TakesKeys = nullptr;
  Host.MouseMoved = nullptr;
  Host.MouseButton = nullptr;
  Host.Client = nullptr;
  MainSurface = PreviewSurface = nullptr;
  EditorWindow = nullptr;
}

// --- Building the form ---

void TScreenForm::BuildMenu() {
  auto item = [this](QMenu* menu, const QString& caption, const QString& name,
                     const QKeySequence& shortcut, std::function<void()> handler) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    if (handler)
      connect(a, &QAction::triggered, this, [handler] { handler(); });
    else
      a->setEnabled(false); // the command comes with the editing tools
    Items[name] = a;
    return a;
  };
  auto menu = [this](QMenu* parent, const QString& caption, const QString& name) {
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    Items[name] = m->menuAction();
    return m;
  };
  QMenu* file = menu(nullptr, "&File", "File1");
  item(file, "New", "New1", QKeySequence("Ctrl+N"), nullptr);
  item(file, "Open", "Load1", QKeySequence("Ctrl+O"), [this] { Load1Click(); });
  item(file, "Save as ...", "Saveas1", QKeySequence("Ctrl+S"), [this] { Saveas1Click(); });
  item(file, "Quit", "Quit1", QKeySequence("Ctrl+Q"), [this] { Quit1Click(); });

  QMenu* edit = menu(nullptr, "&Edit", "Edit1");
  item(edit, "Copy", "Copy1", QKeySequence("Ctrl+C"), nullptr);
  item(edit, "&Cut", "Cut1", QKeySequence("Ctrl+X"), nullptr);
  item(edit, "Paste", "Paste1", QKeySequence("Ctrl+V"), nullptr);
  edit->addSeparator()->setObjectName("N1");
  item(edit, "&Undo", "Undo1", QKeySequence("Ctrl+Z"), [this] { Undo1Click(); });

  QMenu* options = menu(nullptr, "&Options", "Option");
  item(options, "Level &Description ...", "Leveldescription1", {}, nullptr);
  item(options, "Level &Author ...", "LevelAuthor1", {}, nullptr);
  item(options, "&Number of Sentries ...", "NumberofSentries1", {}, nullptr)->setVisible(false);
  item(options, "&Random Seed ...", "RandomSeed1", {}, nullptr)->setVisible(false);
  SkyMenu = menu(options, "Sky", "SkyMenu");
  connect(SkyMenu, &QMenu::triggered, this, [this](QAction* a) { SkyItemClick(a); });
  item(options, "&Fog Color ...", "FogColor1", {}, nullptr);
  QMenu* editor = menu(options, "&Editor", "Editeur1");
  QMenu* texture = menu(editor, "&Texturing", "Texture");
  item(texture, "&Enabled", "On1", {}, [this] { On1Click(); });
  item(texture, "&Disabled", "Off1", {}, [this] { Off1Click(); });
  item(editor, "&Boost display", "Boostdisplay1", {}, [this] {
    Boostdisplay1Click();
  })->setVisible(false);
  QAction* stretching =
      item(editor, "&Stretching", "Stretching1", {}, [this] { Stretching1Click(); });
  stretching->setCheckable(true);
  stretching->setVisible(false);
  item(editor, "&Force low resolution", "Forcelowres1", {}, [this] {
    Forcelowres1Click();
  })->setCheckable(true);

  QMenu* tools = menu(nullptr, "&Tools", "Tools1");
  item(tools, "Set Point A", "PositionPointA1", QKeySequence("Ctrl+1"),
       [this] { PositionPointA1Click(); });
  item(tools, "Set Point B", "SetPointB1", QKeySequence("Ctrl+2"), [this] { SetPointB1Click(); });
  QMenu* generate = menu(tools, "&Generate", "Generateplan1");
  QMenu* plan = menu(generate, "&Plan", "Plan1");
  item(plan, "&X", "X1", {}, nullptr);
  item(plan, "&Y", "Y1", {}, nullptr);
  item(plan, "&Z", "Z1", {}, nullptr);
  item(generate, "&Cube from A to B", "CubefromAtoB1", QKeySequence("F5"), nullptr);
  item(generate, "Hollow C&ube from A to B", "HollowCubefromAtoB1", QKeySequence("F6"), nullptr);
  item(generate, "&Line from A to B", "LinefromAtoB1", QKeySequence("F7"), nullptr);
  QMenu* clear = menu(tools, "&Clear", "Clearplan1");
  QMenu* plan2 = menu(clear, "&Plan", "Plan2");
  item(plan2, "&X", "X2", {}, nullptr);
  item(plan2, "&Y", "Y2", {}, nullptr);
  item(plan2, "&Z", "Z2", {}, nullptr);
  item(clear, "&Cube from A to B", "CubefromAtoB2", QKeySequence("Shift+F5"), nullptr);
  item(clear, "Hollow &Cube from A to B", "HollowCubefromAtoB2", QKeySequence("Shift+F6"), nullptr);
  item(clear, "&Line from A to B", "LinefromAtoB2", QKeySequence("Shift+F7"), nullptr);
  QMenu* go = menu(tools, "Goto", "Goto1");
  item(go, "Start point", "Startpoint1", {}, [this] { Startpoint1Click(); });
  item(go, "Exit point", "Exitpoint1", {}, [this] { Exitpoint1Click(); });
  item(go, "Sentry", "Sentry1", {}, nullptr);
  item(go, "Coordinates", "Coordinates1", {}, nullptr);
  item(tools, "Darker area from A to B ...", "DarkerareafromAtoB1", QKeySequence("F8"), nullptr);
  item(tools, "&Raise area from A to B ...", "RiseareafromAtoB1", QKeySequence("F9"), nullptr);
}

void TScreenForm::BuildToolColumn() {
  InfoBox = new QGroupBox(Client);
  InfoBox->setObjectName("InfoBox");
  Place(InfoBox, 347, -5, 164, 236);
  const char* hints[3] = {"X Coordinate", "Y Coordinate", "Z Coordinate"};
  QLabel** labels[3] = {&XPosLabel, &YPosLabel, &ZPosLabel};
  const char* names[3] = {"XPosLabel", "YPosLabel", "ZPosLabel"};
  const int xs[3] = {3, 58, 111};
  for (int i = 0; i < 3; ++i) {
    QLabel* l = new QLabel(InfoBox);
    l->setObjectName(names[i]);
    l->setToolTip(hints[i]);
    l->setFont(SmallFont());
    Place(l, xs[i], 11, 50, 17);
    *labels[i] = l;
  }
  InfoLabel = new QLabel(InfoBox);
  InfoLabel->setObjectName("InfoLabel");
  InfoLabel->setToolTip("Luminosity factor");
  InfoLabel->setFont(SmallFont(8));
  Place(InfoLabel, 3, 24, 156, 17);

  auto combo = [this](const char* name, int x, int y, int w, int h) {
    QComboBox* c = new QComboBox(InfoBox);
    c->setObjectName(name);
    c->setFont(SmallFont());
    Place(c, x, y, w, h);
    return c;
  };
  MusicBox = combo("MusicBox", 3, 36, 156, 22);
  connect(MusicBox, &QComboBox::activated, this, [this] { MusicBoxChange(); });
  NMEList = combo("NMEList", 3, 37, 99, 22);
  NMEList->setFont(SmallFont(11));
  NMEList->hide();
  connect(NMEList, &QComboBox::activated, this, [this] { NMEListChange(); });
  EventBox = combo("EventBox", 3, 108, 156, 22);
  connect(EventBox, &QComboBox::activated, this, [this] { EventBoxChange(); });

  auto button = [this](QWidget* parent, const char* name, const char* caption, int x, int y, int w,
                       int h) {
    QPushButton* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFont(SmallFont());
    Place(b, x, y, w, h);
    return b;
  };
  SetNMEPos = button(InfoBox, "SetNMEPos", "Set P&os.", 105, 37, 53, 22);
  SetNMEPos->hide();
  Play = button(InfoBox, "Play", "&Play", 3, 86, 55, 19);
  Play->setToolTip("Play music");
  connect(Play, &QPushButton::clicked, this, [this] { PlayClick(); });
  Stop = button(InfoBox, "Stop", "&Stop", 106, 86, 52, 19);
  Stop->setToolTip("Stop music");
  connect(Stop, &QPushButton::clicked, this, [this] { StopClick(); });
  FocusKiller = new QLineEdit("FocusKiller", InfoBox);
  FocusKiller->setObjectName("FocusKiller");
  Place(FocusKiller, 58, 85, 48, 19);
  FocusKiller->hide();
  MusicBox->hide(), Play->hide(), Stop->hide(), EventBox->hide();

  for (int i = 0; i < ButtonPictureCount; ++i) {
    const ImageButton& b = ImageButtons[i];
    QToolButton* t = new QToolButton(InfoBox);
    t->setObjectName(b.Name);
    t->setToolTip(b.Hint);
    t->setIcon(PictureIcon(static_cast<ButtonPicture>(i)));
    t->setIconSize(QSize(ButtonPictureSide, ButtonPictureSide));
    t->setAutoRaise(true);
    t->setFocusPolicy(Qt::NoFocus);
    t->setStyleSheet("QToolButton { background: black; border: 1px solid #404040; }"
                     "QToolButton:hover { border-color: #c0c0a0; }"
                     "QToolButton:pressed { background: #303030; }");
    Place(t, b.X, b.Y, ButtonPictureSide + 2, ButtonPictureSide + 1);
    connect(t, &QToolButton::clicked, this, [this, i] { ImageButtonClick(i); });
  }

  SelectObjectBox = new QGroupBox(Client);
  SelectObjectBox->setObjectName("SelectObjectBox");
  Place(SelectObjectBox, 349, 388, 165, 46);
  ObjectCombo = new QComboBox(SelectObjectBox);
  ObjectCombo->setObjectName("ObjectCombo");
  ObjectCombo->setToolTip("Building objects list");
  ObjectCombo->setMaxVisibleItems(27);
  ObjectCombo->setFont(SmallFont());
  Place(ObjectCombo, 0, 5, 165, 22);
  connect(ObjectCombo, &QComboBox::activated, this, [this] { ObjectComboChange(); });
  const QString yellow = "QPushButton { color: #a08000; }";
  CountButton = button(SelectObjectBox, "CountButton", "&Count", 1, 27, 48, 18);
  CountButton->setStyleSheet(yellow);
  CountButton->setEnabled(false); // the counting commands come with the editing tools
  CountLabel = new QLabel(SelectObjectBox);
  CountLabel->setObjectName("CountLabel");
  CountLabel->setAlignment(Qt::AlignCenter);
  CountLabel->setToolTip("X Coordinate");
  CountLabel->setFont(SmallFont());
  Place(CountLabel, 52, 31, 63, 14);
  NextCountButton = button(SelectObjectBox, "NextCountButton", "&Next", 117, 27, 48, 18);
  NextCountButton->setStyleSheet(yellow);
  NextCountButton->setEnabled(false);
}

QAction* TScreenForm::Item(const QString& name) const {
  auto it = Items.find(name);
  return it == Items.end() ? nullptr : it->second;
}

// --- Activation, frames, layout, focus ---

void TScreenForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (Shown) return;
  Shown = true;
  // The start-up runs once the window is on the screen, so the loading text is seen.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TScreenForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && Activated) RefocusEditor();
}

void TScreenForm::closeEvent(QCloseEvent* e) {
  e->accept();
  Quit1Click();
}

void TScreenForm::FormActivate() {
  if (Activated) {
    RefocusEditor();
    return;
  }
  InfoBox->hide();
  SelectObjectBox->hide();
  Client->repaint();
  Host.Waiting = true;
  ActivateEditor();
  Host.Waiting = false;
  InfoBox->show();
  SelectObjectBox->show();
  MainWidget->show();
  PreviewArea->show();
  FillLists();
  // A one-pixel widening and back sizes the level view to its panel.
  resize(width() + 1, height());
  resize(width() - 1, height());
  FormResize();
  RefocusEditor();
  if (!StartFile.empty()) {
    if (OpenLevelFile(StartFile)) SaveDialogFileName = QString::fromStdString(StartFile);
    FillLists();
    RefocusEditor();
  }
  ResetFrameClock();
  Idle.start();
}

void TScreenForm::MainLoop() {
  try {
    Paint();
  } catch (const std::exception&) {
    // A failing frame is dropped; the next one starts afresh.
  }
}

void TScreenForm::Paint() {
  EditorFrame();
  if (Lists.Generation != ListsShown) FillLists();
  if (ObjectCombo->currentIndex() != Lists.ObjectItem && !ObjectCombo->view()->isVisible())
    ObjectCombo->setCurrentIndex(Lists.ObjectItem);
}

void TScreenForm::FormResize() {
  const int w = Client->width(), h = Client->height();
  const int wanted = ResizeEditor(w, h);
  if (wanted != h) resize(width(), height() + wanted - h);
  if (!Activated) return;
  PlaceControls();
  Client->update();
}

void TScreenForm::PlaceControls() {
  const FormRect& v = Layout.LevelView;
  Place(MainWidget, v.Left, v.Top, v.Width, v.Height);
  InfoBox->move(Layout.InfoBox.Left, Layout.InfoBox.Top);
  SelectObjectBox->move(Layout.SelectObjectBox.Left, Layout.SelectObjectBox.Top);
  PreviewArea->move(Layout.CurrentView.Left, Layout.CurrentView.Top);
}

bool TScreenForm::EditorHasFocus() const {
  const QWidget* f = QApplication::focusWidget();
  return f == Client || f == FocusKiller || f == MainWidget || f == PreviewArea;
}

// FocusKiller is never shown here: hiding a focused widget in Qt hands the focus to the
// next one in the chain, a combo box as likely as not. The client area takes it instead.
void TScreenForm::RefocusEditor() {
  Client->setFocus(Qt::OtherFocusReason);
}

template <class F> auto TScreenForm::Modal(F f) -> decltype(f()) {
  Idle.stop();
  struct Restart {
    QTimer& Idle;
    bool Running;
    ~Restart() {
      ResetFrameClock();
      if (Running) Idle.start();
    }
  } restart{Idle, Activated};
  return f();
}

void TScreenForm::ShowStatus(const EditorStatus& s) {
  const QString caption = QString::fromStdString(s.Caption);
  if (windowTitle() != caption) setWindowTitle(caption);
  XPosLabel->setText(QString::fromStdString(s.XPos));
  YPosLabel->setText(QString::fromStdString(s.YPos));
  ZPosLabel->setText(QString::fromStdString(s.ZPos));
  InfoLabel->setText(QString::fromStdString(s.Info));
  MusicBox->setVisible(s.ClipBoxVisible);
  Play->setVisible(s.ClipBoxVisible);
  Stop->setVisible(s.ClipBoxVisible);
  EventBox->setVisible(s.EventBoxVisible);
  if (s.ClipItem >= 0) MusicBox->setCurrentIndex(s.ClipItem);
  if (s.EventItem >= 0) EventBox->setCurrentIndex(s.EventItem);
}

void TScreenForm::FillLists() {
  ListsShown = Lists.Generation;
  auto fill = [](QComboBox* box, const std::vector<std::string>& items) {
    const QString current = box->currentText();
    QSignalBlocker block(box);
    box->clear();
    for (const std::string& s : items) box->addItem(QString::fromStdString(s));
    box->setCurrentIndex(box->findText(current));
  };
  fill(ObjectCombo, Lists.Objects);
  ObjectCombo->setCurrentIndex(Lists.ObjectItem);
  fill(MusicBox, Lists.Clips);
  fill(EventBox, Lists.Behaviours);
  fill(NMEList, Lists.Sentries);
  SkyMenu->clear();
  auto* group = new QActionGroup(SkyMenu);
  for (size_t i = 0; i < Lists.Skies.size(); ++i) {
    QAction* a = SkyMenu->addAction(QString::fromStdString(Lists.Skies[i]));
    a->setCheckable(true);
    a->setChecked(static_cast<int32_t>(i) == Lists.CheckedSky);
    group->addAction(a);
  }
}

// --- Handlers ---

void TScreenForm::ImageButtonClick(int i) {
  const ImageButton& b = ImageButtons[i];
  if (!Activated) return;
  if (b.Snapshot) SaveUndo();
  KeyAction(b.Key, b.Control);
  // The stretch buttons leave the focus where it is.
  if (b.Key != VK_HOME && b.Key != VK_END) RefocusEditor();
}

void TScreenForm::Load1Click() {
  const QString chosen =
      Modal([&] { return AskFileName(false, QString::fromStdString(LevelFolder()), {}); });
  if (!chosen.isEmpty() && OpenLevelFile(chosen.toStdString())) {
    SaveDialogFileName = chosen;
    FillLists();
  }
  RefocusEditor();
}

void TScreenForm::Saveas1Click() {
  const QString chosen = Modal(
      [&] { return AskFileName(true, QString::fromStdString(LevelFolder()), SaveDialogFileName); });
  if (!chosen.isEmpty() && SaveLevelFile(chosen.toStdString())) SaveDialogFileName = chosen;
  RefocusEditor();
}

void TScreenForm::Quit1Click() {
  if (Quitting) return;
  Quitting = true;
  Idle.stop();
  if (ClipOps.Stop) ClipOps.Stop();
  StopAllSounds();
  QApplication::quit();
}

void TScreenForm::Undo1Click() {
  RestoreUndo();
  RefocusEditor();
}

void TScreenForm::On1Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SetTexturing(true);
  QApplication::restoreOverrideCursor();
  RefocusEditor();
}

void TScreenForm::Off1Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SetTexturing(false);
  QApplication::restoreOverrideCursor();
  RefocusEditor();
}

// Full screen and straight back: the nearest a desktop of today comes to the exclusive
// display mode the item once switched to.
void TScreenForm::Boostdisplay1Click() {
  showFullScreen();
  QApplication::processEvents();
  showNormal();
  Host.Waiting = true;
  WaitKeysUp(EditorWindow);
  Host.Waiting = false;
  LastTick = GetTick();
  RefocusEditor();
}

void TScreenForm::Stretching1Click() {
  Stretching = !Stretching;
  Item("Stretching1")->setChecked(Stretching);
  Client->update();
}

void TScreenForm::Forcelowres1Click() {
  ForceLowRes = !ForceLowRes;
  Item("Forcelowres1")->setChecked(ForceLowRes);
  FormResize();
}

void TScreenForm::PositionPointA1Click() {
  int32_t c[3];
  PositionCell(c);
  PointA = {c[0], c[1], c[2]};
}

void TScreenForm::SetPointB1Click() {
  int32_t c[3];
  PositionCell(c);
  PointB = {c[0], c[1], c[2]};
}

void TScreenForm::Startpoint1Click() {
  PlaceCursor(Level.StartX, Level.StartY, Level.StartZ);
}

void TScreenForm::Exitpoint1Click() {
  PlaceCursor(Level.ExitX, Level.ExitY, Level.ExitZ);
}

void TScreenForm::SkyItemClick(QAction* item) {
  ChooseSky(item->text().toStdString());
  for (QAction* a : SkyMenu->actions()) a->setChecked(a->text() == item->text());
}

void TScreenForm::ObjectComboChange() {
  ::ObjectComboChange(ObjectCombo->currentText().toStdString());
}

void TScreenForm::MusicBoxChange() {
  ChooseClip(MusicBox->currentText().toStdString());
  RefocusEditor();
}

void TScreenForm::EventBoxChange() {
  ChooseBehaviour(EventBox->currentText().toStdString());
  RefocusEditor();
}

void TScreenForm::PlayClick() {
  const std::string name = MusicBox->currentText().toStdString();
  int32_t clip = -1;
  for (int32_t i = 0; i < ClipCount; ++i)
    if (Level.Clips[i].Name == name) clip = i;
  if (clip >= 0 && ClipOps.Play) ClipOps.Play(clip);
  RefocusEditor();
}

void TScreenForm::StopClick() {
  if (ClipOps.Stop) ClipOps.Stop();
  RefocusEditor();
}

void TScreenForm::NMEListChange() {
  RefocusEditor();
}

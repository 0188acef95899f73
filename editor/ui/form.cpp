// The editor's form on Qt 6: the layout of the tool column, the menu with its shortcuts,
// the idle-driven frame, the focus rules and the handlers of the controls.
#include "editor/ui/form.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdio>
#include <string_view>

#include "content/level_file.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/mouse.h"
#include "editor/pictures.h"
#include "editor/ui/plan_view.h"
#include "host/qt/qt_host.h"
#include "media/content_path.h"
#include "media/frame_clock.h"
#include "media/input.h"
#include "media/numbers.h"
#include "media/sound.h"
#include "world/clip_start.h"

namespace {

// Drawn centred in white on black by the client area until the editor is activated.
const char* const LoadingText = "LOADING ... PLEASE WAIT";

// The image buttons: name, place in InfoBox, hint. What each runs is the command whose
// record names the button.
struct ImageButton {
  // Object name of the tool button, and the key that ButtonCommand looks up in the Button field of
  // the command records.
  const char* Name;
  // Top-left corner in pixels inside InfoBox; the grid steps 26 pixels across and 25 down.
  int X, Y;
  const char* Hint;
};
// Entry i is drawn with picture ButtonPicture(i) in BuildToolColumn, so the order here must follow
// the ButtonPicture order for each name to show its own drawing; I_BehaviourClick also counts on
// I_Behaviour being the last slot.
const ImageButton ImageButtons[ButtonPictureCount] = {
    {"I_RotateLeft", 4, 133, "Rotate left (Left arrow)"},
    {"I_MoveForward", 30, 133, "Move forward (Up arrow)"},
    {"I_RotateRight", 56, 133, "Rotate right (Right arrow)"},
    {"I_ZoomIn", 82, 133, "Zoom in (\"+\")"},
    {"I_LookUp", 108, 133, "Top view (\"Page Up\")"},
    {"I_Start", 134, 133, "Put the Start point (\"D\")"},
    {"I_MoveLeft", 4, 158, "Move left (CTRL+Left arrow)"},
    {"I_MoveBack", 30, 158, "Move backwards (Down arrow)"},
    {"I_MoveRight", 56, 158, "Move right (CTRL+Right arrow)"},
    {"I_ZoomOut", 82, 158, "Zoom out (\"-\")"},
    {"I_LookDown", 108, 158, "Down view (\"Page Down\")"},
    {"I_Exit", 134, 158, "Put the Exit point (\"X\")"},
    {"I_GoUp", 4, 183, "Move upwards (\"H\")"},
    {"I_GoDown", 30, 183, "Move downards (\"B\" key)"},
    {"I_Brighter", 56, 183, "Brighten current cell (\"E\" key)"},
    {"I_Darker", 82, 183, "Darken current cell (\"A\" key)"},
    {"I_RaiseUp", 108, 183, "Stretch Up (HOME Key)"},
    {"I_RaiseDown", 134, 183, "Stretch Down (END key)"},
    {"I_PutBlock", 4, 208, "Put current object in map (Space key)"},
    {"I_DelBlock", 30, 208, "Delete current cell (object & music) (DEL key)"},
    {"I_SFX", 56, 208, "Put a clip (\"S\")"},
    {"I_Behaviour", 82, 208, "Put an event (\"I\")"},
};

// The command an image button runs.
const EditorCommand* ButtonCommand(const char* button) {
  // A linear search of the command table on every click; the first record whose Button equals the
  // name wins, and with no match ImageButtonClick gets nullptr and does nothing.
  for (const EditorCommand& c : EditorCommands())
    if (std::string_view(c.Button) == button) return &c;
  return nullptr;
}

QIcon PictureIcon(ButtonPicture which) {
  // Pixels holds one grey level per pixel, row after row, ButtonPictureSide wide; for example a
  // level of 200 becomes the colour (200, 200, 175).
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

// A size in pixels, not points, so the small labels keep their size in the fixed pixel layout
// whatever the screen's scaling.
QFont SmallFont(int pixels = 9) {
  QFont f = QApplication::font();
  f.setPixelSize(pixels);
  return f;
}

// The tool column uses absolute pixel geometry and no layouts; PlaceControls moves the boxes when
// the client area changes size.
void Place(QWidget* w, int x, int y, int width, int height) {
  w->setGeometry(x, y, width, height);
}

// The editor's own settings: ~/.config/vorlin/editor.conf.
QSettings EditorSettings() {
  return QSettings("vorlin", "editor");
}

// The most paths AddRecentFile keeps; the oldest fall off the end.
constexpr int RecentFileCount = 8;
// While the editor idles (its window inactive, the level still), it draws this often.
constexpr int IdleFrameMs = 100;
// The autosave's period unless the settings say otherwise (AutosaveSeconds).
constexpr int AutosaveSeconds = 120;

// The milliseconds between two refreshes of the screen the widget is on.
int RefreshMs(const QWidget* w) {
  // A widget not yet on a screen falls back to the primary screen, and with no screen at all a
  // rate of 60 is assumed.
  const QScreen* screen = w->screen() ? w->screen() : QApplication::primaryScreen();
  const double rate = screen ? screen->refreshRate() : 60;
  // Example: 60 Hz gives int(16.67) = 16 ms and 144 Hz gives 6 ms; a reported rate under 20, such
  // as 0 when it is unknown, gives 16 ms, and max keeps a very high rate from reaching 0 ms.
  return rate >= 20 ? std::max(1, int(1000 / rate)) : 16;
}

// The Editing keys window's text: one table a group.
QString EditingKeysHtml() {
  // Every title, key and text is escaped, so a key name such as "<" or "&" shows as written in the
  // QTextBrowser.
  QString html;
  for (const KeyHelpGroup& g : EditingKeys()) {
    // A group without rows gets no heading either.
    if (g.Rows.empty()) continue;
    html += "<h3>" + QString::fromStdString(g.Title).toHtmlEscaped() + "</h3><table>";
    for (const KeyHelpRow& r : g.Rows)
      html += "<tr><td width=200><b>" + QString::fromStdString(r.Keys).toHtmlEscaped() +
              "</b></td><td>" + QString::fromStdString(r.What).toHtmlEscaped() + "</td></tr>";
    html += "</table>";
  }
  return html;
}

} // namespace

// The form's client area: black with the loading text until the first activation, the
// form colour afterwards; it holds the keyboard focus for the editor.
class TScreenForm::Client : public QWidget {
public:
  // StrongFocus lets the client area take the keyboard focus, which RefocusEditor gives it; mouse
  // tracking delivers moves with no button held.
  explicit Client(TScreenForm& form) : QWidget(&form), Form(form) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
  }

protected:
  // Only the background is painted here; the views and boxes are child widgets that paint
  // themselves.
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
  // Every size change of the client area goes through FormResize, which asks the editor for its
  // layout.
  void resizeEvent(QResizeEvent*) override { Form.FormResize(); }

private:
  TScreenForm& Form;
};

// Builds the client area, the two views of the requested surface kind, the plan dock, the menu and
// the tool column, then points the host's input callbacks and the editor's form and prompt
// callbacks at this form and sets up the idle and autosave timers. Nothing is drawn or autosaved
// until FormActivate starts the timers; until then the client area shows only the loading text.
TScreenForm::TScreenForm(QtHost& host, const SurfaceRequest& surfaces) : Host(host) {
  setObjectName("ScreenForm");
  setWindowTitle("Level Editor");
  Client = new class Client(*this);
  Client->setObjectName("ClientArea");
  // The smallest client area the form allows, in pixels.
  Client->setMinimumSize(192, 417);
  setCentralWidget(Client);

  // Both views come from the same back-end, two GL views on the request's GL settings or two
  // indexed views; each is kept both as a widget for placement and as a surface for drawing.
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
  // Neither view takes the keyboard focus, so keys stay with the client area; mouse tracking still
  // gives them moves without a button held.
  for (QWidget* w : {MainWidget, PreviewArea}) {
    w->setFocusPolicy(Qt::NoFocus);
    w->setMouseTracking(true);
    w->hide(); // the loading screen covers the whole client area
  }

  auto* dock = new QDockWidget("Plan", this);
  dock->setObjectName("PlanDock");
  // Without the closable flag the plan can be moved and floated but never closed.
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  PlanArea = new PlanView(dock);
  dock->setWidget(PlanArea);
  addDockWidget(Qt::LeftDockWidgetArea, dock);

  // Read before BuildMenu, which sets the check mark of AnimateLevel1 from it; with no stored
  // value the level is animated.
  AnimateLevel = EditorSettings().value("AnimateLevel", true).toBool();
  BuildMenu();
  BuildToolColumn();

  statusBar()->setObjectName("StatusLine");
  statusBar()->setSizeGripEnabled(false);
  // Runs after the menu bar and status bar exist, because the size of a first start adds their
  // heights.
  RestoreWindowPlace();
  // Mouse events of the level view and of the plan pass through eventFilter before the widgets see
  // them.
  MainWidget->installEventFilter(this);
  PlanArea->installEventFilter(this);

  MainSurface = MainSurf;
  PreviewSurface = PreviewSurf;
  EditorWindow = HostWindowOf(this);
  Host.SetWindow(this);
  Host.Client = Client;
  // Keys reach the editor only while one of its own widgets holds the focus, not while a combo box
  // of the tool column or a dialog field has it.
  Host.TakesKeys = [this] { return EditorHasFocus(); };
  // A held key is one press: its repeats take no further snapshot, so a trail painted
  // with one press of Space is one step of the history.
  Host.KeyPressed = [this](int key, bool repeat) {
    if (Activated && !repeat) EditorKeyDown(key);
    PaceFrames(true);
  };
  // These two callbacks only store the pointer position and button states in shared variables;
  // they capture nothing of the form.
  Host.MouseMoved = [](int x, int y) { MouseX = x, MouseY = y; };
  Host.MouseButton = [](int key, bool down) {
    if (key == VK_LBUTTON) LeftDown = down;
    if (key == VK_RBUTTON) RightDown = down;
  };
  FormOps.EditorFocused = [this] { return EditorHasFocus(); };
  FormOps.Refocus = [this] { RefocusEditor(); };
  FormOps.ShowStatus = [this](const EditorStatus& s) { ShowStatus(s); };
  FormOps.ShowLoading = [this] { Client->repaint(); };
  FormOps.SayStatus = [this](const std::string& text) {
    statusBar()->showMessage(QString::fromStdString(text), 8000);
  };

  // The filter limits the dialog to .lev files; it starts at the given name when there is one,
  // else in the folder, and an empty result means the dialog was cancelled.
  AskFileName = [this](bool save, const QString& folder, const QString& name) {
    const QString filter = "Level file (*.lev)";
    const QString start = name.isEmpty() ? folder : name;
    return save ? QFileDialog::getSaveFileName(this, "Save as", start, filter)
                : QFileDialog::getOpenFileName(this, "Open", start, filter);
  };
  // Cancelling gives nullopt, so an empty text accepted with OK stays distinct from no answer.
  PromptOps.Ask = [this](const std::string& title, const std::string& text,
                         const std::string& defaultText) -> std::optional<std::string> {
    bool ok = false;
    // Every dialog runs through Modal, which stops the frame timer while the dialog's own event
    // loop runs and starts it again afterwards.
    const QString answer = Modal([&] {
      return QInputDialog::getText(this, QString::fromStdString(title),
                                   QString::fromStdString(text), QLineEdit::Normal,
                                   QString::fromStdString(defaultText), &ok);
    });
    if (!ok) return std::nullopt;
    return answer.toStdString();
  };
  // Cancelling returns false and leaves r, g and b as they were.
  PromptOps.ChooseColour = [this](uint8_t& r, uint8_t& g, uint8_t& b) {
    // The dialog starts at the colour last chosen in it, as the platform's did.
    static QColor last(Qt::black);
    const QColor c = Modal([&] { return QColorDialog::getColor(last, this, "Fog colour"); });
    if (!c.isValid()) return false;
    last = c;
    r = static_cast<uint8_t>(c.red()), g = static_cast<uint8_t>(c.green());
    b = static_cast<uint8_t>(c.blue());
    return true;
  };
  // Only Yes gives true; No and closing the box both count as a refusal.
  PromptOps.Confirm = [this](const std::string& title, const std::string& text) {
    return Modal([&] {
             return QMessageBox::question(this, QString::fromStdString(title),
                                          QString::fromStdString(text));
           }) == QMessageBox::Yes;
  };
  // Save is the default button; Escape or closing the box gives neither Save nor Discard and so
  // maps to Cancel.
  AskUnsaved = [this](const QString& what) {
    const auto answer = Modal([&] {
      return QMessageBox::question(
          this, "Level Editor",
          "The level has changes that are not saved. Save them before " + what + "?",
          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    });
    return answer == QMessageBox::Save      ? UnsavedAnswer::Save
           : answer == QMessageBox::Discard ? UnsavedAnswer::Discard
                                            : UnsavedAnswer::Cancel;
  };
  // The dialog lists CheckLevel's problems and gives true only for the button named after the
  // action, for example "Save anyway"; it lives on the stack and takes its child widgets with it.
  AskDespiteProblems = [this](const std::vector<std::string>& problems, const QString& action) {
    return Modal([&] {
      QDialog d(this);
      d.setObjectName("LevelChecks");
      d.setWindowTitle("Level checks");
      auto* layout = new QVBoxLayout(&d);
      layout->addWidget(new QLabel("The level has these problems:", &d));
      auto* list = new QListWidget(&d);
      list->setObjectName("Problems");
      for (const std::string& p : problems) list->addItem(QString::fromStdString(p));
      list->setMinimumWidth(460);
      layout->addWidget(list);
      auto* buttons = new QDialogButtonBox(&d);
      buttons->addButton(action + " anyway", QDialogButtonBox::AcceptRole);
      buttons->addButton(QDialogButtonBox::Cancel);
      connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
      connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
      layout->addWidget(buttons);
      return d.exec() == QDialog::Accepted;
    });
  };
  AskYesNo = [this](const QString& title, const QString& text) {
    return Modal([&] {
             return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No,
                                          QMessageBox::Yes);
           }) == QMessageBox::Yes;
  };
  // Derived from the editor's own executable path; TestPlay1Click starts this program.
  GameProgram =
      QString::fromStdString(GameProgramFor(QCoreApplication::applicationFilePath().toStdString()));
  // Interval 0 runs MainLoop as soon as the event loop is free; PaceFrames sets the real interval
  // before the timer is first started.
  Idle.setInterval(0);
  connect(&Idle, &QTimer::timeout, this, [this] { MainLoop(); });
  // The setting is in seconds: the default 120 gives 120000 ms, and zero, a negative or an
  // unreadable value gives 1 second through max.
  AutosaveTimer.setInterval(
      1000 * std::max(1, EditorSettings().value("AutosaveSeconds", AutosaveSeconds).toInt()));
  connect(&AutosaveTimer, &QTimer::timeout, this, [this] { Autosave(); });
}

// A running test game is disconnected first, so TestPlayEnded cannot run on a form being
// destroyed, then killed and awaited for up to two seconds.
TScreenForm::~TScreenForm() {
  if (Game) {
    Game->disconnect();
    Game->kill();
    Game->waitForFinished(2000);
  }
  // Every callback the editor and the host hold into this form captured this, so all are emptied
  // before the form goes.
  FormOps = EditorFormOps{};
  PromptOps = EditorPromptOps{};
  Host.SetWindow(nullptr);
  Host.KeyPressed = nullptr;
  Host.TakesKeys = nullptr;
  Host.MouseMoved = nullptr;
  Host.MouseButton = nullptr;
  Host.Client = nullptr;
  // The back-end lets go of the views while their contexts still live.
  if (MainSurface) G3DStop(MainSurface);
  // When both names point to one surface it is stopped only once.
  if (PreviewSurface && PreviewSurface != MainSurface) G3DStop(PreviewSurface);
  MainSurface = PreviewSurface = nullptr;
  EditorWindow = nullptr;
}

// --- Building the form ---

void TScreenForm::BuildMenu() {
  // An item of the command table: its caption and shortcut from its record; the form's own
  // handler where it has one, else the command through RunCommand.
  auto item = [this](QMenu* menu, const char* name, std::function<void()> handler = {}) {
    // Without a record the name doubles as the caption, and the item runs only the handler it was
    // given.
    const EditorCommand* c = FindCommand(name);
    QAction* a = menu->addAction(c ? c->Caption : name);
    a->setObjectName(name);
    // An empty Shortcut string in the record means the item has no key.
    if (c && *c->Shortcut) a->setShortcut(QKeySequence(c->Shortcut));
    // Items with no handler of the form's own run their command and then hand the focus back to
    // the editor.
    if (!handler && c)
      handler = [this, c] {
        RunCommand(*c);
        RefocusEditor();
      };
    connect(a, &QAction::triggered, this, [handler] { handler(); });
    // Items maps object names to actions, submenus included through their menuAction, so Item
    // finds either kind.
    Items[name] = a;
    return a;
  };
  auto menu = [this](QMenu* parent, const QString& caption, const QString& name) {
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    Items[name] = m->menuAction();
    return m;
  };
  // A null parent puts the menu on the menu bar.
  QMenu* file = menu(nullptr, "&File", "File1");
  item(file, "New1", [this] { New1Click(); });
  item(file, "Load1", [this] { Load1Click(); });
  RecentMenu = menu(file, "Open &recent", "RecentMenu");
  // Filled right after RecentMenu exists; FillRecentMenu returns early while it is still null.
  FillRecentMenu();
  item(file, "Save1", [this] { Save1Click(); });
  item(file, "Saveas1", [this] { Saveas1Click(); });
  item(file, "TestPlay1", [this] { TestPlay1Click(); });
  item(file, "Quit1", [this] { Quit1Click(); });

  QMenu* edit = menu(nullptr, "&Edit", "Edit1");
  item(edit, "Copy1");
  item(edit, "Cut1");
  item(edit, "Paste1");
  for (const char* name :
       {"RotateClipboard1", "MirrorClipboardX1", "MirrorClipboardY1", "MirrorClipboardZ1"})
    item(edit, name);
  edit->addSeparator()->setObjectName("N1");
  item(edit, "Undo1", [this] { Undo1Click(); });
  item(edit, "Redo1", [this] {
    Redo1Click();
  })->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
  edit->addSeparator();
  item(edit, "TakeObject");

  QMenu* options = menu(nullptr, "&Options", "Option");
  item(options, "Leveldescription1");
  item(options, "LevelAuthor1");
  // Hidden items are still created and recorded in Items.
  item(options, "NumberofSentries1", [this] { NumberofSentries1Click(); })->setVisible(false);
  item(options, "RandomSeed1")->setVisible(false);
  SkyMenu = menu(options, "Sky", "SkyMenu");
  // One handler serves the whole Sky submenu, whose items FillLists rebuilds from Lists.Skies.
  connect(SkyMenu, &QMenu::triggered, this, [this](QAction* a) { SkyItemClick(a); });
  item(options, "FogColor1");
  item(options, "ResizeLevel1");
  QMenu* editor = menu(options, "&Editor", "Editeur1");
  QMenu* texture = menu(editor, "&Texturing", "Texture");
  item(texture, "On1", [this] { On1Click(); });
  item(texture, "Off1", [this] { Off1Click(); });
  item(editor, "Boostdisplay1", [this] { Boostdisplay1Click(); })->setVisible(false);
  QAction* stretching = item(editor, "Stretching1", [this] { Stretching1Click(); });
  stretching->setCheckable(true);
  stretching->setVisible(false);
  item(editor, "Forcelowres1", [this] { Forcelowres1Click(); })->setCheckable(true);
  QAction* animate = item(editor, "AnimateLevel1", [this] { AnimateLevel1Click(); });
  animate->setCheckable(true);
  animate->setChecked(AnimateLevel);

  QMenu* tools = menu(nullptr, "&Tools", "Tools1");
  // Only these two menus raise MenuOpen, which UpdateMenuStates reads to grey items only while a
  // menu is open.
  for (QMenu* m : {edit, tools}) {
    connect(m, &QMenu::aboutToShow, this, [this] {
      MenuOpen = true;
      UpdateMenuStates();
    });
    connect(m, &QMenu::aboutToHide, this, [this] {
      MenuOpen = false;
      UpdateMenuStates();
    });
  }
  item(tools, "PositionPointA1");
  item(tools, "SetPointB1");
  QMenu* generate = menu(tools, "&Generate", "Generateplan1");
  QMenu* plan = menu(generate, "&Plan", "Plan1");
  for (const char* name : {"X1", "Y1", "Z1"}) item(plan, name);
  for (const char* name : {"CubefromAtoB1", "HollowCubefromAtoB1", "LinefromAtoB1"})
    item(generate, name);
  QMenu* clear = menu(tools, "&Clear", "Clearplan1");
  QMenu* plan2 = menu(clear, "&Plan", "Plan2");
  for (const char* name : {"X2", "Y2", "Z2"}) item(plan2, name);
  for (const char* name : {"CubefromAtoB2", "HollowCubefromAtoB2", "LinefromAtoB2"})
    item(clear, name);
  QMenu* go = menu(tools, "Goto", "Goto1");
  item(go, "Startpoint1");
  item(go, "Exitpoint1");
  item(go, "Sentry1", [this] { Sentry1Click(); });
  item(go, "Coordinates1");
  item(tools, "DarkerareafromAtoB1");
  item(tools, "RiseareafromAtoB1");
  tools->addSeparator();
  for (const char* name : {"Fill1", "ReplaceInBox1", "ReplaceAll1"}) item(tools, name);
  QMenu* sentries = menu(tools, "S&entries", "Sentries1");
  for (const char* name : {"AddSentry1", "MoveSentry1", "RemoveSentry1"}) item(sentries, name);

  QMenu* help = menu(nullptr, "&Help", "Help1");
  item(help, "EditingKeys1", [this] { EditingKeys1Click(); });
}

// Creates InfoBox and SelectObjectBox with their children at fixed pixel places; the clip, event
// and sentry controls start hidden, and ShowStatus later shows the clip and event ones as the
// editor's status asks.
void TScreenForm::BuildToolColumn() {
  InfoBox = new QGroupBox(Client);
  InfoBox->setObjectName("InfoBox");
  Place(InfoBox, 347, -5, 164, 236);
  const char* hints[3] = {"X Coordinate", "Y Coordinate", "Z Coordinate"};
  // Pointers to the label fields, so the loop stores each new label in its own member.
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
  // Lies in nearly the same place as MusicBox and starts hidden.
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
  connect(SetNMEPos, &QPushButton::clicked, this, [this] { SetNMEPosClick(); });
  Play = button(InfoBox, "Play", "&Play", 3, 86, 55, 19);
  Play->setToolTip("Play music");
  connect(Play, &QPushButton::clicked, this, [this] { PlayClick(); });
  Stop = button(InfoBox, "Stop", "&Stop", 106, 86, 52, 19);
  Stop->setToolTip("Stop music");
  connect(Stop, &QPushButton::clicked, this, [this] { StopClick(); });
  // Kept hidden; EditorHasFocus still counts it as one of the editor's widgets.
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
    // The black background matches the icons, which are drawn light on black.
    t->setStyleSheet("QToolButton { background: black; border: 1px solid #404040; }"
                     "QToolButton:hover { border-color: #c0c0a0; }"
                     "QToolButton:pressed { background: #303030; }");
    // The button is two pixels wider and one taller than its picture, leaving room for the
    // one-pixel border.
    Place(t, b.X, b.Y, ButtonPictureSide + 2, ButtonPictureSide + 1);
    // The index is captured by value so each button reports its own slot.
    connect(t, &QToolButton::clicked, this, [this, i] { ImageButtonClick(i); });
  }

  SelectObjectBox = new QGroupBox(Client);
  SelectObjectBox->setObjectName("SelectObjectBox");
  Place(SelectObjectBox, 349, 388, 165, 46);
  ObjectCombo = new QComboBox(SelectObjectBox);
  ObjectCombo->setObjectName("ObjectCombo");
  ObjectCombo->setToolTip("Building objects list");
  // Up to 27 objects show in the drop-down before it scrolls.
  ObjectCombo->setMaxVisibleItems(27);
  ObjectCombo->setFont(SmallFont());
  Place(ObjectCombo, 0, 5, 165, 22);
  connect(ObjectCombo, &QComboBox::activated, this, [this] { ObjectComboChange(); });
  const QString yellow = "QPushButton { color: #a08000; }";
  CountButton = button(SelectObjectBox, "CountButton", "&Count", 1, 27, 48, 18);
  CountButton->setStyleSheet(yellow);
  connect(CountButton, &QPushButton::clicked, this, [this] { CountButtonClick(); });
  CountLabel = new QLabel(SelectObjectBox);
  CountLabel->setObjectName("CountLabel");
  CountLabel->setAlignment(Qt::AlignCenter);
  CountLabel->setToolTip("X Coordinate");
  CountLabel->setFont(SmallFont());
  Place(CountLabel, 52, 31, 63, 14);
  NextCountButton = button(SelectObjectBox, "NextCountButton", "&Next", 117, 27, 48, 18);
  NextCountButton->setStyleSheet(yellow);
  connect(NextCountButton, &QPushButton::clicked, this, [this] { NextCountButtonClick(); });
}

// Gives nullptr for a name BuildMenu never recorded.
QAction* TScreenForm::Item(const QString& name) const {
  auto it = Items.find(name);
  return it == Items.end() ? nullptr : it->second;
}

// --- Activation, frames, layout, focus ---

void TScreenForm::showEvent(QShowEvent* e) {
  // The base class runs first; Shown limits the rest to the first show, so showing again after
  // minimising starts nothing more.
  QMainWindow::showEvent(e);
  if (Shown) return;
  Shown = true;
  // The start-up runs once the window is on the screen, so the loading text is seen.
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TScreenForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // After start-up, regaining activation gives the keys back to the client area; losing it ends
  // any mouse gesture in the level view, since its release may land in another window.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && Activated) RefocusEditor();
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) EndMouseGesture();
  // The frame pace is chosen again because it depends on whether the window is active or
  // minimised.
  if (e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowStateChange)
    PaceFrames(true);
}

void TScreenForm::closeEvent(QCloseEvent* e) {
  // Quitting is already set when EndProgram led here, so that close asks nothing again; otherwise
  // unsaved changes are offered for saving and Cancel keeps the window open.
  if (Quitting || ChangesMayGo("closing")) {
    e->accept();
    EndProgram();
  } else {
    e->ignore();
  }
}

// Runs once through the deferred call of showEvent; any later call only hands the focus back to
// the editor.
void TScreenForm::FormActivate() {
  if (Activated) {
    RefocusEditor();
    return;
  }
  // The boxes are hidden and the client area repainted at once, so the loading text shows
  // uncovered while ActivateEditor runs.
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
  // The combo boxes and the sky menu are filled from the lists the activated editor holds.
  FillLists();
  // A one-pixel widening and back sizes the level view to its panel.
  resize(width() + 1, height());
  resize(width() - 1, height());
  FormResize();
  RefocusEditor();
  // A file named at start is opened only after the views are placed and sized.
  if (!StartFile.empty()) {
    OpenFile(QString::fromStdString(StartFile));
    RefocusEditor();
  }
  OfferRecovery();
  ResetFrameClock();
  PaceFrames(true);
  // The autosave starts last, so no autosave happens during the start-up.
  AutosaveTimer.start();
}

void TScreenForm::MainLoop() {
  // Only exceptions derived from std::exception are caught here.
  try {
    Paint();
  } catch (const std::exception&) {
    // A failing frame is dropped; the next one starts afresh.
  }
  // After each frame the interval of the next one is chosen again.
  PaceFrames();
}

// A wake asks for a new picture and for full pace; the timer runs at the screen's refresh interval
// while anything is busy and at IdleFrameMs otherwise.
void TScreenForm::PaceFrames(bool wake) {
  if (wake) ViewWanted = true;
  // Before activation, after quitting and while a test game runs no frames are paced; FormActivate
  // and TestPlayEnded call this again to start them.
  if (!Activated || Quitting || Game) return;
  if (isMinimized()) {
    Idle.stop();
    return;
  }
  // Full pace while something moves or is being done; a still level in an inactive window
  // (or not animated) needs only a few frames for the sounds and the clips' music.
  const bool busy = wake || ClipPlaying || EditorMoving() || MouseGestureActive() ||
                    (isActiveWindow() && AnimateLevel);
  const int ms = busy ? RefreshMs(this) : IdleFrameMs;
  // Restarting resets the timer's countdown, so it is restarted only when stopped or when the
  // interval changes, not on every frame.
  if (!Idle.isActive() || Idle.interval() != ms) Idle.start(ms);
}

bool TScreenForm::eventFilter(QObject* watched, QEvent* event) {
  // An event the level view consumes goes no further.
  if (watched == MainWidget && LevelViewMouse(event)) return true;
  // What the plan does shows in the level view at once.
  if (watched == PlanArea &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
       event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Wheel))
    PaceFrames(true);
  return QMainWindow::eventFilter(watched, event);
}

bool TScreenForm::LevelViewMouse(QEvent* event) {
  // While not activated, while input is suspended or while a clip plays, every mouse event passes
  // to the widget untouched.
  if (!Activated || InputSuspended || ClipPlaying) return false;
  // Only left, right and middle map to a ViewButton; any other button passes the event on.
  auto button = [](Qt::MouseButton b, ViewButton& out) {
    if (b == Qt::LeftButton)
      out = ViewButton::Left;
    else if (b == Qt::RightButton)
      out = ViewButton::Right;
    else if (b == Qt::MiddleButton)
      out = ViewButton::Middle;
    else
      return false;
    return true;
  };
  ViewButton b{};
  switch (event->type()) {
  case QEvent::MouseMove: {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    // Moves are reported but not consumed, so the widget still sees them.
    ViewMouseMove(p.x(), p.y());
    PaceFrames(true);
    return false;
  }
  case QEvent::MouseButtonPress:
  // A double click counts as one more press.
  case QEvent::MouseButtonDblClick: {
    auto* e = static_cast<QMouseEvent*>(event);
    if (!button(e->button(), b)) return false;
    const QPoint p = e->position().toPoint();
    // Control and Shift go to the editor as two flags.
    ViewMousePress(b, p.x(), p.y(), e->modifiers() & Qt::ControlModifier,
                   e->modifiers() & Qt::ShiftModifier);
    RefocusEditor();
    PaceFrames(true);
    return true;
  }
  case QEvent::MouseButtonRelease: {
    auto* e = static_cast<QMouseEvent*>(event);
    if (!button(e->button(), b)) return false;
    const QPoint p = e->position().toPoint();
    ViewMouseRelease(b, p.x(), p.y());
    PaceFrames(true);
    return true;
  }
  case QEvent::Wheel: {
    // One notch is 120; for parts of 40, 40 and 50, rest becomes 40, 80 and then 130, so one step
    // is sent and 10 is kept.
    static int rest = 0; // a touchpad's wheel comes in parts of a notch
    rest += static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (rest / 120 != 0) ViewMouseWheel(rest / 120);
    // Division and % truncate toward zero, so -130 sends -1 and keeps -10, and scrolling back the
    // other way is treated alike.
    rest %= 120;
    PaceFrames(true);
    return true;
  }
  case QEvent::Leave:
    ViewMouseLeave();
    return false;
  default:
    return false;
  }
}

// Draws one editor frame, refreshes the plan and the menu texts, and refills the lists when the
// editor changed them.
void TScreenForm::Paint() {
  // A still level that nothing has touched needs no new picture: only the clips' music is
  // looked after. Whatever the user does asks for one (PaceFrames), and once a second it is
  // drawn all the same.
  if (!AnimateLevel && !ViewWanted && !ClipPlaying && !EditorMoving() && !MouseGestureActive() &&
      Drawn.isValid() && Drawn.elapsed() < 1000) {
    if (ClipOps.Poll) ClipOps.Poll();
    return;
  }
  ViewWanted = false;
  Drawn.start();
  EditorFrame();
  PlanArea->Refresh();
  UpdateMenuStates();
  // Lists.Generation changes with the editor's lists; comparing it with ListsShown refills the
  // boxes only then.
  if (Lists.Generation != ListsShown) FillLists();
  // Only while its drop-down is closed, so the list under the user's pointer does not jump.
  if (ObjectCombo->currentIndex() != Lists.ObjectItem && !ObjectCombo->view()->isVisible())
    ObjectCombo->setCurrentIndex(Lists.ObjectItem);
}

// The Undo and Redo captions carry the step's name: if UndoName gives "Put block", the item reads
// "&Undo Put block"; a text is set only when it differs.
void TScreenForm::UpdateMenuStates() {
  const bool menuOpen = MenuOpen;
  auto name = [](const char* verb, const std::string& step) {
    return QString(verb) + (step.empty() ? "" : " " + QString::fromStdString(step));
  };
  // Before activation both names are empty and the captions are the bare verbs.
  const std::string undo = Activated ? UndoName() : "", redo = Activated ? RedoName() : "";
  QAction* u = Item("Undo1");
  QAction* r = Item("Redo1");
  if (u->text() != name("&Undo", undo)) u->setText(name("&Undo", undo));
  if (r->text() != name("&Redo", redo)) r->setText(name("&Redo", redo));
  // Greyed only while a menu is open: a shortcut of a greyed item would go nowhere, where the
  // command itself says why it does nothing.
  u->setEnabled(!menuOpen || !undo.empty());
  r->setEnabled(!menuOpen || !redo.empty());
  // In an open menu a command that needs a box is greyed whenever WhyNot gives a reason; an empty
  // reason means it can run.
  for (const EditorCommand& c : EditorCommands())
    if (c.NeedsBox)
      if (QAction* a = Item(c.Item)) a->setEnabled(!menuOpen || WhyNot(c).empty());
}

// ResizeEditor gets the client size and returns the height it wants; the window grows or shrinks
// by the difference, for example client 417 and wanted 421 adds 4, which reaches here again
// through the client's resizeEvent.
void TScreenForm::FormResize() {
  ViewWanted = true;
  const int w = Client->width(), h = Client->height();
  const int wanted = ResizeEditor(w, h);
  if (wanted != h) resize(width(), height() + wanted - h);
  // Before activation only the size is settled; the controls are placed once the editor has a
  // layout.
  if (!Activated) return;
  PlaceControls();
  Client->update();
}

void TScreenForm::PlaceControls() {
  // Only the level view changes size; the boxes and the preview keep theirs and are just moved.
  const FormRect& v = Layout.LevelView;
  Place(MainWidget, v.Left, v.Top, v.Width, v.Height);
  InfoBox->move(Layout.InfoBox.Left, Layout.InfoBox.Top);
  SelectObjectBox->move(Layout.SelectObjectBox.Left, Layout.SelectObjectBox.Top);
  PreviewArea->move(Layout.CurrentView.Left, Layout.CurrentView.Top);
}

// The hidden FocusKiller still counts as the editor's, like the client area and both views.
bool TScreenForm::EditorHasFocus() const {
  const QWidget* f = QApplication::focusWidget();
  return f == Client || f == FocusKiller || f == MainWidget || f == PreviewArea;
}

// FocusKiller is never shown here: hiding a focused widget in Qt hands the focus to the
// next one in the chain, a combo box as likely as not. The client area takes it instead.
void TScreenForm::RefocusEditor() {
  ViewWanted = true; // a command ran
  // After a dialog of the form's own the form is the active window again.
  if (isVisible() && !isActiveWindow() && !QApplication::activeModalWidget()) activateWindow();
  // OtherFocusReason: the focus moves by code, not by a click or the Tab key.
  Client->setFocus(Qt::OtherFocusReason);
}

// Runs f, normally a dialog, with the frame timer stopped so no frame is drawn behind the dialog's
// own event loop. Restart's destructor runs even when f throws: it resets the frame clock and, if
// the form was activated when Modal began, restarts the timer with its last interval.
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
  // The title is set only when it changed.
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
  // A negative item leaves the box's selection as it is.
  if (s.ClipItem >= 0) MusicBox->setCurrentIndex(s.ClipItem);
  if (s.EventItem >= 0) EventBox->setCurrentIndex(s.EventItem);
}

// Records the generation first, then refills each box from Lists keeping its current text where it
// still exists, and rebuilds the sky menu with Lists.CheckedSky checked.
void TScreenForm::FillLists() {
  ListsShown = Lists.Generation;
  auto fill = [](QComboBox* box, const std::vector<std::string>& items) {
    const QString current = box->currentText();
    // The box's signals are blocked during the refill, so no handler runs on its changes.
    QSignalBlocker block(box);
    box->clear();
    for (const std::string& s : items) box->addItem(QString::fromStdString(s));
    // findText gives -1 when the old text is gone, which leaves nothing selected.
    box->setCurrentIndex(box->findText(current));
  };
  fill(ObjectCombo, Lists.Objects);
  // The object box follows the editor's ObjectItem rather than the kept text.
  ObjectCombo->setCurrentIndex(Lists.ObjectItem);
  fill(MusicBox, Lists.Clips);
  fill(EventBox, Lists.Behaviours);
  fill(NMEList, Lists.Sentries);
  SkyMenu->clear();
  // An exclusive group, so one sky at most is checked.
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
  // Before activation, or for a name no command claims, the click does nothing.
  const EditorCommand* c = ButtonCommand(ImageButtons[i].Name);
  if (!Activated || !c) return;
  RunCommand(*c);
  // The stretch buttons leave the focus where it is.
  if (c->Run != StretchUp && c->Run != StretchDown) RefocusEditor();
}

bool TScreenForm::ChangesMayGo(const QString& what) {
  // Nothing to lose before activation or when the level is unmodified, so no question is asked.
  if (!Activated || !LevelModified()) return true;
  switch (AskUnsaved ? AskUnsaved(what) : UnsavedAnswer::Cancel) {
  case UnsavedAnswer::Save:
    // The answer is the save's result, so a cancelled Save as or failed checks keep the current
    // level open.
    return Save1Click();
  case UnsavedAnswer::Discard:
    return true;
  case UnsavedAnswer::Cancel:
    break;
  }
  // Cancel keeps everything as it was and hands the focus back.
  RefocusEditor();
  return false;
}

bool TScreenForm::ChecksPass(const QString& action, const int32_t* start) {
  const std::vector<std::string> problems = CheckLevel(start);
  // Problems with no asker set block the action.
  const bool go = problems.empty() || (AskDespiteProblems && AskDespiteProblems(problems, action));
  RefocusEditor();
  return go;
}

void TScreenForm::New1Click() {
  if (!ChangesMayGo("making a new level")) return;
  // The names are cleared only when NewLevel succeeds, so the next save asks for a file and a
  // content level asks again.
  if (NewLevel()) {
    SaveDialogFileName.clear();
    ContentSaveAllowed.clear();
    FillLists();
    DropRecovery();
  }
  RefocusEditor();
}

void TScreenForm::Load1Click() {
  if (!ChangesMayGo("opening another level")) return;
  // The open dialog starts in the level folder.
  const QString chosen =
      Modal([&] { return AskFileName(false, QString::fromStdString(LevelFolder()), {}); });
  // An empty name means the dialog was cancelled.
  if (!chosen.isEmpty()) OpenFile(chosen);
  RefocusEditor();
}

bool TScreenForm::OpenFile(const QString& file) {
  // Any gesture in progress is ended before the level changes under it.
  EndMouseGesture();
  if (!OpenLevelFile(file.toStdString())) {
    // On failure the lists are refilled from what the editor now holds, and the file goes to no
    // recent list.
    FillLists();
    return false;
  }
  SaveDialogFileName = file;
  ContentSaveAllowed.clear();
  FillLists();
  AddRecentFile(file);
  DropRecovery();
  return true;
}

bool TScreenForm::Save1Click() {
  // A level never saved goes to Save as.
  if (LevelFileName.empty()) return Saveas1Click();
  const QString name = QString::fromStdString(LevelFileName);
  // A level inside the content folder is confirmed once per name; ContentSaveAllowed remembers the
  // name agreed to, and No turns the save into Save as.
  if (InContentFolder(name) && ContentSaveAllowed != name) {
    const bool over =
        AskYesNo && AskYesNo("Level Editor", QFileInfo(name).fileName() +
                                                 " is one of the game's own levels, in its content "
                                                 "folder. Save over it?\n\nNo saves it under "
                                                 "another name.");
    if (!over) return Saveas1Click();
    ContentSaveAllowed = name;
  }
  // The checks run after the content question; failing them returns false without writing.
  if (!ChecksPass("Save")) return false;
  const bool saved = SaveLevelFile(LevelFileName);
  if (saved) {
    SayOnStatusLine("Saved " + LevelFileName + ".");
    AddRecentFile(QString::fromStdString(LevelFileName));
    DropRecovery();
  }
  RefocusEditor();
  return saved;
}

bool TScreenForm::Saveas1Click() {
  // The checks run before the file dialog, so a level with refused problems never reaches it.
  if (!ChecksPass("Save")) return false;
  const QString chosen = Modal(
      [&] { return AskFileName(true, QString::fromStdString(LevelFolder()), SaveDialogFileName); });
  bool saved = false;
  if (!chosen.isEmpty() && SaveLevelFile(chosen.toStdString())) {
    // Taken from LevelFileName after the save rather than from the dialog's answer.
    SaveDialogFileName = QString::fromStdString(LevelFileName);
    // Chosen in the dialog: the user knows where it goes.
    ContentSaveAllowed = SaveDialogFileName;
    SayOnStatusLine("Saved " + LevelFileName + ".");
    AddRecentFile(SaveDialogFileName);
    DropRecovery();
    saved = true;
  }
  RefocusEditor();
  return saved;
}

// The level as it stands, its start on the cursor, played by the game of this build in a
// window of its own; the editor waits and takes the focus back when the game ends.
void TScreenForm::TestPlay1Click() {
  // Only one test game at a time; a second click while it runs does nothing.
  if (Game) return;
  int32_t start[3];
  // The cursor's cell is read into start and also handed to the checks.
  TargetCell(start);
  if (!ChecksPass("Play", start)) return;
  // A fresh temporary folder each time; resetting TestPlayFolder removes it with the copy.
  TestPlayFolder = std::make_unique<QTemporaryDir>();
  const QString file = TestPlayFolder->filePath("testplay.lev");
  if (!TestPlayFolder->isValid() || !WriteTestPlayCopy(file.toStdString())) {
    Modal([&] {
      return QMessageBox::warning(this, "Level Editor",
                                  "The level could not be written for a test play.");
    });
    TestPlayFolder.reset();
    RefocusEditor();
    return;
  }
  Game = new QProcess(this);
  Game->setProgram(GameProgram);
  // The game gets the content root and the copy to play.
  Game->setArguments({"--data", QString::fromStdString(ContentRoot()), "--play", file});
  // The game's output and errors appear on the editor's own.
  Game->setProcessChannelMode(QProcess::ForwardedChannels);
  connect(Game, &QProcess::finished, this, [this] { TestPlayEnded(); });
  // A game that fails to start sends no finished signal, so that error is routed to TestPlayEnded
  // too; other errors wait for finished.
  connect(Game, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) TestPlayEnded();
  });
  // While Game is set PaceFrames does nothing, so no frames are drawn and the sounds stay stopped
  // during the game.
  Idle.stop();
  StopAllSounds();
  Game->start();
}

void TScreenForm::TestPlayEnded() {
  if (!Game) return;
  // Read before the process object is let go.
  const bool started = Game->error() != QProcess::FailedToStart;
  const QString program = Game->program();
  // deleteLater, because this runs from one of Game's own signals.
  Game->deleteLater();
  Game = nullptr;
  TestPlayFolder.reset();
  if (!started)
    Modal([&] {
      return QMessageBox::warning(this, "Level Editor", "The game " + program + " did not start.");
    });
  // The editor comes back to the front and takes the keys again.
  raise();
  activateWindow();
  ResetFrameClock();
  PaceFrames(true);
  RefocusEditor();
}

void TScreenForm::Quit1Click() {
  if (ChangesMayGo("quitting")) EndProgram();
}

void TScreenForm::EndProgram() {
  // A second call, such as the close that quitting leads to, returns at once.
  if (Quitting) return;
  Quitting = true;
  Idle.stop();
  AutosaveTimer.stop();
  // The window's place is stored before the application quits.
  KeepWindowPlace();
  // Ended well: what was not saved was let go on purpose.
  DropRecovery();
  if (ClipOps.Stop) ClipOps.Stop();
  StopAllSounds();
  QApplication::quit();
}

void TScreenForm::Undo1Click() {
  UndoEdit();
  RefocusEditor();
}

void TScreenForm::Redo1Click() {
  RedoEdit();
  RefocusEditor();
}

void TScreenForm::NumberofSentries1Click() {
  RunCommand("NumberofSentries1");
  FillLists();
}

void TScreenForm::Sentry1Click() {
  // The sentry list's current index, -1 when the list is empty, goes to the editor as it is.
  GotoSentry(NMEList->currentIndex());
  RefocusEditor();
}

void TScreenForm::CountButtonClick() {
  // The count of the current object is shown as a plain number.
  CountLabel->setText(QString::number(CountObject()));
  RefocusEditor();
}

void TScreenForm::NextCountButtonClick() {
  NextObject();
  RefocusEditor();
}

void TScreenForm::SetNMEPosClick() {
  const int32_t item = NMEList->currentIndex();
  // The index is read now and captured by value for the command to use.
  RunCommand(*FindCommand("SetNMEPos"), [item] { PlaceSentry(item); });
  RefocusEditor();
}

void TScreenForm::I_BehaviourClick() {
  // Runs the last image button's command, as a click on that button does.
  ImageButtonClick(ButtonPictureCount - 1);
}

void TScreenForm::AnimateLevel1Click() {
  // The check mark follows the value SetAnimateLevel leaves.
  SetAnimateLevel(!AnimateLevel);
  Item("AnimateLevel1")->setChecked(AnimateLevel);
  QSettings settings = EditorSettings();
  settings.setValue("AnimateLevel", AnimateLevel);
  // sync writes at once so that a failed write can be reported on the status line.
  settings.sync();
  if (settings.status() != QSettings::NoError)
    SayOnStatusLine("The editor's settings could not be written to " +
                    settings.fileName().toStdString() + ".");
  RefocusEditor();
}

void TScreenForm::On1Click() {
  // A wait cursor shows while SetTexturing runs and goes again as soon as it returns.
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
  // Events are processed so full screen takes effect before showNormal.
  QApplication::processEvents();
  showNormal();
  Host.Waiting = true;
  // Host.Waiting is raised while the keys are awaited up.
  WaitKeysUp(EditorWindow);
  Host.Waiting = false;
  // The tick is taken after the wait, so the time spent waiting is not counted for the next frame.
  LastTick = GetTick();
  RefocusEditor();
}

void TScreenForm::Stretching1Click() {
  // A plain toggle with its check mark; the client area is repainted.
  Stretching = !Stretching;
  Item("Stretching1")->setChecked(Stretching);
  Client->update();
}

void TScreenForm::Forcelowres1Click() {
  // FormResize lets the editor choose its layout again with the new flag.
  ForceLowRes = !ForceLowRes;
  Item("Forcelowres1")->setChecked(ForceLowRes);
  FormResize();
}

void TScreenForm::SkyItemClick(QAction* item) {
  // The caption is copied before the command runs, so ChooseSky gets it by value.
  const std::string caption = item->text().toStdString();
  RunCommand(*FindCommand("SkyMenu"), [&] { ChooseSky(caption); });
  // The check marks follow the caption of the item chosen.
  for (QAction* a : SkyMenu->actions()) a->setChecked(a->text() == item->text());
}

// Passes the chosen text to the free function of the same name; there is no refocus here, so the
// focus stays in the combo box.
void TScreenForm::ObjectComboChange() {
  ::ObjectComboChange(ObjectCombo->currentText().toStdString());
}

void TScreenForm::MusicBoxChange() {
  const std::string text = MusicBox->currentText().toStdString();
  // The command record named MusicBox runs, with ChooseClip as the step it performs.
  RunCommand(*FindCommand("MusicBox"), [&] { ChooseClip(text); });
  RefocusEditor();
}

void TScreenForm::EventBoxChange() {
  const std::string text = EventBox->currentText().toStdString();
  RunCommand(*FindCommand("EventBox"), [&] { ChooseBehaviour(text); });
  RefocusEditor();
}

void TScreenForm::PlayClick() {
  const std::string name = MusicBox->currentText().toStdString();
  int32_t clip = -1;
  // The last clip with a matching name wins; with clips named "a", "b", "a" and "a" chosen, clip 2
  // plays, and no match leaves -1 and plays nothing.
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
  // A sentry choice only hands the focus back; Goto and Set Pos. read the list when used.
  RefocusEditor();
}

// --- Recent files, the autosave, the window's place, the keys ---

QStringList TScreenForm::RecentFiles() const {
  // Stored as a string list; no value gives an empty list.
  return EditorSettings().value("RecentFiles").toStringList();
}

void TScreenForm::AddRecentFile(const QString& file) {
  // The absolute path lets a relative and an absolute form of one file match.
  const QString path = QFileInfo(file).absoluteFilePath();
  QStringList files = RecentFiles();
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > RecentFileCount) files.removeLast();
  QSettings settings = EditorSettings();
  // The QSettings object writes its change when it goes out of scope.
  settings.setValue("RecentFiles", files);
  FillRecentMenu();
}

void TScreenForm::FillRecentMenu() {
  if (!RecentMenu) return;
  RecentMenu->clear();
  const QStringList files = RecentFiles();
  // The labels run &1 to &8, giving each entry a one-digit accelerator.
  for (int i = 0; i < files.size(); ++i) {
    const QString file = files[i];
    QAction* a =
        RecentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(file).fileName()));
    a->setObjectName(QString("Recent%1").arg(i + 1));
    a->setToolTip(file);
    a->setStatusTip(file);
    // The path is captured by value, so it stays valid after the list goes.
    connect(a, &QAction::triggered, this, [this, file] {
      if (ChangesMayGo("opening another level")) OpenFile(file);
      RefocusEditor();
    });
  }
  // An empty list shows one greyed "(none)" entry so the submenu does not look broken.
  if (files.isEmpty()) RecentMenu->addAction("(none)")->setEnabled(false);
}

QString TScreenForm::RecoveryFile() {
  // The copy lives in the folder of the settings file, beside editor.conf.
  return QFileInfo(EditorSettings().fileName()).absolutePath() + "/editor-recovery.lev";
}

// Returns true when there is nothing to write, false when the lock is held elsewhere or a write
// fails.
bool TScreenForm::Autosave() {
  if (!Activated || !LevelModified()) return true;
  // Another editor running keeps the recovery file to itself.
  if (!RecoveryLock) {
    QDir().mkpath(QFileInfo(RecoveryFile()).absolutePath());
    auto lock = std::make_unique<QLockFile>(RecoveryFile() + ".lock");
    // tryLock(0) does not wait: if another process holds the lock, this autosave is skipped.
    if (!lock->tryLock(0)) return false;
    // The lock is kept from now on, so later autosaves skip this step.
    RecoveryLock = std::move(lock);
  }
  const QString file = RecoveryFile();
  QSettings settings = EditorSettings();
  // The level is written before the note in the settings, so no note names a copy that failed to
  // be written.
  if (!WriteLevelCopy(file.toStdString(), BuiltLevelFile())) {
    SayOnStatusLine("The autosave could not be written to " + file.toStdString() + ".");
    return false;
  }
  settings.setValue("Recovery/File", QString::fromStdString(LevelFileName));
  settings.setValue("Recovery/Script", QString::fromStdString(LevelScriptFile));
  // A minute-precision time, shown in the restore question.
  settings.setValue("Recovery/Time", QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm"));
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    SayOnStatusLine("The autosave could not note its level in " +
                    settings.fileName().toStdString() + ".");
    return false;
  }
  return true;
}

void TScreenForm::DropRecovery() {
  // Only the holder of the lock removes the copy; the lock itself stays held.
  if (!RecoveryLock) return; // none of this editor's
  const QString file = RecoveryFile();
  QFile::remove(file);
  // The script file beside the copy is named by ScriptFileName and removed too.
  QFile::remove(QString::fromStdString(ScriptFileName(file.toStdString())));
  QSettings settings = EditorSettings();
  // Drops the whole Recovery group: file, script and time.
  settings.remove("Recovery");
}

void TScreenForm::OfferRecovery() {
  const QString file = RecoveryFile();
  // With no recovery copy there is nothing to offer.
  if (!QFile::exists(file)) return;
  auto lock = std::make_unique<QLockFile>(file + ".lock");
  // The file of an editor still running is not a crash's.
  if (!lock->tryLock(0)) return;
  // The lock is taken before the question and kept whatever the answer.
  RecoveryLock = std::move(lock);
  QSettings settings = EditorSettings();
  const QString name = settings.value("Recovery/File").toString();
  const QString script = settings.value("Recovery/Script").toString();
  const QString time = settings.value("Recovery/Time").toString();
  // A copy with no saved name stands for a level not saved yet.
  const QString what = name.isEmpty() ? "a level not saved yet" : QFileInfo(name).fileName();
  const bool restore =
      AskYesNo && AskYesNo("Level Editor", "The editor did not end properly while " + what +
                                               " had changes. Restore the level as it was "
                                               "autosaved" +
                                               (time.isEmpty() ? "" : " at " + time) + "?");
  if (!restore) {
    DropRecovery();
    return;
  }
  // Kept until the level is saved or let go: another crash must not lose it.
  if (RestoreRecoveryCopy(file.toStdString(), name.toStdString(), script.toStdString())) {
    // The save dialog starts at the restored level's name.
    SaveDialogFileName = name;
    FillLists();
    SayOnStatusLine("Restored the autosaved level" +
                    (name.isEmpty() ? "" : " of " + name.toStdString()) + "; save it to keep it.");
  }
}

bool TScreenForm::InContentFolder(const QString& file) const {
  // canonicalFilePath resolves links and gives an empty string for a path that does not exist,
  // which makes the answer false.
  const QString root = QFileInfo(QString::fromStdString(ContentRoot())).canonicalFilePath();
  const QString folder = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
  // The "/" keeps a sibling out: with root /data/content, /data/content/levels counts and
  // /data/contents does not.
  return !root.isEmpty() && !folder.isEmpty() && (folder == root || folder.startsWith(root + "/"));
}

void TScreenForm::RestoreWindowPlace() {
  const QByteArray place = EditorSettings().value("WindowGeometry").toByteArray();
  // A stored geometry that restores well ends the work here.
  if (!place.isEmpty() && restoreGeometry(place)) return;
  // The first start: three quarters of the desktop, in its middle.
  const int menuHeight = menuBar()->sizeHint().height();
  // Example: with a 22-pixel menu and a 20-pixel status bar the start size is 640 x 487; an
  // available desk of 1920 x 1040 expands it to 1440 x 780.
  QSize size(640, 445 + menuHeight + statusBar()->sizeHint().height());
  if (QScreen* screen = QApplication::primaryScreen()) {
    const QRect desk = screen->availableGeometry();
    size = size.expandedTo(desk.size() * 3 / 4);
    resize(size);
    // Moves the window so its centre falls on the desk's centre.
    move(desk.center() - rect().center());
  } else {
    resize(size);
  }
}

void TScreenForm::KeepWindowPlace() {
  QSettings settings = EditorSettings();
  // Called from EndProgram; RestoreWindowPlace reads it on the next start.
  settings.setValue("WindowGeometry", saveGeometry());
}

void TScreenForm::EditingKeys1Click() {
  // The dialog is built once and found by object name afterwards; Close only hides it, and show
  // keeps it modeless beside the editor.
  auto* keys = findChild<QDialog*>("EditingKeys");
  if (!keys) {
    keys = new QDialog(this);
    keys->setObjectName("EditingKeys");
    keys->setWindowTitle("Editing keys");
    auto* layout = new QVBoxLayout(keys);
    auto* text = new QTextBrowser(keys);
    text->setObjectName("KeysText");
    text->setHtml(EditingKeysHtml());
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, keys);
    connect(buttons, &QDialogButtonBox::rejected, keys, &QDialog::hide);
    layout->addWidget(buttons);
    keys->resize(560, 600);
  }
  keys->show();
  keys->raise();
  keys->activateWindow();
}

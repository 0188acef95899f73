// The editor's window with Qt's test module: menu items and shortcuts, start-up, keys and
// focus, the resize rules, Open and Save as, a file named at start.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/mouse.h"
#include "editor/ui/form.h"
#include "editor/ui/plan_view.h"
#include "host/qt/qt_host.h"
#include "media/content_path.h"
#include "media/files.h"
#include "support/temp_dir.h"
#include "world/clip_start.h"
#include "world/collision.h"

namespace {

#ifndef VORLIN_FORM_GL
#define VORLIN_FORM_GL 0
#define VORLIN_FORM_CORE 0
#define VORLIN_FORM_MAIN_VIEW_FIRST 0
#endif

// Each build's tests under a name of their own.
#if !VORLIN_FORM_GL
#define FORM_TEST FormTest
#elif VORLIN_FORM_CORE
#define FORM_TEST D3dFormTest
#else
#define FORM_TEST GlFormTest
#endif

// The share of an image's pixels that pass a test, and how many colours it has.
double Share(const QImage& image, const std::function<bool(QColor)>& test) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += test(image.pixelColor(x, y));
  return double(n) / std::max(1, image.width() * image.height());
}
int DistinctColours(const QImage& image) {
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y) & 0xffffff);
  return int(seen.size());
}

class FORM_TEST : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", (Dir / "share").c_str(), 1);
    // The editor's own settings (window place, recent files, the autosave) per test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(Dir / "config"));
    SetContentRoot(VORLIN_DATA_DIR);
    ResetEditorState();
    Host = std::make_unique<QtHost>();
    MakeForm();
  }
  // A form of this build, as its program makes it.
  void MakeForm() {
    SurfaceRequest request;
    if (VORLIN_FORM_GL) {
      request.Kind = SurfaceKind::Gl;
      request.Gl = VORLIN_FORM_CORE ? GlContextRequest{3, 3, true} : GlContextRequest{};
    }
    // The build's order of starting and showing the two views, as its program sets it.
    MainViewFirst = VORLIN_FORM_MAIN_VIEW_FIRST != 0;
    PreviewShownFirst = VORLIN_FORM_GL && !MainViewFirst;
    Form = std::make_unique<TScreenForm>(*Host, request);
  }
  void TearDown() override {
    Form.reset();
    Host.reset();
    SetContentRoot(".");
  }
  void Start() {
    Form->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return Activated; }, 20000));
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::qWait(50);
  }
  QString Label(const char* name) { return Form->findChild<QLabel*>(name)->text(); }
  // Holds a key over the client area for a while of frames; 0 ms is a tap, pressed and
  // released between two frames, which the frame sees exactly once.
  void Press(Qt::Key key, int ms = 60, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyPress(Form->ClientArea(), key, mods);
    if (ms > 0) QTest::qWait(ms);
    QTest::keyRelease(Form->ClientArea(), key, mods);
    QTest::qWait(20);
  }

  // Each modal dialog that opens from now on is handed to the next answer, in turn. A dialog
  // no answer is left for fails the test and is closed, so that nothing waits for ever. A
  // dialog is known by a mark, not its address: the next one may be made where it was.
  void AnswerDialogs(std::initializer_list<std::function<void(QWidget*)>> answers) {
    Answers.assign(answers.begin(), answers.end());
    if (Poll) return;
    Poll = new QTimer(Form.get());
    Poll->setInterval(10);
    QObject::connect(Poll, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || w->property("answered").toBool()) return;
      w->setProperty("answered", true);
      if (Answers.empty()) {
        ADD_FAILURE() << "a dialog no answer was left for: " << w->windowTitle().toStdString();
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        return;
      }
      auto answer = Answers.front();
      Answers.pop_front();
      answer(w);
    });
    Poll->start();
  }
  bool AllAnswered() {
    return QTest::qWaitFor([this] { return Answers.empty(); }, 5000);
  }
  static std::function<void(QWidget*)> Type(const QString& text) {
    return [text](QWidget* w) {
      auto* d = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(d, nullptr);
      d->setTextValue(text);
      d->accept();
    };
  }
  static std::function<void(QWidget*)> Accept(QString* seen = nullptr) {
    return [seen](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        if (seen) *seen = box->text();
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
      } else if (auto* d = qobject_cast<QDialog*>(w)) {
        d->accept();
      }
    };
  }

  TempDir Dir;
  std::unique_ptr<QtHost> Host;
  std::unique_ptr<TScreenForm> Form;
  std::deque<std::function<void(QWidget*)>> Answers;
  QTimer* Poll = nullptr;

  // Whether an item shows enabled while its menu is open (and frames go on).
  bool ShownEnabled(const char* menu, const char* item) {
    QMenu* m = Form->findChild<QMenu*>(menu);
    emit m->aboutToShow();
    QTest::qWait(50);
    const bool enabled = Form->Item(item)->isEnabled();
    emit m->aboutToHide();
    return enabled;
  }
};

TEST_F(FORM_TEST, TheMenuHasEveryItemWithItsCaptionAndShortcut) {
  struct Case {
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    bool Visible;
  } cases[] = {
      {"File1", "&File", "", true},
      {"New1", "New", "Ctrl+N", true},
      {"Load1", "Open", "Ctrl+O", true},
      {"Save1", "Save", "Ctrl+S", true},
      {"Saveas1", "Save as ...", "Ctrl+Shift+S", true},
      {"TestPlay1", "&Test play", "F10", true},
      {"Quit1", "Quit", "Ctrl+Q", true},
      {"Copy1", "Copy", "Ctrl+C", true},
      {"Cut1", "&Cut", "Ctrl+X", true},
      {"Paste1", "Paste", "Ctrl+V", true},
      {"Undo1", "&Undo", "Ctrl+Z", true},
      {"Redo1", "&Redo", "Ctrl+Y", true},
      {"Leveldescription1", "Level &Description ...", "", true},
      {"LevelAuthor1", "Level &Author ...", "", true},
      {"NumberofSentries1", "&Number of Sentries ...", "", false},
      {"RandomSeed1", "&Random Seed ...", "", false},
      {"SkyMenu", "Sky", "", true},
      {"FogColor1", "&Fog Color ...", "", true},
      {"Editeur1", "&Editor", "", true},
      {"On1", "&Enabled", "", true},
      {"Off1", "&Disabled", "", true},
      {"Boostdisplay1", "&Boost display", "", false},
      {"Stretching1", "&Stretching", "", false},
      {"Forcelowres1", "&Force low resolution", "", true},
      {"PositionPointA1", "Set Point A", "Ctrl+1", true},
      {"SetPointB1", "Set Point B", "Ctrl+2", true},
      {"X1", "&X", "", true},
      {"CubefromAtoB1", "&Cube from A to B", "F5", true},
      {"HollowCubefromAtoB1", "Hollow C&ube from A to B", "F6", true},
      {"LinefromAtoB1", "&Line from A to B", "F7", true},
      {"Z2", "&Z", "", true},
      {"CubefromAtoB2", "&Cube from A to B", "Shift+F5", true},
      {"HollowCubefromAtoB2", "Hollow &Cube from A to B", "Shift+F6", true},
      {"LinefromAtoB2", "&Line from A to B", "Shift+F7", true},
      {"Startpoint1", "Start point", "", true},
      {"Coordinates1", "Coordinates", "", true},
      {"DarkerareafromAtoB1", "Darker area from A to B ...", "F8", true},
      {"RiseareafromAtoB1", "&Raise area from A to B ...", "F9", true},
  };
  for (const Case& c : cases) {
    QAction* a = Form->Item(c.Name);
    ASSERT_NE(a, nullptr) << c.Name;
    EXPECT_EQ(a->text().toStdString(), c.Caption) << c.Name;
    EXPECT_EQ(a->shortcut().toString().toStdString(), c.Shortcut) << c.Name;
    EXPECT_EQ(a->isVisible(), c.Visible) << c.Name;
  }
}

TEST_F(FORM_TEST, StartsWithTheLoadingScreenThenShowsTheToolColumn) {
  Form->show();
  EXPECT_FALSE(Activated);
  QImage loading = Form->ClientArea()->grab().toImage();
  EXPECT_EQ(loading.pixelColor(5, 5), QColor(Qt::black));
  ASSERT_TRUE(QTest::qWaitFor([] { return Activated; }, 20000));
  QTest::qWait(100);
  EXPECT_EQ(Form->windowTitle(), "Level Editor");
  EXPECT_EQ(Label("XPosLabel"), "X:50 / 100");
  EXPECT_EQ(Label("InfoLabel"), "BLOC: 0  LIGHT: 50%  STRETCH: 0%");
  EXPECT_GT(Form->findChild<QComboBox*>("ObjectCombo")->count(), 3);
  EXPECT_FALSE(Form->findChild<QComboBox*>("MusicBox")->isVisible());
  EXPECT_EQ(Form->findChild<QWidget*>("I_PutBlock")->toolTip(),
            "Put current object in map (Space key)");
  // A first start takes three quarters of the desktop, the level view growing with it.
  const QRect desk = Form->screen()->availableGeometry();
  EXPECT_NEAR(Form->width(), std::max(640, desk.width() * 3 / 4), 2);
  EXPECT_GE(Form->ClientArea()->height(), 445);
  EXPECT_NEAR(Form->height(), std::max(Form->minimumSizeHint().height(), desk.height() * 3 / 4),
              40);
  EXPECT_EQ(Form->LevelViewWidget()->width(), Layout.LevelView.Width);
}

TEST_F(FORM_TEST, KeysMoveTheCursorOnlyWhileTheEditorHasTheFocus) {
  Start();
  Press(Qt::Key_Up);
  // A frame acts on the key; on a busy machine it may come a little after the release.
  EXPECT_TRUE(QTest::qWaitFor([] { return CellOf(TargetZ) > 50; }, 2000));
  const float z = TargetZ;

  auto* combo = Form->findChild<QComboBox*>("ObjectCombo");
  combo->setFocus();
  QTest::qWait(20);
  Press(Qt::Key_Up);
  EXPECT_EQ(TargetZ, z);
  Press(Qt::Key_Apostrophe, 0);
  EXPECT_EQ(CurrentObject, 0);

  // A choice in the box gives the focus back.
  combo->setCurrentIndex(2);
  emit combo->activated(2);
  QTest::qWait(20);
  EXPECT_EQ(Level.Blocs[CurrentObject].Name, combo->itemText(2).toStdString());
  Press(Qt::Key_Up);
  EXPECT_TRUE(QTest::qWaitFor([&] { return TargetZ > z; }, 2000));
  const int32_t before = Lists.ObjectItem;
  Press(Qt::Key_Apostrophe, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lists.ObjectItem != before; }, 2000));
  EXPECT_EQ(Lists.ObjectItem, before + 1);
  EXPECT_EQ(Level.Blocs[CurrentObject].Name, combo->itemText(before + 1).toStdString());
}

// The plan beside the level view: the cursor's slice in the kinds' colours with the cursor
// marked; a click moves the cursor, a drag paints one step, Ctrl+click empties a cell; the
// wheel and Page Up over it change the slice and leave the level view's tilt alone.
TEST_F(FORM_TEST, ThePlanShowsTheSliceAndTheMousePaintsOnIt) {
  Start();
  PlanView* plan = Form->Plan();
  ASSERT_TRUE(plan->isVisible());
  EXPECT_GE(plan->width(), 150);
  PlaceCursor(50, 0, 50); // the floor row: every cell object 1
  QTest::qWait(100);
  auto colourAt = [&](int32_t x, int32_t z) {
    return plan->grab().toImage().pixelColor(plan->CellRect(x, z).center().toPoint());
  };
  auto rgb = [](uint32_t c) { return QColor((c >> 16) & 255, (c >> 8) & 255, c & 255); };
  EXPECT_EQ(colourAt(10, 80), rgb(PlanColour(PlanKindOf(1))));
  // The cursor's white frame around its cell.
  const QImage shown = plan->grab().toImage();
  const QRect around = plan->CellRect(50, 50).toAlignedRect().adjusted(-5, -5, 5, 5);
  int white = 0;
  for (int y = around.top(); y <= around.bottom(); ++y)
    for (int x = around.left(); x <= around.right(); ++x)
      white += shown.pixelColor(x, y) == Qt::white;
  EXPECT_GE(white, 8);

  // A click moves the cursor onto the slice, a drag paints the cells passed.
  CurrentObject = 7;
  const size_t steps = UndoSteps();
  const QPoint from = plan->CellRect(20, 30).center().toPoint();
  QTest::mouseClick(plan, Qt::LeftButton, Qt::NoModifier, from);
  QTest::qWait(50);
  EXPECT_EQ(CellOf(TargetX), 20);
  EXPECT_EQ(CellOf(TargetZ), 30);
  EXPECT_EQ(UndoSteps(), steps);
  QTest::mousePress(plan, Qt::LeftButton, Qt::NoModifier, from);
  for (int32_t x = 21; x <= 25; ++x)
    QTest::mouseMove(plan, plan->CellRect(x, 30).center().toPoint());
  QTest::mouseRelease(plan, Qt::LeftButton, Qt::NoModifier,
                      plan->CellRect(25, 30).center().toPoint());
  QTest::qWait(50);
  for (int32_t x = 20; x <= 25; ++x) EXPECT_EQ(GetCell(Level, x, 0, 30), 7) << x;
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(Form->Item("Undo1")->text(), "&Undo Paint");
  QTest::mouseClick(plan, Qt::LeftButton, Qt::ControlModifier, from);
  EXPECT_EQ(GetCell(Level, 20, 0, 30), 0);
  EXPECT_EQ(UndoName(), "Erase");
  QTest::qWait(100);
  EXPECT_EQ(colourAt(22, 30), rgb(PlanColour(PlanKindOf(7))));

  // Over the plan, the wheel and Page Up step the slice; the view's tilt stays.
  QTest::mouseMove(plan, plan->CellRect(60, 60).center().toPoint());
  QTest::qWait(50);
  QWheelEvent wheel(QPointF(40, 40), plan->mapToGlobal(QPointF(40, 40)), {}, QPoint(0, 240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(plan, &wheel);
  EXPECT_EQ(PlanSlice(), 2);
  const float pitch = ViewPitchTarget;
  // The pointer of a test does not always make the enter event.
  QEnterEvent enter(QPointF(40, 40), QPointF(40, 40), plan->mapToGlobal(QPointF(40, 40)));
  QApplication::sendEvent(plan, &enter);
  Press(Qt::Key_PageUp, 0);
  EXPECT_EQ(PlanSlice(), 3);
  EXPECT_EQ(ViewPitchTarget, pitch);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plan, &leave);
  Press(Qt::Key_PageUp, 0); // away from the plan, the view's key again
  EXPECT_EQ(PlanSlice(), 3);
  // The key's frame may come a little after it on a busy machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ViewPitchTarget != pitch; }, 2000));
}

// Options > Level Size: the size typed into an input box; what falls outside is listed in a
// question, and No keeps the level whole.
TEST_F(FORM_TEST, ResizingTheLevelAsksBeforeDroppingAnything) {
  Start();
  QString listed;
  auto answer = [&](QMessageBox::StandardButton button) {
    return [&listed, button](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      listed = box->text();
      box->button(button)->click();
    };
  };
  AnswerDialogs({Type("20 5 30"), answer(QMessageBox::No)});
  Form->Item("ResizeLevel1")->trigger();
  ASSERT_TRUE(AllAnswered());
  EXPECT_NE(listed.indexOf("filled cells are cut off"), -1) << listed.toStdString();
  EXPECT_EQ(Level.SizeX, 100);
  AnswerDialogs({Type("20 5 30"), answer(QMessageBox::Yes)});
  Form->Item("ResizeLevel1")->trigger();
  ASSERT_TRUE(AllAnswered());
  EXPECT_EQ(Level.SizeX, 20);
  EXPECT_EQ(Level.SizeZ, 30);
  QTest::qWait(50);
  EXPECT_EQ(Form->Item("Undo1")->text(), "&Undo Resize the level");
  EXPECT_EQ(Label("XPosLabel").right(4), "/ 20");
}

TEST_F(FORM_TEST, ResizingKeepsTheHeightAndAViewWidthOfFours) {
  Start();
  Form->resize(703, 200);
  QTest::qWait(50);
  EXPECT_GE(Form->ClientArea()->height(), 417);
  // The plan is docked beside the client area, which the level view and tools share.
  const int client = Form->ClientArea()->width();
  const QWidget* dock = Form->findChild<QWidget*>("PlanDock");
  EXPECT_LE(dock->geometry().right(), Form->ClientArea()->x());
  EXPECT_LE(client + dock->width(), 703);
  EXPECT_EQ(Form->LevelViewWidget()->width() % 4, 0);
  EXPECT_EQ(Form->LevelViewWidget()->width(), (client - 184) / 4 * 4);
  // The tool column sticks to the right edge.
  EXPECT_EQ(Form->findChild<QWidget*>("InfoBox")->x(), client - 169);
  Form->Item("Forcelowres1")->trigger();
  QTest::qWait(50);
  EXPECT_EQ(MainView.Width, 320);
}

// The views show what the back-end drew: the level with its markers and the object, never
// a blank or grey widget, and no strip of the window's colour at any window width.
TEST_F(FORM_TEST, TheViewsShowTheLevelAndTheObjectAtEveryWidth) {
  Form->StartFile = ContentPath("LEVEL/LEVEL02.lev");
  Start();
  const QColor grey = Form->LevelViewWidget()->palette().window().color();
  for (int width : {640, 701, 702, 703, 801}) {
    Form->resize(width, Form->height());
    QTest::qWait(150);
    const QImage view = Form->LevelViewWidget()->grab().toImage();
    ASSERT_EQ(view.width() % 4, 0) << width;
    EXPECT_GT(DistinctColours(view), 40) << width;
    EXPECT_LT(Share(view, [](QColor c) { return c == Qt::black; }), 0.5) << width;
    EXPECT_LT(Share(view, [&](QColor c) { return c == grey; }), 0.01) << width;
    // No column of the window's grey or of black from top to bottom: the picture fills
    // the view at every width.
    for (int x = 0; x < view.width(); ++x) {
      int blank = 0;
      for (int y = 0; y < view.height(); ++y) {
        const QColor c = view.pixelColor(x, y);
        blank += c == grey || c == QColor(Qt::black);
      }
      ASSERT_LT(blank, view.height()) << "column " << x << " at width " << width;
    }
  }
  // The cursor's marker is white (lit a little less by the GL builds), in front of the camera.
  const QImage view = Form->LevelViewWidget()->grab().toImage();
  EXPECT_GT(Share(view,
                  [](QColor c) {
                    return std::min({c.red(), c.green(), c.blue()}) > 235;
                  }),
            0.01);

  // Object 0 is the empty cell; the next ones are blocks, each its own picture.
  Press(Qt::Key_Apostrophe, 0);
  QTest::qWait(100);
  const QImage preview = Form->PreviewWidget()->grab().toImage();
  EXPECT_EQ(preview.size(), QSize(164, 158));
  EXPECT_GT(DistinctColours(preview), 10);
  Press(Qt::Key_Apostrophe, 0);
  QTest::qWait(100);
  EXPECT_NE(Form->PreviewWidget()->grab().toImage(), preview);
}

// Play starts the clip named in the music box through the game's clip player; Stop ends
// it, and no clip follows.
TEST_F(FORM_TEST, AnimatingTheLevelCanBeStoppedAndTheChoiceIsKept) {
  const QString config = QString::fromStdString(Dir / "config");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
  Start();
  QAction* animate = Form->Item("AnimateLevel1");
  ASSERT_NE(animate, nullptr);
  EXPECT_TRUE(animate->isChecked());
  animate->trigger();
  EXPECT_FALSE(AnimateLevel);
  EXPECT_FALSE(animate->isChecked());
  EXPECT_FALSE(QSettings("vorlin", "editor").value("AnimateLevel", true).toBool());

  // Settings that cannot be written are said on the status line.
  std::filesystem::remove_all(Dir / "config");
  WriteTextFile(Dir / "config", "a file where the folder should be");
  animate->trigger();
  EXPECT_TRUE(AnimateLevel);
  EXPECT_NE(Form->statusBar()->currentMessage().indexOf("could not be written"), -1)
      << Form->statusBar()->currentMessage().toStdString();
}

TEST_F(FORM_TEST, PlayAndStopGoThroughTheClipPlayer) {
  UseClipPlayer();
  Start();
  auto* box = Form->findChild<QComboBox*>("MusicBox");
  ASSERT_GT(box->count(), 1);
  box->setCurrentIndex(1);
  int32_t clip = -1;
  for (int32_t i = 0; i < ClipCount; ++i)
    if (Level.Clips[i].Name == box->currentText().toStdString()) clip = i;
  ASSERT_GE(clip, 0);
  Form->findChild<QPushButton*>("Play")->click();
  EXPECT_EQ(LastClip, clip);
  Form->findChild<QPushButton*>("Stop")->click();
  EXPECT_EQ(LastClip, -1);
  EXPECT_FALSE(ClipPlaying);
  EXPECT_FALSE(VideoPlaying);
  // The editor's keys are its own again.
  const float z = TargetZ;
  Press(Qt::Key_Up);
  EXPECT_GT(TargetZ, z);
  DropClipPlayer();
}

TEST_F(FORM_TEST, OpenSaveAsAndSaveGoThroughTheirDialogsAndShortcuts) {
  Start();
  // A level with a lift: the view runs it, and that is never a change of the level.
  const QString level = QString::fromStdString(ContentPath("LEVEL/LEVEL02.lev"));
  const QString saved = QString::fromStdString(Dir / "saved.lev");
  QString offered;
  int asked = 0;
  Form->AskFileName = [&](bool save, const QString& folder, const QString& name) {
    EXPECT_EQ(folder.toStdString(), LevelFolder());
    ++asked;
    if (!save) return level;
    offered = name;
    return saved;
  };
  Form->AskDespiteProblems = [](const std::vector<std::string>&, const QString&) { return true; };
  QTest::keySequence(Form.get(), QKeySequence("Ctrl+O"));
  QTest::qWait(50);
  EXPECT_EQ(LevelFileName, level.toStdString());
  EXPECT_EQ(CellOf(TargetX), Level.StartX);
  EXPECT_NE(Form->windowTitle().indexOf(level), -1);
  QTest::qWait(1500);
  EXPECT_EQ(Form->windowTitle(), "Level Editor - " + level);
  EXPECT_FALSE(ShownEnabled("Edit1", "Undo1"));
  EXPECT_EQ(Form->Item("Undo1")->text(), "&Undo");
  EXPECT_FALSE(ShownEnabled("Tools1", "CubefromAtoB1")); // A and B are not set

  QTest::keySequence(Form.get(), QKeySequence("Ctrl+Shift+S"));
  QTest::qWait(50);
  EXPECT_EQ(offered, level); // the dialog starts at the opened file
  LevelFile back;
  ASSERT_TRUE(ParseLevelFile(saved.toStdString(), back));
  EXPECT_EQ(back.Cells, Level.Cells);
  EXPECT_EQ(ReadBytes(saved.toStdString()), ReadBytes(level.toStdString()));
  EXPECT_EQ(ReadBytes(Dir / "saved.scp"), ReadBytes(ScriptFileName(level.toStdString())));
  EXPECT_EQ(Form->windowTitle(), "Level Editor - " + saved);

  // Ctrl+S writes the file without asking and keeps the one before as .bak.
  const std::vector<uint16_t> before = Level.Cells;
  const uint16_t painted = GetCell(Level, 0, 0, 0) == 2 ? 3 : 2;
  CurrentObject = painted;
  PlaceCursor(0, 0, 0);
  RunCommand("PutObject");
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Form->Item("Undo1")->text() == "&Undo Put object"; }, 5000));
  EXPECT_TRUE(ShownEnabled("Edit1", "Undo1"));
  // The caption follows at the next frame, which the GL builds take longer to draw.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Form->windowTitle() == "Level Editor - *" + saved; }, 5000))
      << Form->windowTitle().toStdString();
  asked = 0;
  QTest::keySequence(Form.get(), QKeySequence("Ctrl+S"));
  QTest::qWait(50);
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(ParseLevelFile(saved.toStdString(), back));
  EXPECT_EQ(back.Cells[0], painted);
  ASSERT_TRUE(ParseLevelFile(saved.toStdString() + ".bak", back));
  EXPECT_EQ(back.Cells, before);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Form->windowTitle() == "Level Editor - " + saved; }, 5000))
      << Form->windowTitle().toStdString();

  // A cancelled dialog changes nothing.
  Form->AskFileName = [](bool, const QString&, const QString&) { return QString(); };
  Form->Load1Click();
  EXPECT_EQ(LevelFileName, saved.toStdString());
}

TEST_F(FORM_TEST, PromptsAreInputDialogsThatInsistOnNumbers) {
  Start();
  PointA = {50, 1, 50};
  PointB = {51, 1, 50};
  QString message, title, text;
  AnswerDialogs({[&](QWidget* w) {
                   title = w->windowTitle();
                   text = qobject_cast<QInputDialog*>(w)->labelText();
                   Type("many")(w);
                 },
                 Accept(&message), Type("40")});
  QTest::keyClick(Form.get(), Qt::Key_F8);
  ASSERT_TRUE(AllAnswered());
  QTest::qWait(50);
  EXPECT_EQ(title, "Darker/Lighter area");
  EXPECT_EQ(text, "Please enter the light additive factor (-255 to +255)");
  EXPECT_EQ(message, "You must enter a number.");
  EXPECT_EQ(GetLight(Level, 51, 1, 50), 168);
  // Back from the dialog, the keys are the editor's again.
  EXPECT_TRUE(QTest::qWaitFor([this] { return Form->EditorHasFocus(); }, 5000));

  // Ctrl+Z and Ctrl+Shift+Z take it back and forth.
  QTest::keySequence(Form.get(), QKeySequence("Ctrl+Z"));
  EXPECT_EQ(GetLight(Level, 51, 1, 50), 128);
  QTest::keySequence(Form.get(), QKeySequence("Ctrl+Shift+Z"));
  EXPECT_EQ(GetLight(Level, 51, 1, 50), 168);

  // The colour dialog gives the fog.
  AnswerDialogs({[](QWidget* w) {
    auto* d = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->setCurrentColor(QColor(255, 0, 0));
    d->accept();
  }});
  Form->Item("FogColor1")->trigger();
  ASSERT_TRUE(AllAnswered());
  EXPECT_EQ(Level.FogRed, 255);
  EXPECT_EQ(Level.FogGreen, 0);

  // New with a cancel on the second prompt keeps the level (after saying not to save).
  AnswerDialogs({Accept(), Type("12"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }});
  Form->AskUnsaved = [](const QString&) { return TScreenForm::UnsavedAnswer::Discard; };
  QTest::keySequence(Form.get(), QKeySequence("Ctrl+N"));
  QTest::qWait(50);
  EXPECT_EQ(Level.SizeX, 100);
  EXPECT_EQ(Level.FogRed, 255);
}

TEST_F(FORM_TEST, ChangesAreNotLostWithoutAsking) {
  Start();
  Press(Qt::Key_Space, 0);
  Press(Qt::Key_E, 0);
  ASSERT_TRUE(LevelModified());
  EXPECT_EQ(Form->windowTitle(), "*Level Editor");
  QString asked;
  AnswerDialogs({[&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    asked = box->text();
    box->button(QMessageBox::Cancel)->click();
  }});
  Form->close();
  ASSERT_TRUE(AllAnswered());
  EXPECT_TRUE(Form->isVisible());
  EXPECT_NE(asked.indexOf("not saved"), -1);

  // Saving first: a level with no file asks for one, after the checks.
  const QString saved = QString::fromStdString(Dir / "kept.lev");
  Form->AskFileName = [&](bool, const QString&, const QString&) { return saved; };
  Form->AskUnsaved = [](const QString&) { return TScreenForm::UnsavedAnswer::Save; };
  std::vector<std::string> problems;
  Form->AskDespiteProblems = [&](const std::vector<std::string>& p, const QString&) {
    problems = p;
    return true;
  };
  Form->close();
  QTest::qWait(50);
  EXPECT_EQ(problems.size(), 1u); // the exit is not on the grid
  LevelFile back;
  ASSERT_TRUE(ParseLevelFile(saved.toStdString(), back));
  EXPECT_EQ(back.Light, Level.Light);
}

TEST_F(FORM_TEST, TestPlayRunsTheGameOnACopyStartingAtTheCursor) {
  Start();
  // A stand-in for the game: it keeps its arguments and the level it was given.
  const std::string game = Dir / "game.sh";
  WriteTextFile(game, "#!/bin/sh\necho \"$@\" > " + Dir / "args" + "\ncp \"$4\" " +
                          Dir / "played.lev" + "\n");
  QFile::setPermissions(QString::fromStdString(game), QFile::ReadOwner | QFile::ExeOwner);
  Form->GameProgram = QString::fromStdString(game);
  Press(Qt::Key_Up, 0);
  Press(Qt::Key_X, 0); // an exit, so no problem is listed
  Press(Qt::Key_Up, 0);
  QTest::qWait(300);
  int32_t t[3];
  TargetCell(t);

  QTest::keyClick(Form.get(), Qt::Key_F10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->TestPlayGame() == nullptr; }, 10000));
  std::string args;
  ASSERT_TRUE(ReadTextFile(Dir / "args", args));
  EXPECT_EQ(args.rfind("--data " + ContentRoot() + " --play ", 0), 0u) << args;
  LevelFile played;
  ASSERT_TRUE(ParseLevelFile(Dir / "played.lev", played));
  EXPECT_EQ(played.StartZ, t[2]);
  EXPECT_EQ(played.ExitZ, t[2] - 1);
  EXPECT_EQ(Level.StartZ, 50);
  // Back in the editor: its frames and keys go on (a frame may come a little after the key
  // on a busy machine).
  Press(Qt::Key_Up);
  EXPECT_TRUE(QTest::qWaitFor([&] { return CellOf(TargetZ) > t[2]; }, 2000));

  // A game that is not there is reported.
  Form->GameProgram = QString::fromStdString(Dir / "none");
  QString message;
  AnswerDialogs({Accept(&message)});
  QTest::keyClick(Form.get(), Qt::Key_F10);
  ASSERT_TRUE(AllAnswered());
  EXPECT_NE(message.indexOf("did not start"), -1);
}

TEST_F(FORM_TEST, AFileNamedAtStartIsOpened) {
  Form->StartFile = ContentPath("LEVEL/LEVEL01.lev");
  Start();
  EXPECT_EQ(LevelFileName, Form->StartFile);
  EXPECT_EQ(CellOf(EditorCamera.X), Level.StartX);
}

// Help > Editing keys: every command of the table, with its keys.
TEST_F(FORM_TEST, TheEditingKeysWindowListsEveryCommand) {
  Start();
  Form->Item("EditingKeys1")->trigger();
  auto* keys = Form->findChild<QDialog*>("EditingKeys");
  ASSERT_NE(keys, nullptr);
  EXPECT_TRUE(keys->isVisible());
  const QString text = keys->findChild<QTextBrowser*>("KeysText")->toPlainText();
  for (const EditorCommand& c : EditorCommands()) {
    EXPECT_TRUE(text.contains(c.Name)) << c.Name;
    const std::string k = CommandKeys(c);
    if (!k.empty()) EXPECT_TRUE(text.contains(QString::fromStdString(k))) << c.Name << " " << k;
  }
  for (const char* mouse : {"Right drag", "Wheel", "Shift + left drag", "Middle click"})
    EXPECT_TRUE(text.contains(mouse)) << mouse;
  keys->hide();
}

// File > Open recent: the files opened and saved last, newest first, eight at most, kept in
// the editor's settings.
TEST_F(FORM_TEST, RecentFilesAreOfferedNewestFirst) {
  Start();
  for (int n = 1; n <= 10; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "LEVEL/LEVEL%02d.lev", n);
    ASSERT_TRUE(Form->OpenFile(QString::fromStdString(ContentPath(name))));
  }
  const QStringList recent = Form->RecentFiles();
  ASSERT_EQ(recent.size(), 8);
  EXPECT_TRUE(recent[0].endsWith("LEVEL10.lev"));
  EXPECT_TRUE(recent[7].endsWith("LEVEL03.lev"));
  QAction* second = Form->findChild<QAction*>("Recent2");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->text().contains("LEVEL09.lev"));
  second->trigger();
  EXPECT_TRUE(QString::fromStdString(LevelFileName).endsWith("LEVEL09.lev"));
  EXPECT_TRUE(Form->RecentFiles()[0].endsWith("LEVEL09.lev"));
}

// The autosave keeps the level as built beside the settings; an editor that did not end
// well offers it at the next start, named as it was and marked as changed; one that ended
// well leaves nothing behind.
TEST_F(FORM_TEST, TheAutosaveIsOfferedAfterAnEditorThatDidNotEndWell) {
  const std::string file = ContentPath("LEVEL/LEVEL01.lev");
  Form->StartFile = file;
  Start();
  EXPECT_TRUE(Form->Autosave()); // nothing to write yet
  EXPECT_FALSE(QFile::exists(TScreenForm::RecoveryFile()));
  CurrentObject = GetCell(Level, 1, 1, 1) == 2 ? 3 : 2;
  PlaceCursor(1, 1, 1);
  RunCommand("PutObject");
  ASSERT_TRUE(Form->Autosave());
  ASSERT_TRUE(QFile::exists(TScreenForm::RecoveryFile()));
  const std::vector<uint16_t> built = Level.Cells;

  // Gone without ending: the window is simply no more, as when the program is killed.
  Form.reset();
  ResetEditorState();
  MakeForm();
  QString question;
  Form->AskYesNo = [&](const QString&, const QString& text) {
    question = text;
    return true;
  };
  Start();
  EXPECT_TRUE(question.contains("LEVEL01.lev")) << question.toStdString();
  EXPECT_EQ(Level.Cells, built);
  EXPECT_EQ(LevelFileName, file);
  EXPECT_TRUE(LevelModified());

  // Ended well, the changes let go on purpose: nothing is offered again.
  Form->AskUnsaved = [](const QString&) { return TScreenForm::UnsavedAnswer::Discard; };
  Form->Quit1Click();
  EXPECT_FALSE(QFile::exists(TScreenForm::RecoveryFile()));
}

// A level of the game's own content folder is saved over only after a question; No saves
// it under another name.
TEST_F(FORM_TEST, TheGamesOwnLevelsAreSavedOverOnlyAfterAQuestion) {
  const QString level = QString::fromStdString(ContentPath("LEVEL/LEVEL01.lev"));
  const std::vector<uint8_t> bytes = ReadBytes(level.toStdString());
  Start();
  Form->AskDespiteProblems = [](const std::vector<std::string>&, const QString&) { return true; };
  int questions = 0;
  bool answer = false;
  Form->AskYesNo = [&](const QString&, const QString& text) {
    ++questions;
    EXPECT_TRUE(text.contains("LEVEL01.lev")) << text.toStdString();
    return answer;
  };
  const QString other = QString::fromStdString(Dir / "mine.lev");
  Form->AskFileName = [&](bool save, const QString&, const QString&) {
    return save ? other : QString();
  };
  ASSERT_TRUE(Form->OpenFile(level));
  EXPECT_TRUE(Form->Save1Click());
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(LevelFileName, other.toStdString());
  EXPECT_EQ(ReadBytes(other.toStdString()), bytes);

  ASSERT_TRUE(Form->OpenFile(level));
  answer = true;
  EXPECT_TRUE(Form->Save1Click()); // the same bytes: nothing is written
  EXPECT_TRUE(Form->Save1Click());
  EXPECT_EQ(questions, 2); // asked once a file opened
  EXPECT_EQ(LevelFileName, level.toStdString());
  EXPECT_EQ(ReadBytes(level.toStdString()), bytes);
}

// The display's pace while something moves, ten frames a second while the level stands
// still (not animated), and the pace again as soon as a key comes.
TEST_F(FORM_TEST, FramesComeAtTheDisplaysPaceAndSlowDownWhileIdle) {
  Start();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Form->FrameInterval() > 0 && Form->FrameInterval() <= 34; }, 3000));
  Form->Item("AnimateLevel1")->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->FrameInterval() == 100; }, 5000))
      << Form->FrameInterval();
  QTest::keyPress(Form->ClientArea(), Qt::Key_Up);
  EXPECT_LE(Form->FrameInterval(), 34);
  QTest::keyRelease(Form->ClientArea(), Qt::Key_Up);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->FrameInterval() == 100; }, 5000));
}

// The mouse over the level view, in each build's own frame: the face under the pointer is
// marked under it, a drag paints one step, a click moves the cursor.
TEST_F(FORM_TEST, TheMouseMarksPaintsAndMovesOnWhatIsDrawn) {
  Start();
  Form->Item("AnimateLevel1")->trigger();
  QTest::qWait(200);
  QWidget* view = Form->LevelViewWidget();
  // Floor pixels that the cursor's white marker does not cover.
  const QImage shown = view->grab().toImage();
  std::vector<QPoint> floor;
  for (int y = view->height() * 3 / 4; y < view->height() - 4 && floor.size() < 12; y += 7)
    for (int x = view->width() / 8; x < view->width() * 3 / 8 && floor.size() < 12; x += 23) {
      float vx = 0, vy = 0;
      PanelToView(x, y, vx, vy);
      const CellFace f = PickView(MainView, vx, vy);
      const QColor c = shown.pixelColor(x, y);
      if (f.Hit && f.Cell[1] == 0 && f.Axis == 1 && std::min({c.red(), c.green(), c.blue()}) < 200)
        floor.push_back({x, y});
    }
  ASSERT_GE(floor.size(), 4u);
  const QPoint p = floor[0];
  const QColor before = view->grab().toImage().pixelColor(p);
  QTest::mouseMove(view, p);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Hover.Hit; }, 3000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return view->grab().toImage().pixelColor(p) != before; }, 3000));

  CurrentObject = 3;
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, floor[0]);
  for (const QPoint& q : floor) QTest::mouseMove(view, q);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, floor.back());
  EXPECT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(UndoName(), "Paint");

  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, floor[0]);
  EXPECT_EQ(CellOf(TargetY), 1);
  EXPECT_EQ(UndoSteps(), 1u);
}

} // namespace

int main(int argc, char** argv) {
  // Listing the tests at build time happens without any display.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

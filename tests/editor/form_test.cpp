// The editor's window with Qt's test module: menu items and shortcuts, start-up, keys and
// focus, the resize rules, Open and Save as, a file named at start.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "content/level_file.h"
#include "editor/editor.h"
#include "editor/ui/form.h"
#include "host/qt/qt_host.h"
#include "media/content_path.h"
#include "support/temp_dir.h"

namespace {

#ifndef VORLIN_FORM_GL
#define VORLIN_FORM_GL 0
#endif

class FormTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", (Dir / "share").c_str(), 1);
    SetContentRoot(VORLIN_DATA_DIR);
    ResetEditorState();
    Host = std::make_unique<QtHost>();
    SurfaceRequest request;
    if (VORLIN_FORM_GL) request.Kind = SurfaceKind::Gl;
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

  TempDir Dir;
  std::unique_ptr<QtHost> Host;
  std::unique_ptr<TScreenForm> Form;
};

TEST_F(FormTest, TheMenuHasEveryItemWithItsCaptionAndShortcut) {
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

TEST_F(FormTest, StartsWithTheLoadingScreenThenShowsTheToolColumn) {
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
  EXPECT_EQ(Form->ClientArea()->height(), 445);
}

TEST_F(FormTest, KeysMoveTheCursorOnlyWhileTheEditorHasTheFocus) {
  Start();
  Press(Qt::Key_Up);
  EXPECT_GT(CellOf(TargetZ), 50);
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
  EXPECT_GT(TargetZ, z);
  const int32_t before = Lists.ObjectItem;
  Press(Qt::Key_Apostrophe, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lists.ObjectItem != before; }, 2000));
  EXPECT_EQ(Lists.ObjectItem, before + 1);
  EXPECT_EQ(Level.Blocs[CurrentObject].Name, combo->itemText(before + 1).toStdString());
}

TEST_F(FormTest, ResizingKeepsTheHeightAndAViewWidthOfFours) {
  Start();
  Form->resize(703, 200);
  QTest::qWait(50);
  EXPECT_GE(Form->ClientArea()->height(), 417);
  EXPECT_EQ(Form->LevelViewWidget()->width() % 4, 0);
  EXPECT_EQ(Form->LevelViewWidget()->width(), (703 - 184) / 4 * 4);
  // The tool column sticks to the right edge.
  EXPECT_EQ(Form->findChild<QWidget*>("InfoBox")->x(), 703 - 169);
  Form->Item("Forcelowres1")->trigger();
  QTest::qWait(50);
  EXPECT_EQ(MainView.Width, 320);
}

TEST_F(FormTest, OpenSaveAsAndSaveGoThroughTheirDialogsAndShortcuts) {
  Start();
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

  QTest::keySequence(Form.get(), QKeySequence("Ctrl+Shift+S"));
  QTest::qWait(50);
  EXPECT_EQ(offered, level); // the dialog starts at the opened file
  LevelFile back;
  ASSERT_TRUE(ParseLevelFile(saved.toStdString(), back));
  EXPECT_EQ(back.Cells, Level.Cells);
  EXPECT_EQ(Form->windowTitle(), "Level Editor - " + saved);

  // Ctrl+S writes the file without asking and keeps the one before as .bak.
  const std::vector<uint16_t> before = Level.Cells;
  SaveUndo();
  const uint16_t painted = GetCell(Level, 0, 0, 0) == 2 ? 3 : 2;
  SetCell(Level, 0, 0, 0, painted);
  QTest::qWait(50);
  EXPECT_EQ(Form->windowTitle(), "Level Editor - *" + saved);
  asked = 0;
  QTest::keySequence(Form.get(), QKeySequence("Ctrl+S"));
  QTest::qWait(50);
  EXPECT_EQ(asked, 0);
  ASSERT_TRUE(ParseLevelFile(saved.toStdString(), back));
  EXPECT_EQ(back.Cells[0], painted);
  ASSERT_TRUE(ParseLevelFile(saved.toStdString() + ".bak", back));
  EXPECT_EQ(back.Cells, before);
  EXPECT_EQ(Form->windowTitle(), "Level Editor - " + saved);

  // A cancelled dialog changes nothing.
  Form->AskFileName = [](bool, const QString&, const QString&) { return QString(); };
  Form->Load1Click();
  EXPECT_EQ(LevelFileName, saved.toStdString());
}

TEST_F(FormTest, AFileNamedAtStartIsOpened) {
  Form->StartFile = ContentPath("LEVEL/LEVEL01.lev");
  Start();
  EXPECT_EQ(LevelFileName, Form->StartFile);
  EXPECT_EQ(CellOf(EditorCamera.X), Level.StartX);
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

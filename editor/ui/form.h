// The editor's single form on Qt 6: menu, tool column, the two views and their handlers.
#pragma once

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/surface.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProcess;
class QPushButton;
class QToolButton;
class QtHost;
class PlanView;

// Play, Stop, cut-scenes and videos through the game's clip player, once the form's views
// exist; and back to none (music stopped) before the program ends.
void UseClipPlayer();
void DropClipPlayer();

class TScreenForm : public QMainWindow {
public:
  // The form of a build: views of 8-bit frames, or GL views asking for gl.
  TScreenForm(QtHost& host, const SurfaceRequest& surfaces);
  ~TScreenForm() override;

  // A level file to open once the first activation has completed, as Open would.
  std::string StartFile;
  // The file dialogs; tests answer in their place. An empty answer is a cancel.
  std::function<QString(bool save, const QString& folder, const QString& name)> AskFileName;

  // Before saving or test play, the level's problems: true to go on all the same. Tests
  // answer in place of the list dialog.
  std::function<bool(const std::vector<std::string>& problems, const QString& action)>
      AskDespiteProblems;
  // Whether to save changes before they are lost: Save, Discard or Cancel.
  enum class UnsavedAnswer { Save, Discard, Cancel };
  std::function<UnsavedAnswer(const QString& what)> AskUnsaved;
  // The game program a test play runs; by default the game of this editor's build.
  QString GameProgram;
  // The game of a test play while it runs, else null.
  QProcess* TestPlayGame() const { return Game; }

  // The menu item of a name of the form ("New1", "Load1", ...).
  QAction* Item(const QString& name) const;
  QWidget* ClientArea() const { return Client; }
  QWidget* LevelViewWidget() const { return MainWidget; }
  QWidget* PreviewWidget() const { return PreviewArea; }
  PlanView* Plan() const { return PlanArea; }

  // Handlers, named after their control and event.
  void FormActivate();
  void FormResize();
  void Paint();
  void MainLoop();
  void RefocusEditor();
  void New1Click();
  void Load1Click();
  // Save: the current file without asking (Save as when the level has none). True when
  // the level was written.
  bool Save1Click();
  bool Saveas1Click();
  void TestPlay1Click();
  void Quit1Click();
  void Undo1Click();
  void Redo1Click();
  void NumberofSentries1Click();
  void Sentry1Click();
  void CountButtonClick();
  void NextCountButtonClick();
  void SetNMEPosClick();
  void I_BehaviourClick();
  void On1Click();
  void Off1Click();
  void Boostdisplay1Click();
  void Stretching1Click();
  void Forcelowres1Click();
  void AnimateLevel1Click();
  void SkyItemClick(QAction* item);
  void ObjectComboChange();
  void MusicBoxChange();
  void EventBoxChange();
  void PlayClick();
  void StopClick();
  void NMEListChange();

  // Whether the form or FocusKiller holds the keyboard focus.
  bool EditorHasFocus() const;

protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  class Client;
  void BuildMenu();
  void BuildToolColumn();
  void ImageButtonClick(int button);
  void ShowStatus(const struct EditorStatus& s);
  void FillLists();
  void PlaceControls();
  // Runs a modal dialog with the frames stopped, as the platform's dialogs stop them.
  template <class F> auto Modal(F f) -> decltype(f());
  // Asks to save changes that would be lost; false when the command is to stop.
  bool ChangesMayGo(const QString& what);
  // The level checks shown before an action; false when the user stops it.
  // start: the cell a test play starts the hero in, checked in place of the level's start.
  bool ChecksPass(const QString& action, const int32_t* start = nullptr);
  // The Edit menu and the box tools as the level stands: Undo and Redo named after their
  // steps; while a menu is open, Undo and Redo greyed when there is none and the box tools
  // until A and B are set.
  void UpdateMenuStates();
  void TestPlayEnded();
  // Stops the frames and the sound and ends the program.
  void EndProgram();

  QtHost& Host;
  QWidget* Client = nullptr;
  QWidget* MainWidget = nullptr; // the level view, on the LevelView panel
  Surface* MainSurf = nullptr;
  QWidget* PreviewArea = nullptr; // the object preview, on the CurrentView panel
  PlanView* PlanArea = nullptr;   // the plan, docked beside the level view
  Surface* PreviewSurf = nullptr;
  QGroupBox* InfoBox = nullptr;
  QLabel *XPosLabel = nullptr, *YPosLabel = nullptr, *ZPosLabel = nullptr, *InfoLabel = nullptr;
  QComboBox *MusicBox = nullptr, *NMEList = nullptr, *EventBox = nullptr;
  QPushButton *SetNMEPos = nullptr, *Play = nullptr, *Stop = nullptr;
  QLineEdit* FocusKiller = nullptr;
  QGroupBox* SelectObjectBox = nullptr;
  QComboBox* ObjectCombo = nullptr;
  QPushButton *CountButton = nullptr, *NextCountButton = nullptr;
  QLabel* CountLabel = nullptr;
  QMenu* SkyMenu = nullptr;
  std::map<QString, QAction*> Items;
  QTimer Idle;
  bool Shown = false;
  bool MenuOpen = false; // the Edit or the Tools menu is open
  int ListsShown = -1;
  QString SaveDialogFileName;
  bool Quitting = false;
  QProcess* Game = nullptr;
  std::unique_ptr<QTemporaryDir> TestPlayFolder;
};

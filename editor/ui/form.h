// The editor's single form on Qt 6: menu, tool column, the two views and their handlers.
#pragma once

#include <QElapsedTimer>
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
class QLockFile;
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
  // A yes-or-no question (the content folder's levels, restoring a recovered level). Tests
  // answer in place of the message box.
  std::function<bool(const QString& title, const QString& text)> AskYesNo;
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

  // The autosave: the level as built to the recovery file while it has changes. True when
  // there was nothing to write or it was written.
  bool Autosave();
  // The recovery file beside the editor's settings, and the note of what it holds.
  static QString RecoveryFile();
  // The files opened and saved last, newest first, at most eight.
  QStringList RecentFiles() const;
  // Opens a level file as Open would after its dialog (recent files, tests).
  bool OpenFile(const QString& file);
  // Frames a second the editor draws at now: the display's refresh while something moves or
  // is being done, fewer while it idles, none while minimised.
  int FrameInterval() const { return Idle.isActive() ? Idle.interval() : -1; }
  // The dialog of Help > Editing keys.
  void EditingKeys1Click();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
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
  // The mouse over the level view.
  bool LevelViewMouse(QEvent* event);
  // The pace of the frames after this one (see FrameInterval); wake: input has come.
  void PaceFrames(bool wake = false);
  void AddRecentFile(const QString& file);
  void FillRecentMenu();
  // After a start that did not end well, offers the level the autosave kept.
  void OfferRecovery();
  // Forgets the recovery file (the level was saved, or the editor ends well).
  void DropRecovery();
  // The window's size, place and maximised state, as last left.
  void RestoreWindowPlace();
  void KeepWindowPlace();
  // Whether a file lies in the game's content folder, whose levels are asked about before
  // they are overwritten.
  bool InContentFolder(const QString& file) const;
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
  QTimer AutosaveTimer;
  // The level view is to be drawn again; when it was drawn last.
  bool ViewWanted = true;
  QElapsedTimer Drawn;
  QMenu* RecentMenu = nullptr;
  // The content folder's level the user agreed to overwrite, until another is opened.
  QString ContentSaveAllowed;
  // Held while this editor owns the recovery file.
  std::unique_ptr<QLockFile> RecoveryLock;
  bool Shown = false;
  bool MenuOpen = false; // the Edit or the Tools menu is open
  int ListsShown = -1;
  QString SaveDialogFileName;
  bool Quitting = false;
  QProcess* Game = nullptr;
  std::unique_ptr<QTemporaryDir> TestPlayFolder;
};

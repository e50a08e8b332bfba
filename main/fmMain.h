#pragma once
// The tool's one main window. Its handlers are split by subsystem over the fmMain_*.cpp files.

#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/text_file.h"
#include "widgets/dialogs.h"
#include "widgets/found_file_list.h"
#include "widgets/shell_services.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QWidget;

namespace quintrel {
class FindBar;
class LargeFileView;
class RichViewer;
class TextView;
class ScanEngine;
}  // namespace quintrel

class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  // dialogs and shell: the seams for every modal box, dialog and desktop service; the window owns
  // neither. dataDir: the folder of "Profiles" and "Settings.ini" (system bytes; see
  // quintrel::toolDataFolder), created as needed.
  TfmMain(quintrel::Dialogs& dialogs, quintrel::ShellServices& shell, std::string dataDir,
          QWidget* parent = nullptr);
  ~TfmMain() override;

  // Window (fmMain.cpp)
  void FormCreate();
  void FormDestroy();
  void btSettingsClick();
  void btExitClick();
  void btInfoClick();
  void cbPathChange();
  // May the window close now? Asks first while a scan runs; Yes stops the scan.
  bool FormCloseQuery();
  // The shortcut table; never consumes the key.
  void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void AddRecentPath(const QString& path);
  // The recent-folder list, oldest first (the drop-down items of cbPath).
  QStringList recentPaths() const;
  void setRecentPaths(const QStringList& paths);
  // Runs a handler; an error it does not handle is shown by the general error report.
  void guarded(const std::function<void()>& handler);
  void showErrorReport(const QString& text);

  // Outside folders (fmMain_outside.cpp)
  void btOpenDirClick();
  // Runs once, as the window first shows: the folder named on the command line is scanned.
  void FormActivate();
  // A drop of text/uri-list data: its first local item, when it is a folder, is scanned.
  void WMDropFiles(const QByteArray& uriList);
  // The program's arguments after its own name (system bytes), and the folder it was started
  // from, against which a relative folder argument is taken.
  void setCommandLine(QByteArrayList arguments, QByteArray startDir);
  // ScanDir as the system's bytes.
  std::string scanDirPath() const;

  // Scan (fmMain_scan.cpp)
  void btScanClick();
  void RunSearch();
  void SearcherFindFile(const std::string& path);
  void SearcherProgress();
  void btStopClick();
  static void UpdateHorzExtent(quintrel::FoundFileList* list);
  // Whether a walk (possibly stopped and winding down) is still under way.
  bool walkActive() const { return walkActive_; }

  // Viewer (fmMain_viewer.cpp)
  void lbFilesClick();
  void HighlightValues();
  void GoToFirstParagraph();
  void ShowReadMe();
  void mSelAllClick();
  void mCopyClick();
  // Finding in the shown file: Ctrl+F opens the find bar, Esc closes it; F3 and Shift+F3 step
  // through the find text's matches while the bar is open with a text, else through the key
  // values' highlights. Nothing happens while no found file is shown.
  void FindBarOpen();
  void FindBarClose();
  void edFindChange();
  void FindStep(bool forward);

  // Found-file actions (fmMain_file_actions.cpp)
  void mOpenFileClick();
  void mOpenDirClick();
  void mDelFileClick();

  // File-manager menu entry (fmMain_shell_menu.cpp)
  void btAddRegClick();
  void btDelRegClick();
  // Adds or renews the entry that starts the tool in AppDir on a folder; a failure reaches the
  // general error report.
  void AddShellMenu();
  void DeleteShellMenu();

  // List editors (fmMain_list_editors.cpp)
  void lbExtensionsClick();
  void lbValuesClick();
  void btAddExtClick();
  void btAddValueClick();
  void btDelExtClick();
  void btDelValueClick();
  void btModExtClick();
  void btModValueClick();
  void mExtLoadTXTClick();
  void mValLoadTXTClick();
  void mExtClearClick();
  void mValClearClick();
  // Replaces the list's items by the lines of a text file the user chooses.
  void LoadListFromTxt(QListWidget* list);

  // Profiles (fmMain_profiles.cpp)
  // Reads the profile file into the editor; false, with the editor emptied, when no file exists
  // at path.
  bool LoadProfile(const std::string& path);
  // Writes the editor into the profile file at path and refreshes the profile list; false when
  // the file could not be written (it is then unchanged).
  bool SaveProfile(const std::string& path);
  void ClearProfileEditor();
  void chbKeyWordsClick();
  void ProfListDblClick();
  void btSaveProfClick();
  void btDelProfClick();
  // The folder of the profile files, and the path of the selected one (empty when none is).
  std::string ProfilesDir() const;
  std::string selectedProfilePath() const;
  // Reads the profile list from its folder again; nothing is selected afterwards.
  void refreshProfList();

  // Settings file (fmMain_settings.cpp)
  std::string SettingsFile() const;
  void ReadSettings();
  void WriteSettings();

  // Controls, named as in the window's layout; each also carries its name as objectName.
  // Tool panel
  QWidget* Panel2 = nullptr;
  QComboBox* cbPath = nullptr;
  QPushButton* btOpenDir = nullptr;
  QPushButton* btScan = nullptr;
  QPushButton* btStop = nullptr;
  QPushButton* btSettings = nullptr;
  QPushButton* btInfo = nullptr;
  QPushButton* btExit = nullptr;
  // Settings panel
  QWidget* PanSettings = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet2 = nullptr;  // "Профили"
  QWidget* TabSheet1 = nullptr;  // "Прочее"
  QLabel* Label3 = nullptr;
  QListWidget* ProfList = nullptr;
  QPushButton* btSaveProf = nullptr;
  QPushButton* btDelProf = nullptr;
  QGroupBox* GB = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label4 = nullptr;
  QListWidget* lbExtensions = nullptr;
  QLineEdit* edExt = nullptr;
  QPushButton* btModExt = nullptr;
  QPushButton* btAddExt = nullptr;
  QPushButton* btDelExt = nullptr;
  QListWidget* lbValues = nullptr;
  QLineEdit* edValue = nullptr;
  QPushButton* btModValue = nullptr;
  QPushButton* btAddValue = nullptr;
  QPushButton* btDelValue = nullptr;
  QPlainTextEdit* ProfComment = nullptr;
  QCheckBox* chbKeyWords = nullptr;
  QCheckBox* chbCaseSens = nullptr;
  QCheckBox* chbUtf = nullptr;  // also UTF-8 and UTF-16 files
  QLabel* Label6 = nullptr;
  QPushButton* btAddReg = nullptr;
  QPushButton* btDelReg = nullptr;
  // Work area
  QSplitter* Splr = nullptr;
  QWidget* Panel4 = nullptr;
  quintrel::FoundFileList* lbFiles = nullptr;
  QWidget* Panel3 = nullptr;
  quintrel::RichViewer* RV = nullptr;
  // Shows, read-only and read lazily, a found file too large for RV; only one of the two is visible.
  quintrel::LargeFileView* RVLarge = nullptr;
  QStatusBar* SBname = nullptr;
  QLabel* SBnamePanel = nullptr;  // the one panel of SBname
  QLabel* SBnameNote = nullptr;   // says why a large file is shown read-only, and how its indexing goes
  QLabel* SBnameCount = nullptr;  // the key values' highlighted stretches in the shown file
  QLabel* SBnameEncoding = nullptr;  // the shown file's encoding, while UTF-8 and UTF-16 are looked for
  // Under the viewer: finds a text in the shown file.
  quintrel::FindBar* PanFind = nullptr;
  QStatusBar* SBStat = nullptr;
  QLabel* SBStatPanels[4] = {};  // state, examined, found, time
  // Pop-up menus
  QMenu* ViewerPopup = nullptr;
  QAction* mSelAll = nullptr;
  QAction* mCopy = nullptr;
  QMenu* FileListPopup = nullptr;
  QAction* mOpenFile = nullptr;
  QAction* mOpenDir = nullptr;
  QAction* mDelFile = nullptr;
  QMenu* extPopup = nullptr;
  QAction* mExtLoadTXT = nullptr;
  QAction* mExtClear = nullptr;
  QMenu* ValPopup = nullptr;
  QAction* mValLoadTXT = nullptr;
  QAction* mValClear = nullptr;

  // Window state
  QString ScanDir;
  std::string AppDir;   // the executable's folder, system bytes
  std::string DataDir;  // the folder of "Profiles" and "Settings.ini", system bytes
  // The profile last loaded (system bytes); empty when none was.
  std::string CurrProfileFile;

  // The scan's state that other subsystems read.
  bool IsScanning = false;
  bool StopRequested = false;
  std::uint32_t ScanTicks = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

  quintrel::Dialogs& dialogs_;
  quintrel::ShellServices& shell_;

 private:
  void createControls();
  void createToolPanel();
  void createSettingsPanel();
  void createWorkArea();
  void createStatusBars();
  void createPopupMenus();
  void connectHandlers();
  void connectProfileHandlers();
  // Makes the profile folder the list's folder and the working folder; throws when it is missing.
  void openProfilesFolder(const std::error_code& creationError);
  // Selects the profile list's item with this file name, letter case ignored, or none.
  void selectProfile(const QString& fileName);
  void setFilePanelWidth(int width);
  // One text of SBStat's panels 0..3.
  void setStatus(int panel, const QString& text);
  void setFoundStatus();
  void setTimeStatus(std::uint32_t ms);
  void setExaminedStatus();
  // Puts a folder given from outside (system bytes) into the folder box, its hint and ScanDir.
  void takeOutsideFolder(const QByteArray& path);
  // Takes the drag-and-drop events of local items over the window, except over the viewer; true
  // when the event was taken.
  bool dragDropFilter(QWidget* target, QEvent* event);
  // Moves hits that the walk handed over into lbFiles; refreshes the counters.
  void drainHits();
  // Shows RVLarge (for a large file) or RV; the view put aside lets its file go.
  void showInLargeView(bool large);
  void updateLargeFileNote();
  // The key values' counter in SBname and the find bar's counter, from the shown view.
  void updateOccurrenceCounters();
  // Shows the shown file's encoding while the encodings option is on.
  void showEncoding();
  // The hits handed over so far; with dropLaterHits, none handed over afterwards is kept.
  std::vector<std::string> takePendingHits(bool dropLaterHits);
  void listHits(std::vector<std::string> batch);
  // Stops the walk's thread, if one runs, and waits for it.
  void stopWalk();

  bool centred_ = false;
  quintrel::TextView* shownView_ = nullptr;  // RV or RVLarge
  bool fileShown_ = false;   // a found file is shown (not the read-me, not the missing-file text)
  bool keysShown_ = false;   // and its key values are highlighted
  QByteArrayList commandLine_;
  QByteArray startDir_;
  // The exact bytes of the last folder given from outside, used while ScanDir still shows them.
  QByteArray outsideFolder_;
  // The scan's worker and the hand-over of its hits to the window's thread.
  std::unique_ptr<quintrel::ScanEngine> engine_;
  std::vector<std::string> scanMasks_;  // Windows-1251, taken at the scan's start
  std::vector<std::string> scanKeys_;
  std::vector<std::string> scanUnicodeKeys_;  // UTF-8: key values the code page cannot hold
  std::thread worker_;
  bool walkActive_ = false;
  bool scanDeferred_ = false;
  QTimer* refreshTimer_ = nullptr;
  std::mutex hitsMutex_;
  std::vector<std::string> pendingHits_;  // guarded by hitsMutex_
  bool dropHits_ = false;                 // guarded by hitsMutex_; set by a stop
  std::atomic<bool> firstHitPosted_{false};
  QElapsedTimer sinceListed_;  // since the found-file list last took hits during the walk
  std::atomic<bool> walkStopRequested_{false};
};

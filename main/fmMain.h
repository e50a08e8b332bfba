#pragma once
// The tool's one main window. Its handlers are split by subsystem over the fmMain_*.cpp files.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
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
class RichViewer;
class ScanEngine;
}  // namespace quintrel

class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  // dialogs and shell: the seams for every modal box, dialog and desktop service; the window owns
  // neither.
  TfmMain(quintrel::Dialogs& dialogs, quintrel::ShellServices& shell, QWidget* parent = nullptr);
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

  // Outside folders
  void btOpenDirClick();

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

  // Found-file actions (fmMain_file_actions.cpp)
  void mOpenFileClick();
  void mOpenDirClick();
  void mDelFileClick();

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
  QLabel* Label6 = nullptr;
  QPushButton* btAddReg = nullptr;
  QPushButton* btDelReg = nullptr;
  // Work area
  QSplitter* Splr = nullptr;
  QWidget* Panel4 = nullptr;
  quintrel::FoundFileList* lbFiles = nullptr;
  QWidget* Panel3 = nullptr;
  quintrel::RichViewer* RV = nullptr;
  QStatusBar* SBname = nullptr;
  QLabel* SBnamePanel = nullptr;  // the one panel of SBname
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
  std::string AppDir;  // system bytes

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
  // One text of SBStat's panels 0..3.
  void setStatus(int panel, const QString& text);
  void setFoundStatus();
  void setTimeStatus(std::uint32_t ms);
  void setExaminedStatus();
  // Moves hits that the walk handed over into lbFiles; refreshes the counters.
  void drainHits();
  // The hits handed over so far; with dropLaterHits, none handed over afterwards is kept.
  std::vector<std::string> takePendingHits(bool dropLaterHits);
  void listHits(const std::vector<std::string>& batch);
  // Stops the walk's thread, if one runs, and waits for it.
  void stopWalk();

  bool centred_ = false;
  // The scan's worker and the hand-over of its hits to the window's thread.
  std::unique_ptr<quintrel::ScanEngine> engine_;
  std::vector<std::string> scanMasks_;  // Windows-1251, taken at the scan's start
  std::vector<std::string> scanKeys_;
  std::thread worker_;
  bool walkActive_ = false;
  bool scanDeferred_ = false;
  QTimer* refreshTimer_ = nullptr;
  static constexpr qint64 kListingIntervalMs = 100;
  QElapsedTimer sinceListed_;  // since hits were last moved into lbFiles
  std::mutex hitsMutex_;
  std::vector<std::string> pendingHits_;  // guarded by hitsMutex_
  bool dropHits_ = false;                 // guarded by hitsMutex_; set by a stop
  std::atomic<bool> firstHitPosted_{false};
  std::atomic<bool> walkStopRequested_{false};
};

#pragma once
// The tool's one main window. Its handlers are split by subsystem over the fmMain_*.cpp files.

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/text_file.h"
#include "widgets/dialogs.h"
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
class QWidget;

namespace quintrel {
class RichViewer;
}

class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  // dialogs and shell: the seams for every modal box, dialog and desktop service; the window owns
  // neither.
  TfmMain(quintrel::Dialogs& dialogs, quintrel::ShellServices& shell, QWidget* parent = nullptr);
  ~TfmMain() override;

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
  QListWidget* lbFiles = nullptr;
  quintrel::RichViewer* RV = nullptr;
  QStatusBar* SBname = nullptr;
  QLabel* SBnamePanel = nullptr;  // the one panel of SBname
  QListWidget* lbExtensions = nullptr;
  QLineEdit* edExt = nullptr;
  QListWidget* lbValues = nullptr;
  QLineEdit* edValue = nullptr;
  QCheckBox* chbKeyWords = nullptr;
  QCheckBox* chbCaseSens = nullptr;

  // The scan's state that other subsystems read.
  bool IsScanning = false;
  std::string AppDir;  // system bytes

 protected:
  quintrel::Dialogs& dialogs_;
  quintrel::ShellServices& shell_;
};

#include "main/fmMain.h"

TfmMain::TfmMain(quintrel::Dialogs& dialogs, quintrel::ShellServices& shell, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), shell_(shell) {
  setObjectName("fmMain");
  setWindowTitle(QStringLiteral("Morvane: Quintrel v 1.0.0 [build 04.10.08]"));
  setMinimumSize(775, 520);
}

TfmMain::~TfmMain() = default;

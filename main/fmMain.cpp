#include "main/fmMain.h"

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("fmMain");
  setWindowTitle(QStringLiteral("Morvane: Quintrel v 1.0.0 [build 04.10.08]"));
  setMinimumSize(775, 520);
}

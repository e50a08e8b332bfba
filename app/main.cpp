#include <QApplication>

#include "main/fmMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Morvane: Quintrel v 1.0"));
  TfmMain fmMain;
  fmMain.show();
  return app.exec();
}

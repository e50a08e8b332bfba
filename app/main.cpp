#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "main/fmMain.h"
#include "widgets/dialogs_qt.h"
#include "widgets/shell_services_desktop.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt's own texts (file dialogs, edit menus) in Russian, like the rest of the interface.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  // The application's title labels the program and captions its error report.
  QApplication::setApplicationName(quintrel::applicationTitle());
  quintrel::QtDialogs dialogs;
  quintrel::DesktopShellServices shell;
  int exitCode = 0;
  {
    TfmMain fmMain(dialogs, shell);
    fmMain.show();
    exitCode = app.exec();
  }
  return exitCode;
}

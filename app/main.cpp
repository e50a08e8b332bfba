#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "main/fmMain.h"
#include "platform/data_folder.h"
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
    // Profiles and settings beside the executable, or in the user's configuration folder when the
    // tool cannot write there.
    const std::string appDir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    TfmMain fmMain(dialogs, shell, quintrel::toolDataFolder(appDir));
    fmMain.show();
    exitCode = app.exec();
  }
  return exitCode;
}

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <filesystem>
#include <system_error>

#include "main/fmMain.h"
#include "platform/data_folder.h"
#include "widgets/dialogs_qt.h"
#include "widgets/shell_services_desktop.h"

int main(int argc, char** argv) {
  // A relative folder argument means one below the folder the program was started from, whatever
  // the working folder becomes later.
  std::error_code noStartDir;
  const std::string startDir = std::filesystem::current_path(noStartDir).string();
  // Qt takes its own options out of the arguments.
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
    // The arguments as the system's bytes, so that a folder name that is not valid UTF-8 stays
    // whole.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(QByteArray(argv[i]));
    fmMain.setCommandLine(arguments, QByteArray::fromStdString(startDir));
    fmMain.show();
    exitCode = app.exec();
  }
  return exitCode;
}

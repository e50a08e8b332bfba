#include "widgets/shell_services_desktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace quintrel {

void DesktopShellServices::open(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

}  // namespace quintrel

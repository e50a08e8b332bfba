#include "widgets/shell_services_desktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace quintrel {

QByteArray localFileUrl(const std::string& path) {
  QByteArray absolute = QByteArray::fromStdString(path);
  if (!absolute.startsWith('/')) absolute.prepend(QFile::encodeName(QDir::currentPath()) + '/');
  return "file://" + absolute.toPercentEncoding("/");
}

void DesktopShellServices::open(const std::string& path) {
  // The address is plain ASCII, so it reaches xdg-open byte for byte.
  QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(localFileUrl(path))});
}

}  // namespace quintrel

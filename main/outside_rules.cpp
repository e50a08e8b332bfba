/*
 * Turns a command-line argument or a dropped uri-list into a folder path as raw bytes; the path is
 * never passed through QString text, so its bytes are not re-encoded.
 */
#include "main/outside_rules.h"

#include <QList>
#include <QUrl>

#include "main/window_rules.h"

namespace quintrel {

QByteArray folderFromArgument(const QByteArray& argument, const QByteArray& startDir) {
  // An empty or absolute argument only loses one trailing slash; startDir is not used.
  if (argument.isEmpty() || argument.startsWith('/')) return withoutTrailingSeparator(argument);
  QByteArray folder = withoutTrailingSeparator(startDir);
  // startDir "/home/u/" with argument "./docs//a/" gives "/home/u/docs/a". ".." steps are kept as
  // they are, and a root startDir "/" gets no doubled slash.
  for (const QByteArray& step : argument.split('/')) {
    if (step.isEmpty() || step == ".") continue;
    if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    folder += step;
  }
  return folder;
}

std::optional<QByteArray> firstLocalPath(const QByteArray& uriList) {
  for (const QByteArray& line : uriList.split('\n')) {
    // Trimming also removes the "\r" of the list's CRLF line ends; lines starting with "#" are
    // comments in a uri-list.
    const QByteArray item = line.trimmed();
    if (item.isEmpty() || item.startsWith('#')) continue;
    const QUrl url = QUrl::fromEncoded(item);
    if (url.scheme() != QLatin1String("file")) continue;
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) continue;
    // Decoded from the address's own escapes, not through QString: a name that is not valid UTF-8
    // keeps its bytes.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  }
  return std::nullopt;
}

}  // namespace quintrel

#include "main/window_rules.h"

#include <QFile>

#include "platform/file_info.h"

namespace quintrel {

QString withFullStop(const QString& text) {
  if (!text.isEmpty() && text.back().unicode() > u'.') return text + u'.';
  return text;
}

bool isExistingFolder(const QString& path) { return folderExists(QFile::encodeName(path).toStdString()); }

void pruneRecentPaths(QStringList& recent, const FolderTest& isFolder) {
  for (qsizetype i = recent.size() - 1; i >= 0; --i) {
    if (!isFolder(recent[i])) recent.removeAt(i);
  }
}

void addRecentPath(QStringList& recent, QString path, const FolderTest& isFolder) {
  path = withoutTrailingSeparator(path);
  pruneRecentPaths(recent, isFolder);
  if (!isFolder(path)) return;
  for (const QString& entry : recent) {
    if (entry.compare(path, Qt::CaseInsensitive) == 0) return;
  }
  if (recent.size() >= kMaxRecentPaths) recent.removeFirst();
  recent.append(path);
}

std::string readMePath(const std::string& appDir) {
  for (const std::string& path : {appDir + "/ReadMe.txt", appDir + "/" QUINTREL_DOCDIR_FROM_BINDIR "/ReadMe.txt"}) {
    if (fileExists(path)) return path;
  }
  return {};
}

}  // namespace quintrel

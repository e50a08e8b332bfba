/*
 * Implements the window rules that need no widgets: the status text for key-value occurrences, the
 * full stop on error reports, the recent-folder list kept in an existing-folder test's terms, and
 * the lookup of the read-me file.
 */
#include "main/window_rules.h"

#include <QFile>
#include <QLocale>

#include "platform/file_info.h"

namespace quintrel {

QString keyOccurrenceText(std::optional<std::size_t> current, OccurrenceCount count) {
  const QLocale russian(QLocale::Russian);
  const QString total = russian.toString(static_cast<qulonglong>(count.found));
  // current is zero-based and shown one-based: current 4 of 12 found reads "Вхождение ключевых
  // значений 5 из 12", with numbers grouped by the Russian locale.
  QString text = current ? QStringLiteral("Вхождение ключевых значений %1 из %2")
                               .arg(russian.toString(static_cast<qulonglong>(*current + 1)), total)
                         : QStringLiteral("Вхождений ключевых значений: %1").arg(total);
  if (!count.complete) text += QStringLiteral(" (подсчёт идёт)");
  return text;
}

QString withFullStop(const QString& text) {
  // Compares the last UTF-16 code unit with that of '.', 0x2E; letters and digits are above it,
  // while "!" and "," are below.
  if (!text.isEmpty() && text.back().unicode() > u'.') return text + u'.';
  return text;
}

bool isExistingFolder(const QString& path) { return folderExists(QFile::encodeName(path).toStdString()); }

void pruneRecentPaths(QStringList& recent, const FolderTest& isFolder) {
  // Walking backwards keeps removeAt from shifting entries that are still to be checked.
  for (qsizetype i = recent.size() - 1; i >= 0; --i) {
    if (!isFolder(recent[i])) recent.removeAt(i);
  }
}

void addRecentPath(QStringList& recent, QString path, const FolderTest& isFolder) {
  path = withoutTrailingSeparator(path);
  // Pruning first means vanished folders neither block a duplicate nor count toward the limit.
  pruneRecentPaths(recent, isFolder);
  if (!isFolder(path)) return;
  for (const QString& entry : recent) {
    if (entry.compare(path, Qt::CaseInsensitive) == 0) return;
  }
  // Only the single oldest entry goes, since the list holds at most ten after each addition.
  if (recent.size() >= kMaxRecentPaths) recent.removeFirst();
  recent.append(path);
}

std::string readMePath(const std::string& appDir) {
  // The folder beside the executable is tried first; QUINTREL_DOCDIR_FROM_BINDIR is a string
  // literal joined to "/" at compile time.
  for (const std::string& path : {appDir + "/ReadMe.txt", appDir + "/" QUINTREL_DOCDIR_FROM_BINDIR "/ReadMe.txt"}) {
    if (fileExists(path)) return path;
  }
  return {};
}

}  // namespace quintrel

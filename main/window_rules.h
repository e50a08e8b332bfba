#pragma once
// Rules of the main window that need no window: the error report's text, the recent-folder list and
// where the read-me is.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "widgets/text_find.h"

namespace quintrel {

// The general error report's text: a full stop is appended when the last character's code is above
// that of the full stop (so "Нет доступа" gains one, while "Готово." and "ошибка!" stay as they are).
QString withFullStop(const QString& text);

// Removes one trailing separator, but not from the root folder "/", which would name no folder
// without it. Path: QString, or QByteArray for the system's bytes.
template <typename Path>
Path withoutTrailingSeparator(Path path) {
  if (path.size() > 1 && path.endsWith(typename Path::value_type('/'))) path.chop(1);
  return path;
}

using FolderTest = std::function<bool(const QString& path)>;

// Whether the path names an existing folder (the path's bytes as the system names them).
bool isExistingFolder(const QString& path);

// Removes, from the last entry to the first, every entry that is not an existing folder.
void pruneRecentPaths(QStringList& recent, const FolderTest& isFolder);

// Adds a folder to the recent list (oldest first): one trailing separator is removed (not from the
// root folder itself), the list is pruned, a path that is no existing folder or that is listed
// already (letter case ignored) adds nothing, and with ten entries or more the oldest makes room.
void addRecentPath(QStringList& recent, QString path, const FolderTest& isFolder);

// The most entries the list holds after an addition.
inline constexpr int kMaxRecentPaths = 10;

// The status bar's count of the key values' highlighted stretches, with the one last stepped to.
QString keyOccurrenceText(std::optional<std::size_t> current, OccurrenceCount count);

// How many milliseconds the found-file list goes at least without taking a scan's new hits, for
// the rows it holds: an empty list takes the first hit at once; after that, ten times a second, and
// a long list less often, since taking hits lays the whole list out again (2 ms per 1,000 rows, so
// that laying it out stays a small part of the scan's time).
inline constexpr int kListedRowsPerMs = 500;
inline constexpr int kMinListingIntervalMs = 100;
constexpr long long listingIntervalMs(int rowsListed) {
  return rowsListed == 0 ? 0 : std::max(kMinListingIntervalMs, rowsListed / kListedRowsPerMs);
}

// The read-me shown at start (system bytes): "ReadMe.txt" beside the executable, else the copy an
// installed package keeps in its documentation folder; empty when neither exists.
std::string readMePath(const std::string& appDir);

}  // namespace quintrel

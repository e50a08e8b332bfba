#pragma once
// Rules of the main window that need no window: the error report's text and the recent-folder list.

#include <QString>
#include <QStringList>
#include <functional>

namespace quintrel {

// The general error report's text: a full stop is appended when the last character's code is above
// that of the full stop (so "Нет доступа" gains one, while "Готово." and "ошибка!" stay as they are).
QString withFullStop(const QString& text);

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

}  // namespace quintrel

/*
 * Answers on Windows whether a path is a non-folder with a last-write year in range, or an
 * existing folder, from its file attributes.
 */
#include "platform/file_info.h"

#include "platform/system_text_win.h"

namespace quintrel {

bool fileExists(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(toWide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  // Any entry that is not a folder passes this test, not only regular files.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  FILETIME local;
  SYSTEMTIME time;
  // The UTC write time becomes local time and then a calendar date; if either conversion fails,
  // the file counts as missing.
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time)) return false;
  return time.wYear >= 1980 && time.wYear <= 2107;
}

bool folderExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace quintrel

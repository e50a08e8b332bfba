/*
 * Answers on POSIX whether a path is a regular file with a last-write year in range, or an
 * existing folder, using stat, which follows links.
 */
#include "platform/file_info.h"

#include <sys/stat.h>

#include <ctime>

namespace quintrel {

bool fileExists(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::tm local {};
  // A time that cannot be converted to local time counts as no file.
  if (!::localtime_r(&info.st_mtime, &local)) return false;
  const int year = local.tm_year + 1900;
  return year >= 1980 && year <= 2107;
}

bool folderExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace quintrel

/*
 * Computes a file's folder by cutting its path after the last separator; on Windows a backslash,
 * slash or drive colon each counts.
 */
#include "core/path_folder.h"

namespace quintrel {

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
constexpr std::string_view kDriveMarks = ":";
#else
constexpr std::string_view kSeparators = "/";
constexpr std::string_view kDriveMarks = "";
#endif

bool isSeparator(char c) { return kSeparators.find(c) != std::string_view::npos; }
bool isDriveMark(char c) { return kDriveMarks.find(c) != std::string_view::npos; }

}  // namespace

std::string containingFolder(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && !isSeparator(path[end - 1]) && !isDriveMark(path[end - 1])) --end;
  std::string_view folder = path.substr(0, end);
  // Example: "//a" cuts to "//", which stays whole because the slash before the last one is a
  // separator.
  if (folder.size() >= 2 && isSeparator(folder.back())) {
    const char before = folder[folder.size() - 2];
    if (!isSeparator(before) && !isDriveMark(before)) folder.remove_suffix(1);
  }
  return std::string(folder);
}

}  // namespace quintrel

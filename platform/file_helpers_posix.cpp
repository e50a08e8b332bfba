/*
 * Shared POSIX helpers: the user's data folder taken only from absolute environment values,
 * joining a folder and a name, creating a folder path step by step, and writing a whole buffer.
 */
#include "platform/file_helpers_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quintrel {

namespace {

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::string userDataFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (isAbsolute(dataHome)) return dataHome;
  const char* home = std::getenv("HOME");
  if (isAbsolute(home)) return joinPath(home, ".local/share");
  return {};
}

// An empty folder gives "/" followed by the name.
std::string joinPath(const std::string& folder, std::string_view name) {
  std::string joined = folder;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

int makeFolders(const std::string& path, mode_t mode) {
  // Each prefix ending before a "/" is created in turn, and then the whole path: "/a/b" tries
  // "/a", then "/a/b". Starting at 1 skips the empty prefix before a leading slash.
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/') continue;
    const std::string prefix = path.substr(0, end);
    if (::mkdir(prefix.c_str(), mode) == 0) continue;
    if (errno != EEXIST) return errno;
    struct stat info {};
    // An existing entry counts only if it is a folder; a file in the way gives ENOTDIR.
    if (::stat(prefix.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  }
  return 0;
}

bool writeAll(int fd, const std::string& content) {
  std::size_t written = 0;
  // A partial write resumes from the first byte not yet written; EINTR is retried.
  while (written < content.size()) {
    const ssize_t done = ::write(fd, content.data() + written, content.size() - written);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace quintrel

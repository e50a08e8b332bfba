#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/file_descriptor_posix.h"

namespace quintrel {

namespace {

ReplaceResult failure(int error) { return {false, std::strerror(error)}; }

// The file a link names, or the path itself when nothing exists there yet.
std::string targetOf(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A name for the temporary file, hidden and unique within this process.
std::string temporaryName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + "/.quintrel-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

}  // namespace

ReplaceResult replaceFileContent(const std::string& path, std::string_view content) {
  const std::string target = targetOf(path);
  mode_t mode = 0666;  // narrowed by the umask for a new file
  bool keepMode = false;
  {
    // The old file must be writable, as it would be for a write in place.
    const FileDescriptor existing(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (existing.get() < 0 && errno != ENOENT) return failure(errno);
    struct stat info {};
    if (existing.get() >= 0 && ::fstat(existing.get(), &info) == 0) {
      mode = info.st_mode & 07777;
      keepMode = true;
    }
  }

  const std::string folder = folderOf(target);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = temporaryName(folder);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno != EEXIST) return failure(errno);
  }
  if (fd < 0) return failure(EEXIST);

  bool written = (!keepMode || ::fchmod(fd, mode) == 0) && writeAll(fd, content) && ::fsync(fd) == 0;
  int error = written ? 0 : errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return failure(error);
  }
  // The new name reaches the disk with its folder.
  const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0) ::fsync(folderFd.get());
  return {true, {}};
}

}  // namespace quintrel

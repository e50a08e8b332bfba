#include "platform/text_file.h"

#include "platform/file_descriptor_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <stdexcept>
#include <utility>

namespace quintrel {

namespace {

constexpr const char* kNotRegularFile = "Not a regular file";

LoadedText failure(std::string reason) {
  LoadedText result;
  result.error = std::move(reason);
  return result;
}

std::string systemReason(int error) { return std::strerror(error); }

// The reason a file of this type is refused, or nullptr for a regular file.
const char* refusalFor(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return nullptr;
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  return kNotRegularFile;
}

// Reads from fd into content starting at filled until end of file, growing content when the file
// turns out longer than expected. Returns 0 or the errno of a failed read.
int readToEnd(int fd, std::string& content, std::size_t filled) {
  constexpr std::size_t kGrowth = 64 * 1024;
  for (;;) {
    if (filled == content.size()) content.resize(content.size() + kGrowth);
    const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  return 0;
}

}  // namespace

LoadedText loadTextFile(const std::string& path) {
  // Look before opening so that devices are never opened; O_NONBLOCK keeps a FIFO swapped in
  // between from blocking the open, and fstat then refuses it.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return failure(systemReason(errno));
  if (const char* refusal = refusalFor(info)) return failure(refusal);

  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return failure(systemReason(errno));
  if (::fstat(file.get(), &info) != 0) return failure(systemReason(errno));
  if (const char* refusal = refusalFor(info)) return failure(refusal);

  try {
    // One buffer of the file's size plus one byte, so that reaching end of file needs no regrowth.
    std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
    if (const int error = readToEnd(file.get(), content, 0)) return failure(systemReason(error));
    LoadedText result;
    result.lines = splitTextLines(content);
    result.ok = true;
    return result;
  } catch (const std::bad_alloc&) {
    return failure(systemReason(ENOMEM));
  } catch (const std::length_error&) {
    return failure(systemReason(ENOMEM));
  }
}

bool fileExists(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::tm local {};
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

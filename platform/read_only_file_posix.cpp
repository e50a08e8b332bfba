/*
 * Implements ReadOnlyFile on POSIX over one descriptor opened read-only and non-blocking. open()
 * checks the path with stat before opening and with fstat afterwards, so only a regular file stays
 * open. Both read() and readAt() go through pread, with read() advancing its own position_, so the
 * descriptor's shared offset is never used and readAt() on other threads leaves read()
 * undisturbed. Failures keep the strerror text in error_.
 */
#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quintrel {

namespace {

// The reason a file of this type is refused, or nullptr for a regular file.
const char* refusalFor(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return nullptr;
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  return "Not a regular file";
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { close(); }

void ReadOnlyFile::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

bool ReadOnlyFile::open(const std::string& path) {
  close();
  error_.clear();
  missing_ = false;
  position_ = 0;
  // Look before opening so that devices are never opened; O_NONBLOCK keeps a FIFO swapped in
  // between from blocking the open, and fstat then refuses it.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // ENOTDIR counts as missing too: a part of the path that is not a folder means nothing can
    // exist there.
    missing_ = errno == ENOENT || errno == ENOTDIR;
    error_ = std::strerror(errno);
    return false;
  }
  if (const char* refusal = refusalFor(info)) {
    error_ = refusal;
    return false;
  }
  // O_NOCTTY keeps a terminal that slipped in from becoming the process's controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  handle_ = fd;
  if (::fstat(fd, &info) != 0) {
    error_ = std::strerror(errno);
    close();
    return false;
  }
  // Checked again on the open descriptor, because the path may name something else than it did at
  // stat time.
  if (const char* refusal = refusalFor(info)) {
    error_ = refusal;
    close();
    return false;
  }
  // The size comes from the fstat of the descriptor actually opened, not from the earlier stat of
  // the path.
  size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

std::int64_t ReadOnlyFile::read(char* data, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle_), data, capacity, static_cast<off_t>(position_));
    if (got >= 0) {
      position_ += static_cast<std::uint64_t>(got);
      return got;
    }
    // A read cut short by a signal is simply tried again at the same offset.
    if (errno == EINTR) continue;
    error_ = std::strerror(errno);
    return -1;
  }
}

std::int64_t ReadOnlyFile::readAt(std::uint64_t offset, char* data, std::size_t capacity) const {
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle_), data, capacity, static_cast<off_t>(offset));
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

std::optional<std::uint64_t> ReadOnlyFile::currentSize() const {
  struct stat info {};
  if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace quintrel

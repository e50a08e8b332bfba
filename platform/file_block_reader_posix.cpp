/*
 * Keeps one read-only descriptor of a regular file. Reads use pread with an explicit offset, so no
 * shared file position changes, and size is asked again on each call, so growth or shrinking is
 * seen.
 */
#include "platform/file_block_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quintrel {

FileBlockReader::~FileBlockReader() { close(); }

bool FileBlockReader::open(const std::string& path) {
  // Any earlier descriptor is closed before the new path is tried, so a failed open leaves the
  // reader closed.
  close();
  // Non-blocking, so a FIFO that took a file's place cannot hang us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  // A folder, device or FIFO opens but is rejected here, and its descriptor is closed.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void FileBlockReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool FileBlockReader::isOpen() const { return fd_ >= 0; }

std::optional<std::uint64_t> FileBlockReader::size() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::size_t> FileBlockReader::readAt(std::uint64_t offset, std::span<char> buffer) const {
  if (fd_ < 0) return std::nullopt;
  std::size_t filled = 0;
  // pread may return fewer bytes than asked, so the loop continues; EINTR is retried. A 4,096-byte
  // read at offset 10,000 of a 12,000-byte file stops at the end of the file and returns 2,000.
  while (filled < buffer.size()) {
    const ssize_t got = ::pread(fd_, buffer.data() + filled, buffer.size() - filled,
                                static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

}  // namespace quintrel

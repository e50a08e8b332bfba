#pragma once
// A file read in blocks at any offset, from any thread, while it may grow, shrink or vanish.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quintrel {

class FileBlockReader {
 public:
  FileBlockReader() = default;
  ~FileBlockReader();
  FileBlockReader(const FileBlockReader&) = delete;
  FileBlockReader& operator=(const FileBlockReader&) = delete;

  // Opens the regular file at path (system bytes) for reading; false when it cannot be opened or
  // is not a regular file. A file already open is closed first.
  bool open(const std::string& path);
  void close();
  bool isOpen() const;

  // The file's size now; nothing when it cannot be asked.
  std::optional<std::uint64_t> size() const;
  // Fills as much of buffer as the file holds at offset; 0 at or past its end, nothing on a read
  // error.
  std::optional<std::size_t> readAt(std::uint64_t offset, std::span<char> buffer) const;

 private:
  int fd_ = -1;
};

}  // namespace quintrel

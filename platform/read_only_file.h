#pragma once
// A regular file opened for reading from its start, block by block, or at any offset.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quintrel {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens the file at path (the system's bytes). Only a regular file opens: a folder, a device, a
  // FIFO or a socket is refused without being opened or waited for. False with error() set when
  // the file cannot be opened.
  bool open(const std::string& path);
  // The file's size when it was opened. A size of 0 may hide content (the kernel's pseudo files).
  std::uint64_t size() const { return size_; }
  // Reads the next bytes into data; the number read, 0 at the end of the file, or -1 with error()
  // set when reading failed.
  std::int64_t read(char* data, std::size_t capacity);
  // Reads bytes at offset into data, leaving the position of read() alone; the number read, 0 at or
  // past the end of the file, or -1 when reading failed. Several threads may call it at once; it
  // sets no error().
  std::int64_t readAt(std::uint64_t offset, char* data, std::size_t capacity) const;
  // The file's size now, for a file that may grow or shrink while open; nothing when it cannot be
  // asked.
  std::optional<std::uint64_t> currentSize() const;
  // The system's reason for the last failure, for example "No such file or directory".
  const std::string& error() const { return error_; }
  // Whether the last open failed because nothing exists at the path (or a folder on it is
  // missing).
  bool missing() const { return missing_; }

  bool isOpen() const { return handle_ >= 0; }
  void close();

 private:

  std::intptr_t handle_ = -1;  // the system's handle of the open file
  std::uint64_t size_ = 0;
  // Where read() goes on: every read names its offset, so that readAt() on other threads never
  // moves it.
  std::uint64_t position_ = 0;
  std::string error_;
  bool missing_ = false;
};

}  // namespace quintrel

#pragma once
// A regular file opened for reading from its start, block by block.

#include <cstddef>
#include <cstdint>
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
  // The system's reason for the last failure, for example "No such file or directory".
  const std::string& error() const { return error_; }
  // Whether the last open failed because nothing exists at the path (or a folder on it is
  // missing).
  bool missing() const { return missing_; }

 private:
  void close();

  std::intptr_t handle_ = -1;  // the system's handle of the open file
  std::uint64_t size_ = 0;
  std::string error_;
  bool missing_ = false;
};

}  // namespace quintrel

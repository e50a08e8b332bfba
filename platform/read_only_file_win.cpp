#include "platform/read_only_file.h"

#include <algorithm>
#include <limits>

#include "platform/system_text_win.h"

namespace quintrel {

namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Reads at offset; the number read, 0 at or past the end, -1 with the error code on failure.
std::int64_t readAtOffset(HANDLE file, std::uint64_t offset, char* data, std::size_t capacity, DWORD& error) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity, std::numeric_limits<DWORD>::max() / 2));
  DWORD got = 0;
  if (ReadFile(file, data, wanted, &got, &at)) return got;
  error = GetLastError();
  return error == ERROR_HANDLE_EOF ? 0 : -1;
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { close(); }

void ReadOnlyFile::close() {
  if (handle_ >= 0) CloseHandle(handleOf(handle_));
  handle_ = -1;
}

bool ReadOnlyFile::open(const std::string& path) {
  close();
  error_.clear();
  missing_ = false;
  position_ = 0;
  const std::wstring widePath = toWide(path);
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    missing_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    error_ = systemMessage(error);
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    error_ = "Is a directory";
    return false;
  }
  // Others may read the file while it is open here, but not write it: a file that another program
  // holds open for writing does not open.
  const HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = systemMessage(GetLastError());
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  // Devices (CON, NUL, COM1 in any folder) are not files.
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    error_ = "Not a regular file";
    close();
    return false;
  }
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

std::int64_t ReadOnlyFile::read(char* data, std::size_t capacity) {
  DWORD error = 0;
  const std::int64_t got = readAtOffset(handleOf(handle_), position_, data, capacity, error);
  if (got < 0) {
    error_ = systemMessage(error);
    return -1;
  }
  position_ += static_cast<std::uint64_t>(got);
  return got;
}

std::int64_t ReadOnlyFile::readAt(std::uint64_t offset, char* data, std::size_t capacity) const {
  DWORD error = 0;
  return readAtOffset(handleOf(handle_), offset, data, capacity, error);
}

std::optional<std::uint64_t> ReadOnlyFile::currentSize() const {
  LARGE_INTEGER size;
  if (handle_ < 0 || !GetFileSizeEx(handleOf(handle_), &size)) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace quintrel

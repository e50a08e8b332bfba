#pragma once
// Files for the tests of the Win32 services, made through the wide calls so that names outside
// the tool's code page can be made too.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/cp1251.h"

namespace quintrel::test {

// Windows-1251 text (the tool's paths) for the wide calls.
inline std::wstring wide(std::string_view cp1251Text) {
  const std::u16string text = cp1251::toUtf16(cp1251Text);
  return std::wstring(text.begin(), text.end());
}

// Creates the file with content and attributes (FILE_ATTRIBUTE_*, 0 for none).
inline void makeFile(const std::wstring& path, std::string_view content, DWORD attributes = 0) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create a file, error " << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
  CloseHandle(file);
  if (attributes) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
  }
}

inline void makeFolder(const std::wstring& path, DWORD attributes = 0) {
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << "cannot create a folder, error " << GetLastError();
  if (attributes) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
  }
}

// The attributes that matter here; the file system may add others (Wine adds "archive").
inline DWORD attributesOf(const std::wstring& path) {
  constexpr DWORD kCompared = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? attributes : attributes & kCompared;
}

// The whole content of a file, empty when it cannot be read.
inline std::string contentOf(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string content;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) content.append(block, got);
  CloseHandle(file);
  return content;
}

// A file another program has open for writing, letting others read it, while the object lives.
class HeldForWriting {
 public:
  explicit HeldForWriting(const std::wstring& path)
      : file_(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(file_, INVALID_HANDLE_VALUE) << "cannot hold the file, error " << GetLastError();
  }
  ~HeldForWriting() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  HeldForWriting(const HeldForWriting&) = delete;
  HeldForWriting& operator=(const HeldForWriting&) = delete;

 private:
  HANDLE file_;
};

}  // namespace quintrel::test

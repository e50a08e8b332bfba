/*
 * Replaces a file's whole content on Windows by writing the new bytes to a temporary file in the
 * same folder, flushing them, and moving that file over the target in one rename. Before anything
 * is written, a folder or read-only target is refused, and an existing target is opened for
 * writing once and closed again, so the replace fails where a write in place would fail. A missing
 * target is allowed and is simply created by the move. Every failure returns the system's message
 * for its error code.
 */
#include "platform/file_replace.h"

#include <algorithm>
#include <atomic>

#include "platform/system_text_win.h"

namespace quintrel {

namespace {

ReplaceResult failure(DWORD error) { return {false, systemMessage(error)}; }

std::string folderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string::npos) return ".";
  // A separator that is the path's first character, or that follows a drive colon, is kept so the
  // folder stays a root: "C:\a.txt" gives "C:\" and "\a.txt" gives "\", while "C:\d\a.txt" gives
  // "C:\d" and a bare "a.txt" gives ".".
  if (separator == 0 || path[separator - 1] == ':') return path.substr(0, separator + 1);
  return path.substr(0, separator);
}

// A name for the temporary file, unique within this process.
std::string temporaryName(const std::string& folder) {
  // Atomic so that threads replacing files at once get distinct numbers; the process id keeps
  // names apart between processes.
  static std::atomic<unsigned> counter{0};
  std::string name = folder;
  if (!endsWithSeparator(name)) name += '\\';
  return name + ".quintrel-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp";
}

bool writeAll(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    // WriteFile takes a DWORD length, so content is written in pieces of at most 1 GiB; 3 GiB of
    // content takes three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, content.data(), chunk, &written, nullptr)) return false;
    // Only the bytes actually written are dropped, so a short write continues with the rest.
    content.remove_prefix(written);
  }
  return true;
}

}  // namespace

ReplaceResult replaceFileContent(const std::string& path, std::string_view content) {
  const std::wstring target = toWide(path);
  // The old file must be writable, as it would be for a write in place; its attributes (hidden,
  // system, read-only aside) go over to the new content.
  const DWORD oldAttributes = GetFileAttributesW(target.c_str());
  if (oldAttributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return failure(error);
  } else {
    if (oldAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return failure(ERROR_ACCESS_DENIED);
    const HANDLE existing = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) return failure(GetLastError());
    CloseHandle(existing);
  }

  const std::string folder = folderOf(path);
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  // CREATE_NEW fails with ERROR_FILE_EXISTS when a name is already taken, and the next counter
  // value is tried, up to 100 names; any other error ends the replace at once.
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = toWide(temporaryName(folder));
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return failure(GetLastError());
  }
  if (file == INVALID_HANDLE_VALUE) return failure(ERROR_FILE_EXISTS);

  // The flush puts the content on disk before the rename lets it stand in for the old file.
  bool written = writeAll(file, content) && FlushFileBuffers(file);
  DWORD error = written ? 0 : GetLastError();
  CloseHandle(file);
  if (written && oldAttributes != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    // Hidden, system and archive carry over from the old file, but read-only does not: an old
    // hidden archive file gives the new one those two, and an old file with none of them gives
    // FILE_ATTRIBUTE_NORMAL.
    SetFileAttributesW(temporary.c_str(), (oldAttributes & kKept) ? (oldAttributes & kKept) : FILE_ATTRIBUTE_NORMAL);
  }
  if (written && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    error = GetLastError();
  }
  if (!written) {
    // Once the temporary file exists, every failure deletes it, so no stray file is left in the
    // folder.
    DeleteFileW(temporary.c_str());
    return failure(error);
  }
  return {true, {}};
}

}  // namespace quintrel

// Removing a file through the shell's file operation: into the recycle bin, or outright.
#include "platform/trash.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/system_text_win.h"

namespace quintrel {

namespace {

RemovalResult failure(std::string reason) {
  RemovalResult result;
  result.error = std::move(reason);
  return result;
}

// A list of names as the shell's file operation reads it: each name ends in a zero and an empty
// name ends the list, so a single name of any length is followed by two zeros.
std::wstring shellNameList(const std::string& path) {
  std::wstring list = toWide(path);
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

// The caller has asked the user already and tells of a failure itself, so the shell shows
// nothing, except its warning when a file it was asked to recycle would be deleted for good.
RemovalResult removeThroughShell(const std::string& path, FILEOP_FLAGS undo) {
  if (path.empty()) return failure(systemMessage(ERROR_FILE_NOT_FOUND));
  const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failure(systemMessage(GetLastError()));
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failure("Is a directory");

  const std::wstring source = shellNameList(path);
  const std::wstring target = shellNameList({});
  SHFILEOPSTRUCTW request{};
  request.hwnd = nullptr;
  request.wFunc = FO_DELETE;
  request.pFrom = source.c_str();
  request.pTo = target.c_str();
  request.fFlags = static_cast<FILEOP_FLAGS>(undo | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI |
                                             (undo ? FOF_WANTNUKEWARNING : 0));
  request.fAnyOperationsAborted = FALSE;
  const int code = SHFileOperationW(&request);
  if (code != 0) return failure("The shell could not delete the file (code " + std::to_string(code) + ")");
  if (request.fAnyOperationsAborted) return failure("The deletion was cancelled");
  RemovalResult result;
  result.ok = true;
  return result;
}

}  // namespace

RemovalResult moveToTrash(const std::string& path) { return removeThroughShell(path, FOF_ALLOWUNDO); }

RemovalResult deleteFile(const std::string& path) { return removeThroughShell(path, 0); }

}  // namespace quintrel

/*
 * Chooses where the tool writes its files on Windows: the executable's folder if a probe file can
 * be created there, else a Morvane_Quintrel folder under the user's roaming application-data
 * folder.
 */
#include "platform/data_folder.h"

#include <windows.h>

#include <shlobj.h>

#include "platform/system_text_win.h"

namespace quintrel {

namespace {

// Whether a file can be created in folder: one is created, and removed again when it is closed.
bool canCreateFilesIn(const std::string& folder) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string probe = folder + "\\.quintrel-probe-" + std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(attempt);
    // CREATE_NEW fails with ERROR_FILE_EXISTS on a taken name, which leads to the next attempt;
    // FILE_FLAG_DELETE_ON_CLOSE removes the probe when its handle closes.
    const HANDLE file = CreateFileW(toWide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

}  // namespace

std::string userConfigFolder() {
  wchar_t appData[MAX_PATH];
  // If the folder cannot be found, the result is an empty path.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return {};
  return fromWide(appData) + "\\Morvane_Quintrel";
}

std::string toolDataFolder(const std::string& executableFolder) {
  if (!executableFolder.empty() && canCreateFilesIn(executableFolder)) return executableFolder;
  return userConfigFolder();
}

}  // namespace quintrel

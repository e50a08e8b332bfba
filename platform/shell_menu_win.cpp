// The Explorer context-menu entry of folders and drives: four keys under HKEY_CLASSES_ROOT, each
// with only its default value set.
#include "platform/shell_menu.h"

#include <windows.h>

#include "platform/system_text_win.h"

namespace quintrel {

namespace {

constexpr const wchar_t* kEntryKeys[] = {L"Directory\\shell\\Morvane_Quintrel", L"Drive\\shell\\Morvane_Quintrel"};
constexpr const wchar_t* kMenuText = L"Scan with Morvane_Quintrel";

// Opens or creates the key (and its missing parents) and sets its default value.
LSTATUS setDefaultValue(const std::wstring& key, const std::wstring& value) {
  HKEY opened = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                   nullptr, &opened, nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
  return status;
}

// Deletes the key with everything below it, the last subkey first; a missing key is no error.
void deleteTree(HKEY parent, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(parent, key.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return;
  DWORD subkeys = 0;
  DWORD longest = 0;
  if (RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) == ERROR_SUCCESS) {
    std::wstring name(longest + 1, L'\0');
    for (DWORD index = subkeys; index-- > 0;) {
      DWORD length = longest + 1;
      if (RegEnumKeyExW(opened, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
        deleteTree(opened, name.substr(0, length));
    }
  }
  RegCloseKey(opened);
  RegDeleteKeyW(parent, key.c_str());
}

}  // namespace

ShellMenuResult addShellMenu(const std::string& appDir) {
  // "<folder>\Morvane_Quintrel.exe" "%1", whatever the running file is called.
  const std::wstring command = L"\"" + toWide(appDir) + L"\\Morvane_Quintrel.exe\" \"%1\"";
  for (const wchar_t* key : kEntryKeys) {
    if (setDefaultValue(key, kMenuText) != ERROR_SUCCESS ||
        setDefaultValue(std::wstring(key) + L"\\command", command) != ERROR_SUCCESS) {
      deleteShellMenu();
      return {false, "Failed to set data for ''"};
    }
  }
  return {true, {}};
}

void deleteShellMenu() {
  for (const wchar_t* key : kEntryKeys) deleteTree(HKEY_CLASSES_ROOT, key);
}

}  // namespace quintrel

// The Explorer menu entry read back through the registry.
#include "platform/shell_menu.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quintrel {
namespace {

// The default value of a key below HKEY_CLASSES_ROOT, when the key exists and holds a text.
std::optional<std::wstring> defaultValue(const std::wstring& key) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  DWORD type = 0;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_ANY, &type, value, &size) != ERROR_SUCCESS) return {};
  if (type != REG_SZ) return L"<not REG_SZ>";
  return std::wstring(value);
}

bool keyExists(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

// The number of values a key holds (its default value included when set).
DWORD valueCount(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return 0;
  DWORD values = 0;
  RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(opened);
  return values;
}

const std::wstring kKinds[] = {L"Directory", L"Drive"};

class ShellMenuEntry : public ::testing::Test {
 protected:
  void SetUp() override { deleteShellMenu(); }
  void TearDown() override { deleteShellMenu(); }
};

TEST_F(ShellMenuEntry, AddingWritesFourKeysWithTheirDefaultValuesAndAddingAgainRenewsThem) {
  // "C:\Программы" in Windows-1251: the folder goes into the command line as the system names it.
  for (const std::string folder : {"C:\\Tools", "C:\\\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB"}) {
    const ShellMenuResult added = addShellMenu(folder);
    ASSERT_TRUE(added.ok) << added.error;
  }
  for (const std::wstring& kind : kKinds) {
    const std::wstring entry = kind + L"\\shell\\Morvane_Quintrel";
    EXPECT_EQ(defaultValue(entry), L"Scan with Morvane_Quintrel");
    EXPECT_EQ(defaultValue(entry + L"\\command"),
              L"\"C:\\\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B\\Morvane_Quintrel.exe\" \"%1\"");
    EXPECT_EQ(valueCount(entry), 1u) << "only the default value";
    EXPECT_EQ(valueCount(entry + L"\\command"), 1u);
  }
}

TEST_F(ShellMenuEntry, RemovingDeletesEverythingBelowAndAMissingEntryIsNoError) {
  ASSERT_TRUE(addShellMenu("C:\\Tools").ok);
  // Keys someone else put below the entry go with it.
  HKEY extra = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Directory\\shell\\Morvane_Quintrel\\command\\deeper\\deepest", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &extra, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(extra);
  deleteShellMenu();
  for (const std::wstring& kind : kKinds) {
    EXPECT_FALSE(keyExists(kind + L"\\shell\\Morvane_Quintrel")) << kind;
    EXPECT_TRUE(keyExists(kind + L"\\shell")) << "the parent stays";
  }
  deleteShellMenu();
  EXPECT_FALSE(keyExists(L"Directory\\shell\\Morvane_Quintrel"));
}

}  // namespace
}  // namespace quintrel

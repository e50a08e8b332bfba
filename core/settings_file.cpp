/*
 * Converts StoredSettings to and from an IniFile. storeSettings writes the recent paths under
 * gapless numeric keys, each with a one-character prefix; readStoredSettings relies on both when
 * it reads keys 0 to n-1 and drops each value's first character.
 */
#include "core/settings_file.h"

namespace quintrel {

namespace {

constexpr std::string_view kRecentPaths = "RecentPaths";
constexpr std::string_view kMainForm = "MainForm";
constexpr std::string_view kPaths = "Paths";

}  // namespace

StoredSettings readStoredSettings(const IniFile& file) {
  StoredSettings settings;
  // Only how many keys there are is used, so a key not numbered 0 to n-1 yields an empty entry in
  // place of its value.
  const std::size_t count = file.keyNames(kRecentPaths).size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string value = file.readString(kRecentPaths, std::to_string(i), "");
    settings.recentPaths.push_back(value.empty() ? value : value.substr(1));
  }
  settings.height = file.readInteger(kMainForm, "Height", settings.height);
  settings.width = file.readInteger(kMainForm, "Width", settings.width);
  settings.filePanelWidth = file.readInteger(kMainForm, "FilePanelWidth", settings.filePanelWidth);
  settings.currentProfile = file.readString(kPaths, "CurrProfile", "");
  return settings;
}

void storeSettings(IniFile& file, const StoredSettings& settings) {
  // Erased first so that keys left from a longer earlier list do not survive.
  file.eraseSection(kRecentPaths);
  int key = 0;
  for (const std::string& path : settings.recentPaths) {
    if (path.find_first_of("\r\n") != std::string::npos) continue;
    // key grows only for a written path, so no gap appears: paths A, "B\nC", D become keys 0 and
    // 1.
    file.writeString(kRecentPaths, std::to_string(key++), "~" + path);
  }
  file.writeInteger(kMainForm, "Height", settings.height);
  file.writeInteger(kMainForm, "Width", settings.width);
  file.writeString(kPaths, "CurrProfile", settings.currentProfile);
  file.writeInteger(kMainForm, "FilePanelWidth", settings.filePanelWidth);
}

}  // namespace quintrel

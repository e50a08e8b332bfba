#pragma once
// The settings file ("Settings.ini"): the recent folders, the window's size, the file pane's width
// and the current profile.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ini_file.h"

namespace quintrel {

struct StoredSettings {
  // Folder paths (the system's bytes), oldest first.
  std::vector<std::string> recentPaths;
  std::int32_t height = 520;
  std::int32_t width = 0;  // the window's minimum width raises it
  std::int32_t filePanelWidth = 270;
  std::string currentProfile;  // a profile file's path, or empty
};

// Reads the settings: a "RecentPaths" section with n keys gives n entries, entry i being the value
// of key "i" without its first character (empty when that key is missing); integers by
// parseIniInteger, with the defaults above for missing or unreadable values.
StoredSettings readStoredSettings(const IniFile& file);

// Writes the settings in this order: "RecentPaths" erased and written as keys 0 ... n-1 with "~"
// before each path, then "Height" and "Width", "CurrProfile" (also when empty) and
// "FilePanelWidth". A path holding a line break, which no line can hold, is left out.
void storeSettings(IniFile& file, const StoredSettings& settings);

}  // namespace quintrel

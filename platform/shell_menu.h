#pragma once
// The file manager's menu entry that starts the tool on a folder: on Windows the Explorer context
// menu of folders and drives (registry keys under HKEY_CLASSES_ROOT).

#include <string>

namespace quintrel {

struct ShellMenuResult {
  bool ok = false;
  std::string error;  // when !ok, the text the general error report shows
};

// Adds the entry, or renews it, for the program in appDir (the folder of the running executable,
// system path bytes, without a trailing separator): the entry always starts "Morvane_Quintrel.exe"
// in that folder, whatever the running file is called. Either the whole entry is written, or the
// writing stops at the step that failed and nothing of the entry is left behind.
ShellMenuResult addShellMenu(const std::string& appDir);

// Removes the entry with everything below it. An entry that is not there, or that cannot be
// removed, is passed over in silence.
void deleteShellMenu();

}  // namespace quintrel

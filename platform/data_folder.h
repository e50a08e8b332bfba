#pragma once
// Where the tool keeps the files it writes: the folder "Profiles" and "Settings.ini".

#include <string>

namespace quintrel {

// The tool's folder inside the user's configuration folder: $XDG_CONFIG_HOME/morvane-quintrel, or
// ~/.config/morvane-quintrel when that variable is unset, empty or not an absolute path. Nothing is
// created here.
std::string userConfigFolder();

// The folder for the tool's files: the executable's own folder when the tool can create files
// there (a build run from its folder), otherwise userConfigFolder() (a tool installed where the
// user may not write). Paths are the system's bytes.
std::string toolDataFolder(const std::string& executableFolder);

}  // namespace quintrel

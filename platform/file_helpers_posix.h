#pragma once
// File and folder helpers shared by the POSIX services.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quintrel {

// The user's own data folder: $XDG_DATA_HOME, or $HOME/.local/share when that is unset. Never
// relative: a relative or empty value counts as unset, and without an absolute folder the result is
// empty (the current folder is never a fallback).
std::string userDataFolder();

// folder + "/" + name, without doubling a slash that folder already ends in.
std::string joinPath(const std::string& folder, std::string_view name);

// Creates path and any missing parents as folders with mode; 0 or the errno of the failure.
int makeFolders(const std::string& path, mode_t mode);

// Writes all of content to fd, going on after interruptions; false with errno set on failure.
bool writeAll(int fd, const std::string& content);

}  // namespace quintrel

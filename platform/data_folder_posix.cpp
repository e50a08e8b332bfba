/*
 * Chooses where the tool writes its files. The executable's folder is used if a probe file can be
 * created in it and removed again; otherwise the user's configuration folder, taken from
 * XDG_CONFIG_HOME or the home folder, is used.
 */
#include "platform/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quintrel {

namespace {

constexpr const char* kToolFolderName = "morvane-quintrel";

std::string homeFolder() {
  // HOME is preferred when it is set and not empty; otherwise the user database entry for the real
  // user is read.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

// Whether a file can be created in folder: one is created and removed again.
bool canCreateFilesIn(const std::string& folder) {
  // O_EXCL never opens an existing file; a name that is already taken moves on to the next
  // attempt, up to ten. Any other error means files cannot be created here.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string probe =
        folder + "/.quintrel-probe-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

std::string userConfigFolder() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME is used; a relative or empty value falls back to ~/.config.
  if (configHome && configHome[0] == '/') return std::string(configHome) + "/" + kToolFolderName;
  return homeFolder() + "/.config/" + kToolFolderName;
}

std::string toolDataFolder(const std::string& executableFolder) {
  if (!executableFolder.empty() && canCreateFilesIn(executableFolder)) return executableFolder;
  return userConfigFolder();
}

}  // namespace quintrel

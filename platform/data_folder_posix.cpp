#include "platform/data_folder.h"

#include "platform/file_helpers_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quintrel {

namespace {

constexpr const char* kToolFolderName = "morvane-quintrel";

// Folders where programs are installed for every user: even where the user may write there (the
// administrator), the tool's files do not belong there.
bool isSharedProgramFolder(const std::string& folder) {
  for (const char* shared : {"/usr", "/bin", "/sbin"}) {
    const std::string prefix = shared;
    if (folder == prefix || folder.starts_with(prefix + "/")) return true;
  }
  return false;
}

// Whether a file can be created in folder: one is created and removed again.
bool canCreateFilesIn(const std::string& folder) {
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
  if (configHome && configHome[0] == '/') return std::string(configHome) + "/" + kToolFolderName;
  return joinPath(homeFolder(), std::string(".config/") + kToolFolderName);
}

std::string toolDataFolder(const std::string& executableFolder) {
  if (!executableFolder.empty() && !isSharedProgramFolder(executableFolder) && canCreateFilesIn(executableFolder))
    return executableFolder;
  return userConfigFolder();
}

}  // namespace quintrel

// The menu entry on freedesktop systems, where no registry exists: one file per kind of file
// manager in the user's data folder, each starting "Morvane_Quintrel" in the program's folder with
// the chosen folder as its only argument:
//   applications/morvane-quintrel-scan.desktop   a desktop entry for folders, which file managers
//                                                offer under "Open With";
//   kio/servicemenus/morvane-quintrel-scan.desktop   a service menu (Dolphin);
//   nemo/actions/morvane-quintrel-scan.nemo_action   an action (Nemo);
//   nautilus/scripts/Scan with Morvane_Quintrel      a script (Nautilus).
// The program's path is quoted by each format's own rules, so that no folder name or install path
// can add anything to the command that runs.
#include "platform/shell_menu.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_helpers_posix.h"

extern char** environ;

namespace quintrel {

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kDataFile = 0644;
// Service menus outside the system's folders and scripts are taken only when executable.
constexpr mode_t kExecutableFile = 0755;

struct EntryFile {
  const char* path;  // below the user's data folder
  mode_t mode;
  std::string (*content)(const std::string& program);
  bool inDesktopDatabase;  // listed by the desktop's database of applications
};

// A value as a key file stores it: the backslash and the characters that would end or change the
// line are escaped.
std::string keyFileValue(std::string_view text) {
  std::string stored;
  for (const char c : text) {
    switch (c) {
      case '\\': stored += "\\\\"; break;
      case '\n': stored += "\\n"; break;
      case '\t': stored += "\\t"; break;
      case '\r': stored += "\\r"; break;
      default: stored += c;
    }
  }
  return stored;
}

// One argument of a desktop entry's Exec line: in double quotes, with '"', '`', '$' and '\' escaped
// by a backslash; '%' is doubled, so that it is not taken for a field code.
std::string desktopExecArgument(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// A word for the shell: in single quotes, each single quote as '\''.
std::string shellWord(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  quoted += '\'';
  return quoted;
}

// The program as the first word of a Nemo action's Exec line, which Nemo splits by the shell's
// rules after replacing its % codes. Nemo has no escape for '%': the quotes are closed and opened
// again after each one (the pieces join into one word), so that no code can form there. Every '%'
// of a shell word lies inside single quotes.
std::string nemoProgramWord(std::string_view program) {
  std::string word;
  for (const char c : shellWord(program)) {
    word += c;
    if (c == '%') word += "''";
  }
  return word;
}

// %f: one folder to each start of the program; a selection of several folders starts it once for each.
std::string applicationEntryText(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Scan with Morvane_Quintrel\n"
         "Exec=" + keyFileValue(desktopExecArgument(program) + " %f") + "\n"
         "MimeType=inode/directory;\n"
         "Terminal=false\n";
}

std::string serviceMenuText(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Service\n"
         "Name=Scan with Morvane_Quintrel\n"
         "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
         "MimeType=inode/directory;\n"
         "Actions=scanWithMorvaneQuintrel;\n"
         "\n"
         "[Desktop Action scanWithMorvaneQuintrel]\n"
         "Name=Scan with Morvane_Quintrel\n"
         "Exec=" + keyFileValue(desktopExecArgument(program) + " %f") + "\n";
}

// Nemo puts the chosen folder's path in double quotes, escaping what the shell's rules need there.
// Its menu takes an underscore for a mnemonic mark, hence the doubled one in the name.
std::string nemoActionText(const std::string& program) {
  return "[Nemo Action]\n"
         "Name=Scan with Morvane__Quintrel\n"
         "Exec=" + keyFileValue(nemoProgramWord(program) + " %F") + "\n"
         "Selection=s\n"
         "Extensions=dir;\n"
         "Quote=double\n";
}

// Nautilus starts a script in the folder it shows, with the chosen items as arguments: names
// relative to that folder (full paths in a search), whole whatever bytes they hold, also a line
// break, which the list of paths it puts in NAUTILUS_SCRIPT_SELECTED_FILE_PATHS cannot tell apart
// from the separator.
std::string nautilusScriptText(const std::string& program) {
  return "#!/bin/sh\n"
         "# Scans each chosen folder with Morvane_Quintrel.\n"
         "for item in \"$@\"; do\n"
         "  case $item in\n"
         "    /*) ;;\n"
         "    *) item=$PWD/$item ;;\n"
         "  esac\n"
         "  " + shellWord(program) + " \"$item\" &\n"
         "done\n";
}

const EntryFile kEntryFiles[] = {
    {"applications/morvane-quintrel-scan.desktop", kDataFile, applicationEntryText, true},
    {"kio/servicemenus/morvane-quintrel-scan.desktop", kExecutableFile, serviceMenuText, false},
    {"nemo/actions/morvane-quintrel-scan.nemo_action", kDataFile, nemoActionText, false},
    {"nautilus/scripts/Scan with Morvane_Quintrel", kExecutableFile, nautilusScriptText, false},
};

std::string folderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// Writes the file whole or not at all: into a new file beside it, renamed over it when complete.
// 0 or the errno of the failure.
int replaceFile(const std::string& path, const std::string& content, mode_t mode) {
  const std::string folder = folderOf(path);
  if (const int error = makeFolders(folder, kPrivateFolder)) return error;
  std::string temporary = joinPath(folder, ".quintrel-XXXXXX");
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (!writeAll(fd, content) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

// Lets the desktop know of a changed desktop entry where it has the tool for it; the entry works
// without it, so neither a missing tool nor its failure matters.
void refreshDesktopDatabase(const std::string& applications) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string tool = "update-desktop-database";
  std::string quiet = "-q";
  std::string folder = applications;
  char* const argv[] = {tool.data(), quiet.data(), folder.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, tool.c_str(), &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

ShellMenuResult addShellMenu(const std::string& appDir) {
  const std::string dataFolder = userDataFolder();
  if (dataFolder.empty()) return {false, "The home folder is not known, so there is no place for the menu entry"};
  const std::string program = joinPath(appDir, "Morvane_Quintrel");
  for (const EntryFile& file : kEntryFiles) {
    const std::string path = joinPath(dataFolder, file.path);
    if (const int error = replaceFile(path, file.content(program), file.mode)) {
      deleteShellMenu();
      return {false, "Cannot write " + path + ": " + std::strerror(error)};
    }
  }
  refreshDesktopDatabase(joinPath(dataFolder, "applications"));
  return {true, {}};
}

void deleteShellMenu() {
  const std::string dataFolder = userDataFolder();
  if (dataFolder.empty()) return;
  bool databaseChanged = false;
  for (const EntryFile& file : kEntryFiles) {
    if (::unlink(joinPath(dataFolder, file.path).c_str()) == 0 && file.inDesktopDatabase) databaseChanged = true;
  }
  if (databaseChanged) refreshDesktopDatabase(joinPath(dataFolder, "applications"));
}

}  // namespace quintrel

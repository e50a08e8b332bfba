#pragma once
// Removing one file: into the desktop's trash, so that the user can restore it, or outright.
// Paths are the system's own bytes. A file that cannot be trashed is never deleted instead: it
// stays where it was and the result carries the system's reason.

#include <string>
#include <string_view>

namespace quintrel {

struct RemovalResult {
  bool ok = false;
  std::string error;        // the system's reason when !ok
  std::string trashedPath;  // where a trashed file now lies
  std::string infoPath;     // the record that lets the desktop restore it
};

// Moves the file (not a folder) at path into the trash. A relative path is taken from the
// current folder.
RemovalResult moveToTrash(const std::string& path);

// Deletes the file (not a folder) at path for good.
RemovalResult deleteFile(const std::string& path);

// The building blocks of moveToTrash, open for tests.
namespace trash {

// A location in the trash's records: every byte except letters, digits, '/' and -_.!~*'() as %XX.
std::string encodeRecordedPath(std::string_view path);

struct Directory {
  std::string path;   // empty when there is no usable one
  std::string error;  // why, when path is empty
};

// The user's own trash ($XDG_DATA_HOME/Trash, by default $HOME/.local/share/Trash). Never relative:
// without an absolute data folder there is none. Nothing is created here.
Directory homeTrash();

// The trash of the volume mounted at topdir for user uid: topdir/.Trash/uid when topdir/.Trash is
// a real folder (not a link) with the sticky bit, topdir/.Trash-uid otherwise; created as needed.
Directory topDirectoryTrash(const std::string& topdir, unsigned uid);

// Moves the file at absolutePath into trashDir (whose files/ and info/ are created as needed),
// recording recordedPath as where it came from. Never copies: a file that cannot be renamed
// into the trash stays where it was and leaves no record behind.
RemovalResult moveIntoTrash(const std::string& absolutePath, const std::string& trashDir,
                            const std::string& recordedPath);

}  // namespace trash

}  // namespace quintrel

#pragma once
// The freedesktop Trash behind moveToTrash on POSIX systems: its building blocks, open for tests.

#include <string>
#include <string_view>

#include "platform/trash.h"

namespace quintrel {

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

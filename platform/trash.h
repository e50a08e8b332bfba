#pragma once
// Removing one file: into the desktop's trash, so that the user can restore it, or outright.
// Paths are the system's own bytes. A file that cannot be trashed is never deleted instead: it
// stays where it was and the result carries the system's reason.

#include <string>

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

}  // namespace quintrel

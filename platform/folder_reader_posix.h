#pragma once
// The directory calls of the file walker on POSIX systems, behind an interface so that tests can
// make a folder fail to open or its listing break off part way.

#include <functional>
#include <string>

namespace quintrel {

class FolderReader {
 public:
  struct Entry {
    std::string name;
    unsigned char type;  // the listing's DT_* value; DT_UNKNOWN when the file system gives none
  };

  virtual ~FolderReader() = default;
  // A new descriptor of the folder `name` inside the open folder `parentFd` (AT_FDCWD: `name` is
  // a path), symbolic links followed; -1 when it cannot be opened. Never blocks on a special file.
  virtual int openFolder(int parentFd, const std::string& name) const;
  // Hands the entries of the open folder to `take` one at a time, as they are read, in the order the
  // system lists them ("." and ".." included), and stops reading as soon as `take` returns false;
  // the descriptor stays open. False when the listing broke off before its end.
  virtual bool list(int folderFd, const std::function<bool(Entry& entry)>& take) const;
};

}  // namespace quintrel

#pragma once
// The directory calls of the file walker on Windows, behind an interface so that tests can make a
// folder fail to list or its listing break off part way.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace quintrel {

class FolderReader {
 public:
  struct Entry {
    std::string name;  // Windows-1251; a character the code page lacks is "?"
    DWORD attributes;  // FILE_ATTRIBUTE_*
  };
  // A folder as the system tells folders apart: its volume and its index on the volume.
  struct FolderId {
    DWORD volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FolderId&) const = default;
  };

  virtual ~FolderReader() = default;
  // Hands the entries of the folder at path (ending in a separator) to `take` one at a time, in
  // the order the system lists them ("." and ".." included), and stops as soon as `take` returns
  // false. False when the folder could not be listed or the listing broke off before its end.
  virtual bool list(const std::string& folder, const std::function<bool(Entry& entry)>& take) const;
  // The identity of the folder at path; false when it cannot be opened.
  virtual bool identify(const std::string& folder, FolderId& id) const;
};

}  // namespace quintrel

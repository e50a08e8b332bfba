#include <windows.h>

#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/folder_reader_win.h"
#include "platform/system_text_win.h"
#include "platform/walker.h"
#include "platform/walker_system.h"

namespace quintrel {

bool FolderReader::list(const std::string& folder, const std::function<bool(Entry& entry)>& take) const {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(toWide(folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool complete = true;
  Entry entry;
  for (;;) {
    entry.name = fromWide(found.cFileName);
    entry.attributes = found.dwFileAttributes;
    if (!take(entry)) break;
    if (!FindNextFileW(search, &found)) {
      complete = GetLastError() == ERROR_NO_MORE_FILES;
      break;
    }
  }
  FindClose(search);
  return complete;
}

bool FolderReader::identify(const std::string& folder, FolderId& id) const {
  // Opening a folder needs backup semantics; reading its identity needs no access right.
  const HANDLE handle = CreateFileW(toWide(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!known) return false;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

namespace {

struct FolderIdHash {
  std::size_t operator()(const FolderReader::FolderId& id) const noexcept {
    return std::hash<std::uint64_t>{}(id.index) ^ (std::hash<DWORD>{}(id.volume) << 1);
  }
};

// Entries that carry both attributes are passed over as if they were not there.
bool hiddenAndSystem(DWORD attributes) {
  constexpr DWORD kBoth = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (attributes & kBoth) == kBoth;
}

// A folder on the way from the root to the folder being walked.
struct Frame {
  std::size_t pathLength;  // of its path as reported, with a separator at the end
  bool identified;
  FolderReader::FolderId id;
  std::vector<std::string> subfolders;
  std::size_t nextSubfolder = 0;
};

// One walk, iterative like the POSIX one. Paths are Windows-1251 text, each folder's path is
// converted for the system when it is listed.
class Walk {
 public:
  explicit Walk(const detail::WalkContext& context) : context_(context) {}

  void run(const std::string& root) {
    path_ = root;
    if (!endsWithSeparator(path_)) path_ += '\\';
    if (!enter()) return;
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.nextSubfolder == top.subfolders.size()) {
        if (top.identified) onWay_.erase(top.id);
        stack_.pop_back();
        continue;
      }
      if (context_.abortRequested()) return;
      const std::string& name = top.subfolders[top.nextSubfolder++];
      path_.resize(top.pathLength);
      path_.append(name).append(1, '\\');
      if (!enter()) return;
    }
  }

 private:
  // Lists and examines the folder whose path path_ holds, reporting its files; pushes it when it
  // has subfolders to walk. A folder already on the way here (a link or junction back up the
  // tree) is skipped. False when the walk was aborted.
  bool enter() {
    FolderReader::FolderId id;
    const bool identified = context_.reader.identify(path_, id);
    if (identified && onWay_.contains(id)) return true;
    std::vector<std::string> subfolders;
    bool aborted = false;
    context_.reader.list(path_, [&](FolderReader::Entry& entry) {
      context_.progress();
      if (context_.abortRequested()) {
        aborted = true;
        return false;
      }
      if (entry.name == "." || entry.name == ".." || hiddenAndSystem(entry.attributes)) return true;
      if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        subfolders.push_back(std::move(entry.name));
      } else if (context_.nameMatches(entry.name)) {
        context_.report(path_ + entry.name);
      }
      return true;
    });
    if (aborted) return false;
    if (subfolders.empty()) return true;
    if (identified) onWay_.insert(id);
    stack_.push_back(Frame{path_.size(), identified, id, std::move(subfolders), 0});
    return true;
  }

  const detail::WalkContext& context_;
  std::vector<Frame> stack_;
  std::string path_;
  std::unordered_set<FolderReader::FolderId, FolderIdHash> onWay_;
};

}  // namespace

std::shared_ptr<const FolderReader> detail::systemFolderReader() { return std::make_shared<const FolderReader>(); }

void detail::runWalk(const WalkContext& context, const std::string& root) { Walk(context).run(root); }

}  // namespace quintrel

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <unordered_set>
#include <utility>

#include "platform/file_descriptor_posix.h"
#include "platform/folder_reader_posix.h"
#include "platform/walker.h"
#include "platform/walker_system.h"

namespace quintrel {

int FolderReader::openFolder(int parentFd, const std::string& name) const {
  // O_DIRECTORY refuses anything but a folder before it is opened, so a FIFO never blocks here.
  return ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

bool FolderReader::list(int folderFd, const std::function<bool(Entry& entry)>& take) const {
  // closedir closes the descriptor it reads from; the folder's own descriptor must stay open.
  const int listingFd = ::dup(folderFd);
  if (listingFd < 0) return false;
  DIR* folder = ::fdopendir(listingFd);
  if (!folder) {
    ::close(listingFd);
    return false;
  }
  ::rewinddir(folder);  // the duplicate shares its read position with the folder's descriptor
  bool complete = true;
  Entry taken;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (!entry) {
      complete = errno == 0;
      break;
    }
    taken.name = entry->d_name;
    taken.type = entry->d_type;
    if (!take(taken)) break;
  }
  ::closedir(folder);
  return complete;
}

namespace {

struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
  std::size_t operator()(const FolderId& id) const noexcept {
    return std::hash<ino_t>{}(id.inode) ^ (std::hash<dev_t>{}(id.device) << 1);
  }
};

bool identify(const FileDescriptor& folder, FolderId& id) {
  struct stat info;
  if (folder.get() < 0 || ::fstat(folder.get(), &info) != 0) return false;
  id = {info.st_dev, info.st_ino};
  return true;
}

// Folders at these depths keep their descriptor while their subfolders are walked. Any other
// folder closes it on the way down and reopens it on the way back, relative to the nearest
// ancestor that kept one: a deep tree needs few descriptors, and paths of any length are reached.
bool keepsDescriptor(std::size_t depth) { return depth < 64 || depth % 32 == 0; }

// A folder on the way from the root to the folder being walked.
struct Frame {
  std::size_t pathLength;  // of its path as reported, with a separator at the end
  std::string name;        // inside its parent, to reopen it
  FolderId id;
  FileDescriptor fd;
  std::vector<std::string> subfolders;
  std::size_t nextSubfolder = 0;
};

enum class EntryKind { kOther, kFile, kFolder };

// One walk: iterative, with the folders on the current way kept on an explicit stack, so that the
// depth of the tree never reaches the call stack.
class Walk {
 public:
  explicit Walk(const detail::WalkContext& context) : context_(context) {}

  void run(const std::string& root) {
    path_ = root;
    if (path_.empty() || path_.back() != '/') path_ += '/';
    if (!enter(AT_FDCWD, root)) return;
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.nextSubfolder == top.subfolders.size()) {
        onWay_.erase(top.id);
        stack_.pop_back();
        continue;
      }
      if (context_.abortRequested()) return;
      const int parentFd = descriptorOfTop();
      if (parentFd < 0) {
        top.nextSubfolder = top.subfolders.size();
        continue;
      }
      std::string name = std::move(top.subfolders[top.nextSubfolder++]);
      path_.resize(top.pathLength);
      path_.append(name).append(1, '/');
      const std::size_t parentDepth = stack_.size() - 1;
      if (!enter(parentFd, std::move(name))) return;
      if (stack_.size() > parentDepth + 1 && !keepsDescriptor(parentDepth)) stack_[parentDepth].fd.reset();
    }
  }

 private:
  // Lists and examines one folder, whose path path_ holds, reporting its files; pushes it when it
  // has subfolders to walk. A folder that cannot be opened, or that is already on the way here (a
  // link back up the tree), is skipped. False when the walk was aborted.
  bool enter(int parentFd, std::string name) {
    FileDescriptor folder(context_.reader.openFolder(parentFd, name));
    FolderId id;
    if (!identify(folder, id) || onWay_.contains(id)) return true;
    std::vector<std::string> subfolders;
    bool aborted = false;
    // Each entry is examined as soon as it is read, so that a stop never waits for the rest of a
    // long or slow listing. A listing that broke off is used as far as it goes.
    context_.reader.list(folder.get(), [&](FolderReader::Entry& entry) {
      context_.progress();
      if (context_.abortRequested()) {
        aborted = true;
        return false;
      }
      if (entry.name == "." || entry.name == "..") return true;
      switch (kindOf(folder.get(), entry)) {
        case EntryKind::kFile:
          if (context_.nameMatches(entry.name)) context_.report(path_ + entry.name);
          break;
        case EntryKind::kFolder:
          subfolders.push_back(std::move(entry.name));
          break;
        case EntryKind::kOther:
          break;
      }
      return true;
    });
    if (aborted) return false;
    if (subfolders.empty()) return true;
    onWay_.insert(id);
    stack_.push_back(Frame{path_.size(), std::move(name), id, std::move(folder), std::move(subfolders), 0});
    return true;
  }

  // The listing's type is trusted when it gives one, so most entries cost no system call: a file
  // listed as regular is reported even if it is deleted before its turn comes. Links and entries
  // of unknown type are looked up (following links); when that fails (the entry has gone, or the
  // link leads nowhere) the entry is skipped.
  static EntryKind kindOf(int folderFd, const FolderReader::Entry& entry) {
    switch (entry.type) {
      case DT_REG:
        return EntryKind::kFile;
      case DT_DIR:
        return EntryKind::kFolder;
      case DT_LNK:
      case DT_UNKNOWN: {
        struct stat info;
        if (::fstatat(folderFd, entry.name.c_str(), &info, 0) != 0) return EntryKind::kOther;
        if (S_ISREG(info.st_mode)) return EntryKind::kFile;
        if (S_ISDIR(info.st_mode)) return EntryKind::kFolder;
        return EntryKind::kOther;
      }
      default:
        return EntryKind::kOther;  // FIFOs, sockets and devices are never files
    }
  }

  // The descriptor of the innermost folder, reopened when it was closed on the way down; -1 when
  // a folder on the way has vanished or been replaced since it was walked into.
  int descriptorOfTop() {
    const std::size_t top = stack_.size() - 1;
    if (stack_[top].fd.get() >= 0) return stack_[top].fd.get();
    std::size_t anchor = top;
    while (stack_[anchor].fd.get() < 0) --anchor;  // the root always keeps its descriptor
    FileDescriptor current;
    for (std::size_t depth = anchor + 1; depth <= top; ++depth) {
      const int parentFd = depth == anchor + 1 ? stack_[anchor].fd.get() : current.get();
      FileDescriptor next(context_.reader.openFolder(parentFd, stack_[depth].name));
      FolderId id;
      if (!identify(next, id) || !(id == stack_[depth].id)) return -1;
      current = std::move(next);
    }
    stack_[top].fd = std::move(current);
    return stack_[top].fd.get();
  }

  const detail::WalkContext& context_;
  std::vector<Frame> stack_;
  // The path of the folder being walked; each frame on the way keeps only its length, so a deep
  // tree costs memory in proportion to its depth, not to the square of it.
  std::string path_;
  std::unordered_set<FolderId, FolderIdHash> onWay_;
};

}  // namespace

std::shared_ptr<const FolderReader> detail::systemFolderReader() { return std::make_shared<const FolderReader>(); }

void detail::runWalk(const WalkContext& context, const std::string& root) { Walk(context).run(root); }

}  // namespace quintrel

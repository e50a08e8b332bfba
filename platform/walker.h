#pragma once
// The recursive file-search walker of the scan.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

// Decides by a file's name (without its folder, in the system's bytes) whether the walk reports it.
using NameFilter = std::function<bool(std::string_view fileName)>;

// The system's directory calls, defined with each system's walker; tests substitute their own.
class FolderReader;

class FileWalker {
 public:
  FileWalker();
  // Reads folders through `reader` instead of the system's calls.
  explicit FileWalker(std::shared_ptr<const FolderReader> reader);
  ~FileWalker();
  FileWalker(const FileWalker&) = delete;
  FileWalker& operator=(const FileWalker&) = delete;

  struct Callbacks {
    // Before each entry of a folder listing is examined ("." and ".." included).
    std::function<void()> progress;
    // A regular file whose name matched a mask: its full path (root, each subfolder and a
    // separator, the name). The count is incremented before this call.
    std::function<void(const std::string& path)> fileFound;
  };

  // Walks root and all its subfolders depth first: all files of a folder are reported before its
  // subfolders are entered, entries in file-system order. Returns at once, without walking, when a
  // walk is already running on this walker. A root that cannot be listed yields an empty walk.
  void walk(const std::string& root, const NameFilter& nameMatches, const Callbacks& callbacks);

  // Effective only while walking: after the next progress call no entry is examined. Thread-safe.
  void abort();
  // Files reported by the current or last walk; reset to 0 when a walk starts.
  std::uint64_t count() const;
  bool walking() const;

 private:
  // Walking and abort requested live in one word, so that an abort arriving from another thread
  // as a walk ends can never be left over for the next walk.
  static constexpr unsigned kWalking = 1;
  static constexpr unsigned kAbortRequested = 2;

  std::shared_ptr<const FolderReader> reader_;
  std::atomic<unsigned> state_{0};
  std::atomic<std::uint64_t> count_{0};
};

}  // namespace quintrel

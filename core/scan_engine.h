#pragma once
// The scan without a window: walk, key-value filter and hits in walk order.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/walker.h"

namespace quintrel {

namespace detail {
class OrderedFilter;
}

struct ScanSettings {
  std::string root;                 // system bytes, taken unchanged
  std::vector<std::string> masks;   // Windows-1251, in list order
  bool keyFilter = true;            // keep only files that contain a key value
  bool caseSensitive = false;       // otherwise the fixed case table of the code page
  std::vector<std::string> keys;    // Windows-1251; empty keys never match
  unsigned workers = 0;             // filter threads; 0 picks one per processor
  // Also look for the key values in UTF-8 and UTF-16 files (UTF-16 known by its byte-order mark,
  // or little-endian text without one), with unicodeOnlyKeys, key values in UTF-8 that the code
  // page cannot hold, searched in those encodings alone.
  bool unicodeForms = false;
  std::vector<std::string> unicodeOnlyKeys{};
};

class ScanEngine {
 public:
  struct Callbacks {
    // A kept file, in walk order, always on the thread that called run().
    std::function<void(const std::string& path)> hit;
    // The walker's progress call, before every directory entry (on the thread that called run()).
    std::function<void()> progress;
  };

  ScanEngine();
  ~ScanEngine();
  ScanEngine(const ScanEngine&) = delete;
  ScanEngine& operator=(const ScanEngine&) = delete;

  // Runs one scan and returns when it has ended, normally or by abort(). A call while a scan runs
  // on this engine returns at once.
  void run(const ScanSettings& settings, const Callbacks& callbacks);
  // Thread-safe. The walk stops at its next directory entry and a file being read at its next
  // block; no hit is reported afterwards, except one already being handed over at that moment.
  void abort();
  // The "examined" count of the current or last scan: the files whose name matched a mask and
  // whose examination has finished, counted in walk order (a file the key-value filter is still
  // reading, or one that waits for an earlier file's verdict, is not counted yet).
  std::uint64_t examined() const;
  bool running() const;

 private:
  void setFilter(detail::OrderedFilter* filter);

  FileWalker walker_;
  std::atomic<bool> aborted_{false};
  std::atomic<bool> running_{false};
  std::atomic<std::uint64_t> examined_{0};
  std::mutex filterMutex_;
  detail::OrderedFilter* filter_ = nullptr;
  // The key values' compilation of the last scan with the filter.
  std::thread compiling_;
};

}  // namespace quintrel

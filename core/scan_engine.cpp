#include "core/scan_engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "core/key_file_check.h"
#include "core/key_matcher.h"
#include "core/mask.h"

namespace quintrel {

namespace detail {

// Files the walk has found and the filter threads examine, handed back in walk order. Only the
// walking thread adds files and emits results; the filter threads claim files and set verdicts.
class OrderedFilter {
 public:
  using Hit = std::function<void(const std::string&)>;

  // The matcher may still be compiling: the walk starts at once and the filter threads wait for it.
  // A filter thread that fails (memory running out) ends the scan as an abort would, and
  // error() then tells why.
  // Each result emitted counts one more file in `examined`.
  OrderedFilter(std::shared_future<std::shared_ptr<const KeyMatcher>> matcher, bool normalize, bool byStart,
                unsigned workers, std::atomic<bool>& aborted, std::atomic<std::uint64_t>& examined)
      : matcher_(std::move(matcher)),
        normalize_(normalize),
        byStart_(byStart),
        aborted_(aborted),
        examined_(examined),
        slots_(kCapacity) {
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  }

  ~OrderedFilter() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      // Left by an exception: the files still queued are not worth reading.
      if (std::uncaught_exceptions() > uncaughtAtStart_) aborted_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Queues a file; waits for room while the window of files in flight is full.
  void add(const std::string& path, const Hit& hit) {
    std::unique_lock lock(mutex_);
    while (tail_ - head_ == kCapacity && !aborted_) {
      lock.unlock();
      emitReady(hit);
      lock.lock();
      if (tail_ - head_ == kCapacity && !aborted_) waitForFront(lock);
    }
    if (aborted_) return;
    Slot& slot = slots_[tail_ % kCapacity];
    slot.path = path;
    slot.state = kPending;
    ++tail_;
    lock.unlock();
    workAvailable_.notify_one();
  }

  // Emits, in order, the results that are ready at the front. They are taken under one lock and
  // handed on after it; the examined count follows each hit as it is handed on.
  void emitReady(const Hit& hit) {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    {
      const std::lock_guard lock(mutex_);
      if (aborted_) return;
      first = head_;
      while (head_ < tail_ && slots_[head_ % kCapacity].state != kPending) {
        Slot& slot = slots_[head_ % kCapacity];
        if (slot.state == kHit) readyHits_.push_back({head_, std::move(slot.path)});
        ++head_;
      }
      end = head_;
    }
    if (end == first) return;
    for (ReadyHit& ready : readyHits_) {
      if (aborted_) break;
      examined_.store(ready.index + 1, std::memory_order_relaxed);
      hit(ready.path);
    }
    readyHits_.clear();
    if (!aborted_) examined_.store(end, std::memory_order_relaxed);
  }

  // Waits for every queued file and emits the rest in order.
  void finish(const Hit& hit) {
    for (;;) {
      emitReady(hit);
      std::unique_lock lock(mutex_);
      if (head_ == tail_ || aborted_) return;
      waitForFront(lock);
    }
  }

  void wakeAll() {
    std::lock_guard lock(mutex_);
    slotDone_.notify_all();
  }

  std::exception_ptr error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  static constexpr std::uint64_t kCapacity = 4096;
  // The walk, waiting for results at the front, is woken once this many files there are done (or
  // all that are queued, if fewer), not for each one: a switch of threads per file cost more than
  // the walk's own work. On slow files it is woken sooner, so that hits and the examined count keep
  // coming while the walk waits.
  static constexpr std::uint64_t kWakeBatch = 256;
  static constexpr std::chrono::milliseconds kWakeDelay{10};
  using Clock = std::chrono::steady_clock;
  enum State : int { kPending, kHit, kMiss };
  struct Slot {
    std::string path;
    int state = kMiss;
  };
  struct ReadyHit {
    std::uint64_t index;
    std::string path;
  };

  // Whether the walk, waiting, has results enough at the front to go on.
  bool frontReady() const {
    if (head_ == tail_) return true;
    if (slots_[head_ % kCapacity].state == kPending) return false;
    return done_ >= wakeAt_ || Clock::now() >= wakeBy_;
  }

  // Waits until the front file and the next kWakeBatch are done, or the front file is done and
  // kWakeDelay has passed, or the scan is aborted.
  void waitForFront(std::unique_lock<std::mutex>& lock) {
    wakeAt_ = head_ + std::min(kWakeBatch, tail_ - head_);
    wakeBy_ = Clock::now() + kWakeDelay;
    while (!aborted_ && !frontReady()) {
      walkWaits_ = true;
      // Past the delay only the front file is awaited, and its verdict wakes the walk.
      if (Clock::now() < wakeBy_) {
        slotDone_.wait_until(lock, wakeBy_);
      } else {
        slotDone_.wait(lock);
      }
    }
    walkWaits_ = false;
  }

  void work() {
    try {
      filterFiles();
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = std::current_exception();
      aborted_ = true;
      slotDone_.notify_all();
    }
  }

  // The compiled matcher, or nothing when the scan was aborted while it compiled.
  std::shared_ptr<const KeyMatcher> waitForMatcher() const {
    while (matcher_.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      if (aborted_) return nullptr;
    }
    return matcher_.get();
  }

  void filterFiles() {
    const std::shared_ptr<const KeyMatcher> matcher = waitForMatcher();
    if (!matcher) return;
    const std::unique_ptr<KeyMatcher::Stream> stream = matcher->newStream();
    KeyFileBuffers buffers;
    std::unique_lock lock(mutex_);
    for (;;) {
      workAvailable_.wait(lock, [&] { return claimed_ < tail_ || closed_; });
      if (claimed_ >= tail_) return;
      const std::uint64_t index = claimed_++;
      const std::string path = slots_[index % kCapacity].path;
      lock.unlock();
      const KeyFileVerdict verdict = aborted_ ? KeyFileVerdict::Aborted
                                              : checkFileForKeys(path, *stream, normalize_, buffers, aborted_, byStart_);
      lock.lock();
      slots_[index % kCapacity].state = verdict == KeyFileVerdict::Hit ? kHit : kMiss;
      ++done_;
      if (walkWaits_ && (aborted_ || frontReady())) {
        walkWaits_ = false;
        slotDone_.notify_all();
      }
    }
  }

  const std::shared_future<std::shared_ptr<const KeyMatcher>> matcher_;
  const bool normalize_;
  const bool byStart_;
  std::atomic<bool>& aborted_;
  std::atomic<std::uint64_t>& examined_;
  const int uncaughtAtStart_ = std::uncaught_exceptions();
  std::exception_ptr error_;
  std::vector<Slot> slots_;
  std::uint64_t head_ = 0;     // next result to emit
  std::uint64_t claimed_ = 0;  // next file to examine
  std::uint64_t tail_ = 0;     // next free slot
  std::uint64_t done_ = 0;     // verdicts set
  std::uint64_t wakeAt_ = 0;   // the verdicts set that the waiting walk waits for
  Clock::time_point wakeBy_;   // or the time after which the front file alone will do
  bool walkWaits_ = false;
  std::vector<ReadyHit> readyHits_;  // taken at the front and handed on by the walking thread alone
  bool closed_ = false;
  std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable slotDone_;
  std::vector<std::thread> threads_;
};

}  // namespace detail

using detail::OrderedFilter;

ScanEngine::ScanEngine() = default;
ScanEngine::~ScanEngine() {
  if (compiling_.joinable()) compiling_.join();
}

void ScanEngine::run(const ScanSettings& settings, const Callbacks& callbacks) {
  if (running_.exchange(true)) return;
  struct NotRunningAtExit {
    std::atomic<bool>& running;
    ~NotRunningAtExit() { running = false; }
  } notRunningAtExit{running_};
  aborted_ = false;
  examined_ = 0;
  const MaskSet maskSet(settings.masks);
  const NameFilter masks = [&maskSet](std::string_view name) { return maskSet.matches(name); };
  const auto hit = [&](const std::string& path) {
    if (!aborted_ && callbacks.hit) callbacks.hit(path);
  };
  FileWalker::Callbacks walk;
  walk.progress = [&] {
    if (callbacks.progress) callbacks.progress();
    if (aborted_) walker_.abort();
  };
  const auto anyUsable = [](const std::vector<std::string>& keys) {
    return std::any_of(keys.begin(), keys.end(), [](const std::string& key) { return !key.empty(); });
  };
  const bool anyUsableKey = anyUsable(settings.keys) || (settings.unicodeForms && anyUsable(settings.unicodeOnlyKeys));

  if (!settings.keyFilter) {
    // A file is examined by its name alone.
    walk.fileFound = [&](const std::string& path) {
      examined_.fetch_add(1, std::memory_order_relaxed);
      hit(path);
    };
    walker_.walk(settings.root, masks, walk);
    return;
  }
  if (!anyUsableKey) {
    // Every file is examined, none can be kept: no file needs to be read.
    walk.fileFound = [&](const std::string&) { examined_.fetch_add(1, std::memory_order_relaxed); };
    walker_.walk(settings.root, masks, walk);
    return;
  }
  const unsigned workers = settings.workers ? settings.workers : std::max(1u, std::thread::hardware_concurrency());
  // The key values compile while the walk begins, on a thread of their own that an abort need not
  // wait for; it is joined by the next scan or by the engine's end, never left detached (a
  // detached thread may still run at exit, and with MinGW's threads a scan sometimes ended in a
  // failed thread operation while it was detached).
  if (compiling_.joinable()) compiling_.join();
  auto compiled = std::make_shared<std::promise<std::shared_ptr<const KeyMatcher>>>();
  std::shared_future<std::shared_ptr<const KeyMatcher>> matcher = compiled->get_future().share();
  compiling_ = std::thread([compiled, keys = settings.keys, unicodeForms = settings.unicodeForms,
                            unicodeOnlyKeys = settings.unicodeOnlyKeys, caseSensitive = settings.caseSensitive] {
    try {
      compiled->set_value(unicodeForms ? makeUnicodeKeyMatcher(keys, unicodeOnlyKeys, caseSensitive)
                                       : makeKeyMatcher(keys, caseSensitive));
    } catch (...) {
      compiled->set_exception(std::current_exception());
    }
  });
  std::exception_ptr error;
  {
    const bool normalize = keysNeedLineBreakNormalizing(settings.keys) ||
                           (settings.unicodeForms && keysNeedLineBreakNormalizing(settings.unicodeOnlyKeys));
    OrderedFilter filter(matcher, normalize, settings.unicodeForms, workers, aborted_, examined_);
    struct FilterInUse {
      ScanEngine& engine;
      ~FilterInUse() { engine.setFilter(nullptr); }
    } filterInUse{*this};
    setFilter(&filter);
    walk.progress = [&] {
      if (callbacks.progress) callbacks.progress();
      if (aborted_) walker_.abort();
      filter.emitReady(hit);
    };
    walk.fileFound = [&](const std::string& path) { filter.add(path, hit); };
    walker_.walk(settings.root, masks, walk);
    filter.finish(hit);
    error = filter.error();
  }
  if (error) std::rethrow_exception(error);
}

void ScanEngine::abort() {
  aborted_ = true;
  walker_.abort();
  std::lock_guard lock(filterMutex_);
  if (filter_) filter_->wakeAll();
}

void ScanEngine::setFilter(OrderedFilter* filter) {
  std::lock_guard lock(filterMutex_);
  filter_ = filter;
}

std::uint64_t ScanEngine::examined() const { return examined_.load(std::memory_order_relaxed); }

bool ScanEngine::running() const { return running_; }

}  // namespace quintrel

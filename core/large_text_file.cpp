#include "core/large_text_file.h"

#include <algorithm>
#include <optional>

namespace quintrel {

namespace {

constexpr std::size_t kIndexBlock = 256 * 1024;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr std::chrono::milliseconds kNotifyInterval{50};

}  // namespace

// Reads one block of a file on a thread of its own, so that reading the next block and indexing
// the last one overlap: copying the bytes out of the system's cache costs as much as indexing them.
class BlockReadAhead {
 public:
  explicit BlockReadAhead(const ReadOnlyFile& file) : file_(file), buffer_(kIndexBlock), thread_([this] { run(); }) {}
  ~BlockReadAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  BlockReadAhead(const BlockReadAhead&) = delete;
  BlockReadAhead& operator=(const BlockReadAhead&) = delete;

  // Starts reading length bytes (at most a block) at offset, in place of any read asked before.
  void start(std::uint64_t offset, std::size_t length) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !reading_; });
      offset_ = offset;
      length_ = length;
      asked_ = true;
    }
    changed_.notify_all();
  }
  // The bytes read at offset, swapped into block, and their count (-1 when the read failed);
  // nothing when no read at that offset was asked.
  std::optional<std::int64_t> take(std::uint64_t offset, std::vector<char>& block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !asked_ && !reading_; });
    if (!done_ || offset_ != offset) return std::nullopt;
    done_ = false;
    block.swap(buffer_);
    return got_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || asked_; });
      if (stopping_) return;
      asked_ = false;
      reading_ = true;
      done_ = false;
      const std::uint64_t offset = offset_;
      const std::size_t length = length_;
      lock.unlock();
      const std::int64_t got = file_.readAt(offset, buffer_.data(), length);
      lock.lock();
      got_ = got;
      reading_ = false;
      done_ = true;
      changed_.notify_all();
    }
  }

  const ReadOnlyFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char> buffer_;  // written by the thread only while reading_
  std::uint64_t offset_ = 0;
  std::size_t length_ = 0;
  std::int64_t got_ = 0;
  bool asked_ = false;
  bool reading_ = false;
  bool done_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

LargeTextFile::LargeTextFile(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

LargeTextFile::~LargeTextFile() { close(); }

bool LargeTextFile::open(const std::string& path) {
  close();
  if (!reader_.open(path)) return false;
  closing_ = false;
  std::vector<char> block(kIndexBlock);
  indexNextBlock(block, nullptr);
  indexer_ = std::thread([this] { indexInBackground(); });
  return true;
}

void LargeTextFile::close() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (indexer_.joinable()) indexer_.join();
  reader_.close();
  const std::lock_guard lock(mutex_);
  index_.reset();
  fileBytes_ = 0;
}

bool LargeTextFile::waitUnlessClosing(std::chrono::milliseconds interval) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, interval, [this] { return closing_.load(); });
}

LargeTextFile::Step LargeTextFile::indexNextBlock(std::vector<char>& block, BlockReadAhead* readAhead) {
  const std::optional<std::uint64_t> size = reader_.currentSize();
  std::uint64_t indexed;
  {
    const std::lock_guard lock(mutex_);
    if (size) fileBytes_ = *size;
    // A file cut short is indexed again from its start: what the index says of it no longer holds.
    if (size && *size < index_.indexedBytes()) index_.reset();
    indexed = index_.indexedBytes();
  }
  if (!size || *size <= indexed) return Step::AtEnd;
  const auto blockAt = [&](std::uint64_t offset) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(kIndexBlock, *size - offset));
  };
  std::optional<std::int64_t> got;
  if (readAhead) got = readAhead->take(indexed, block);
  if (!got) got = reader_.readAt(indexed, block.data(), blockAt(indexed));
  if (*got <= 0) return Step::AtEnd;
  const std::uint64_t next = indexed + static_cast<std::uint64_t>(*got);
  if (readAhead && next < *size) readAhead->start(next, blockAt(next));
  const std::lock_guard lock(mutex_);
  index_.add(std::string_view(block.data(), static_cast<std::size_t>(*got)));
  return Step::Indexed;
}

void LargeTextFile::indexInBackground() {
  std::vector<char> block(kIndexBlock);
  BlockReadAhead readAhead(reader_);
  auto lastNotice = std::chrono::steady_clock::now() - kNotifyInterval;
  Progress announced;
  const auto notifyOfChange = [&] {
    const Progress now = progress();
    if (now == announced) return;
    announced = now;
    lastNotice = std::chrono::steady_clock::now();
    if (onChange_) onChange_();
  };
  while (!closing_) {
    if (indexNextBlock(block, &readAhead) == Step::Indexed) {
      if (std::chrono::steady_clock::now() - lastNotice >= kNotifyInterval) notifyOfChange();
      continue;
    }
    // At the end, or the file cannot be read now: announce it, then look again later.
    notifyOfChange();
    if (!waitUnlessClosing(kFollowInterval)) return;
  }
}

LargeTextFile::Progress LargeTextFile::progress() const {
  const std::lock_guard lock(mutex_);
  return {index_.lineCount(), index_.indexedBytes(), fileBytes_, index_.longestLine(),
          index_.indexedBytes() >= fileBytes_};
}

ReadAt LargeTextFile::readAt() const {
  return [this](std::uint64_t offset, std::span<char> buffer) -> std::optional<std::size_t> {
    const std::int64_t got = reader_.readAt(offset, buffer.data(), buffer.size());
    if (got < 0) return std::nullopt;
    return static_cast<std::size_t>(got);
  };
}

std::vector<LineText> LargeTextFile::lines(std::uint64_t first, std::uint64_t count, std::size_t maxBytes) const {
  LineStart from;
  {
    const std::lock_guard lock(mutex_);
    const std::uint64_t known = index_.lineCount();
    if (first >= known) return {};
    count = std::min(count, known - first);
    from = index_.checkpointAtOrBefore(first);
  }
  return readLines(from, first, count, maxBytes, readAt());
}

std::uint64_t LargeTextFile::offsetOf(const TextPoint& point) const {
  const std::vector<LineText> found = lines(point.line, 1, 0);
  if (found.empty()) return reader_.currentSize().value_or(0);
  return found.front().offset + std::min(point.column, found.front().length);
}

bool LargeTextFile::readBytes(std::uint64_t from, std::uint64_t to,
                              const std::function<void(std::string_view)>& sink) const {
  std::vector<char> block(kCopyBlock);
  while (from < to) {
    const std::int64_t got =
        reader_.readAt(from, block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), to - from)));
    if (got <= 0) return false;
    sink(std::string_view(block.data(), static_cast<std::size_t>(got)));
    from += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace quintrel

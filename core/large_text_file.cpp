#include "core/large_text_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace quintrel {

namespace {

constexpr std::size_t kIndexBlock = 256 * 1024;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr std::chrono::milliseconds kNotifyInterval{50};

}  // namespace

LargeTextFile::LargeTextFile(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

LargeTextFile::~LargeTextFile() { close(); }

bool LargeTextFile::open(const std::string& path) {
  close();
  if (!reader_.open(path)) return false;
  closing_ = false;
  std::vector<char> block(kIndexBlock);
  indexNextBlock(block);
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

LargeTextFile::Step LargeTextFile::indexNextBlock(std::vector<char>& block) {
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
  const std::int64_t got =
      reader_.readAt(indexed, block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), *size - indexed)));
  if (got <= 0) return Step::AtEnd;
  const std::lock_guard lock(mutex_);
  index_.add(std::string_view(block.data(), static_cast<std::size_t>(got)));
  return Step::Indexed;
}

void LargeTextFile::indexInBackground() {
  std::vector<char> block(kIndexBlock);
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
    if (indexNextBlock(block) == Step::Indexed) {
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
  // Reads no more of the line than the column needs: a shorter line ends before it.
  const std::vector<LineText> found =
      lines(point.line, 1, static_cast<std::size_t>(std::min<std::uint64_t>(point.column, SIZE_MAX)));
  if (found.empty()) return reader_.currentSize().value_or(0);
  return found.front().offset + found.front().bytes.size();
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

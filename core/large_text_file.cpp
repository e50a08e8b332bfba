#include "core/large_text_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>

namespace quintrel {

namespace {

constexpr std::size_t kIndexBlock = 256 * 1024;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr std::chrono::milliseconds kNotifyInterval{50};
// Indexing reads the file's cache at memory speed, which one processor does not reach: larger files
// are indexed in pieces at once, each at least this long.
constexpr std::uint64_t kMinPiece = std::uint64_t{32} << 20;
constexpr unsigned kMostPieces = 4;
// How far from an even split a piece may start: a line start is looked for this far.
constexpr std::size_t kLineStartSearch = 64 * 1024;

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

LargeTextFile::Step LargeTextFile::indexNextBlock(std::vector<char>& block, std::uint64_t until) {
  const std::optional<std::uint64_t> size = reader_.currentSize();
  std::uint64_t indexed;
  {
    const std::lock_guard lock(mutex_);
    if (size) fileBytes_ = *size;
    // A file cut short is indexed again from its start: what the index says of it no longer holds.
    if (size && *size < index_.indexedBytes()) {
      index_.reset();
      ++restarts_;
    }
    indexed = index_.indexedBytes();
  }
  const std::uint64_t end = std::min(size.value_or(0), until);
  if (end <= indexed) return Step::AtEnd;
  const std::int64_t got =
      reader_.readAt(indexed, block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end - indexed)));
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
  const auto noteProgress = [&] {
    if (std::chrono::steady_clock::now() - lastNotice >= kNotifyInterval) notifyOfChange();
  };
  indexInPieces(block, noteProgress);
  while (!closing_) {
    if (indexNextBlock(block) == Step::Indexed) {
      noteProgress();
      continue;
    }
    // At the end, or the file cannot be read now: announce it, then look again later.
    notifyOfChange();
    if (!waitUnlessClosing(kFollowInterval)) return;
  }
}

std::vector<std::uint64_t> LargeTextFile::pieceBounds(std::uint64_t from, std::uint64_t to) const {
  std::vector<std::uint64_t> bounds{from};
  const std::uint64_t pieces =
      std::min<std::uint64_t>({std::max(1u, std::thread::hardware_concurrency()), kMostPieces, (to - from) / kMinPiece});
  std::vector<char> window(kLineStartSearch);
  for (std::uint64_t piece = 1; piece < pieces; ++piece) {
    const std::uint64_t even = from + (to - from) / pieces * piece;
    const std::int64_t got = reader_.readAt(even, window.data(), window.size());
    if (got <= 0) break;
    // No line starts near the even split (one long line): the pieces around it stay one.
    const std::optional<std::size_t> start = certainLineStart(std::string_view(window.data(), static_cast<std::size_t>(got)));
    if (start) bounds.push_back(even + *start);
  }
  bounds.push_back(to);
  return bounds;
}

std::optional<LineIndex> LargeTextFile::indexPiece(std::uint64_t from, std::uint64_t to) const {
  LineIndex piece(from);
  std::vector<char> block(kIndexBlock);
  while (piece.indexedBytes() < to) {
    if (closing_) return std::nullopt;
    const std::uint64_t at = piece.indexedBytes();
    const std::int64_t got =
        reader_.readAt(at, block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), to - at)));
    if (got <= 0) return std::nullopt;
    piece.add(std::string_view(block.data(), static_cast<std::size_t>(got)));
  }
  return piece;
}

void LargeTextFile::indexInPieces(std::vector<char>& block, const std::function<void()>& noteProgress) {
  const std::optional<std::uint64_t> size = reader_.currentSize();
  std::uint64_t from;
  std::uint64_t restarts;
  {
    const std::lock_guard lock(mutex_);
    from = index_.indexedBytes();
    restarts = restarts_;
  }
  if (!size || *size <= from) return;
  const std::vector<std::uint64_t> bounds = pieceBounds(from, *size);
  if (bounds.size() < 3) return;
  std::vector<std::optional<LineIndex>> pieces(bounds.size() - 2);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    try {
      threads.emplace_back([this, &pieces, &bounds, i] { pieces[i] = indexPiece(bounds[i + 1], bounds[i + 2]); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the pieces not started are indexed block by block afterwards
    }
  }
  while (!closing_ && indexNextBlock(block, bounds[1]) == Step::Indexed) noteProgress();
  for (std::thread& thread : threads) thread.join();
  const std::lock_guard lock(mutex_);
  // The pieces hold only when the first one ends where they begin, on the same file.
  if (closing_ || restarts_ != restarts || index_.indexedBytes() != bounds[1]) return;
  for (std::optional<LineIndex>& piece : pieces) {
    if (!piece) return;
    index_.append(std::move(*piece));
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

#include "core/line_index.h"

#include <algorithm>

namespace quintrel {

namespace {

std::uint64_t breakKind(char byte) {
  switch (byte) {
    case '\r': return 1;
    case '\n': return 2;
    case '\f': return 3;
    default: return 0;
  }
}

char breakByteOfKind(std::uint64_t kind) {
  static constexpr char kBytes[4] = {0, '\r', '\n', '\f'};
  return kBytes[kind & 3];
}

constexpr std::size_t kReadBlock = 64 * 1024;

bool isLineBreak(char byte) { return byte == '\r' || byte == '\n' || byte == '\f'; }

}  // namespace

std::optional<std::size_t> certainLineStart(std::string_view bytes) {
  for (std::size_t at = 1; at < bytes.size(); ++at) {
    if (isLineBreak(bytes[at - 1]) && bytes[at] != '\r' && bytes[at] != '\n') return at;
  }
  return std::nullopt;
}

LineIndex::LineIndex(std::uint64_t lineStartOffset) : scanner_(LineStart{0, lineStartOffset, 0}) {
  // Room for as many line starts as are ever kept, so that growing never doubles it: the system
  // hands out the memory only as it is written.
  checkpoints_.reserve(kMaxCheckpoints + 1);
  checkpoints_.push_back({0, lineStartOffset << 2});
}

void LineIndex::add(std::string_view bytes) {
  // Locals inside the scan, written back after it, so that they can stay in registers.
  std::uint64_t breaks = breaks_;
  std::uint64_t longest = longestEnded_;
  std::uint64_t untilCheckpoint = untilCheckpoint_;
  scanner_.scan(bytes, [&](std::uint64_t lineStart, std::uint64_t breakOffset, char byte) {
    longest = std::max(longest, breakOffset - lineStart);
    ++breaks;
    if (--untilCheckpoint != 0) return;
    checkpoints_.push_back({breaks, ((breakOffset + 1) << 2) | breakKind(byte)});
    // The line start just made is kept: the next one is a whole spacing away.
    if (checkpoints_.size() > kMaxCheckpoints) thinCheckpoints();
    untilCheckpoint = spacing_;
  });
  breaks_ = breaks;
  longestEnded_ = longest;
  untilCheckpoint_ = untilCheckpoint;
}

void LineIndex::thinCheckpoints() {
  const std::size_t count = checkpoints_.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; i += 2) checkpoints_[kept++] = checkpoints_[i];
  if (count % 2 == 0) checkpoints_[kept++] = checkpoints_[count - 1];
  checkpoints_.resize(kept);
  spacing_ *= 2;
}

void LineIndex::append(LineIndex&& next) {
  // The line that next counts as its first is the one that has just begun here.
  const std::uint64_t shift = breaks_;
  auto from = next.checkpoints_.begin();
  if (checkpoints_.back().line == shift) ++from;
  spacing_ = std::max(spacing_, next.spacing_);
  for (; from != next.checkpoints_.end(); ++from) {
    checkpoints_.push_back({from->line + shift, from->packed});
    if (checkpoints_.size() > kMaxCheckpoints) thinCheckpoints();
  }
  breaks_ += next.breaks_;
  longestEnded_ = std::max(longestEnded_, next.longestEnded_);
  scanner_ = next.scanner_;
  // The next line start kept is a spacing after the latest one, or the next one when that is past.
  const std::uint64_t due = checkpoints_.back().line + spacing_;
  untilCheckpoint_ = due > breaks_ ? due - breaks_ : 1;
}

std::uint64_t LineIndex::longestLine() const {
  return std::max(longestEnded_, scanner_.offset() - scanner_.lineStart());
}

LineStart LineIndex::checkpointAtOrBefore(std::uint64_t line) const {
  const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), line,
                                      [](std::uint64_t wanted, const Checkpoint& c) { return wanted < c.line; });
  const Checkpoint& found = *std::prev(after);
  return {found.line, found.packed >> 2, breakByteOfKind(found.packed)};
}

std::vector<LineText> readLines(const LineStart& from, std::uint64_t first, std::uint64_t count,
                                std::size_t maxBytes, const ReadAt& read) {
  std::vector<LineText> lines;
  if (count == 0 || first < from.line) return lines;
  LineBreakScanner scanner(from);
  std::uint64_t line = from.line;
  const std::uint64_t end = first + count;
  std::string block(kReadBlock, '\0');
  // Adds the part of the current line that this block holds, up to the limit.
  const auto take = [&](std::uint64_t blockStart, std::uint64_t lineStart, std::uint64_t upTo) {
    if (line < first) return;
    if (lines.size() < line - first + 1) lines.emplace_back();
    LineText& text = lines.back();
    // A break's partner may open the next block, moving the line's start by one before any of it.
    text.offset = lineStart;
    const std::uint64_t from = std::max(lineStart, blockStart);
    const std::uint64_t room = maxBytes - text.bytes.size();
    const std::uint64_t length = std::min(upTo - from, room);
    text.bytes.append(block.data() + (from - blockStart), static_cast<std::size_t>(length));
  };
  while (line < end) {
    // The last line asked for need not be read on once it fills its limit: a file may be one line
    // of gigabytes.
    if (lines.size() == count && lines.back().bytes.size() >= maxBytes) break;
    const std::uint64_t blockStart = scanner.offset();
    const std::optional<std::size_t> got = read(blockStart, std::span<char>(block));
    if (!got) break;
    if (*got == 0) {
      // The file ends inside the current line.
      take(blockStart, scanner.lineStart(), std::max(scanner.lineStart(), blockStart));
      break;
    }
    scanner.scan(std::string_view(block.data(), *got), [&](std::uint64_t lineStart, std::uint64_t breakOffset, char) {
      if (line < end) take(blockStart, lineStart, breakOffset);
      ++line;
    });
    if (line < end) take(blockStart, scanner.lineStart(), std::max(scanner.lineStart(), blockStart + *got));
  }
  return lines;
}

}  // namespace quintrel

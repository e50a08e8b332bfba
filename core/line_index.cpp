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

}  // namespace

void LineIndex::add(std::string_view bytes) {
  // Locals inside the scan, written back after it, so that they can stay in registers.
  std::uint64_t breaks = breaks_;
  std::uint64_t longest = longestEnded_;
  std::uint64_t untilCheckpoint = untilCheckpoint_;
  scanner_.scan(bytes, [&](std::uint64_t lineStart, std::uint64_t breakOffset, char byte) {
    longest = std::max(longest, breakOffset - lineStart);
    ++breaks;
    if (--untilCheckpoint != 0) return;
    untilCheckpoint = spacing_;
    checkpoints_.push_back(((breakOffset + 1) << 2) | breakKind(byte));
    if (checkpoints_.size() > kMaxCheckpoints) {
      // Keeps every other line start: checkpoint i then starts line i * (2 * spacing_).
      std::size_t kept = 0;
      for (std::size_t i = 0; i < checkpoints_.size(); i += 2) checkpoints_[kept++] = checkpoints_[i];
      checkpoints_.resize(kept);
      // The index fills at an even number of spacings, so the line start just made is kept and the
      // next one is a whole new spacing away.
      spacing_ *= 2;
      untilCheckpoint = spacing_;
    }
  });
  breaks_ = breaks;
  longestEnded_ = longest;
  untilCheckpoint_ = untilCheckpoint;
}

std::uint64_t LineIndex::longestLine() const {
  return std::max(longestEnded_, scanner_.offset() - scanner_.lineStart());
}

LineStart LineIndex::checkpointAtOrBefore(std::uint64_t line) const {
  const std::uint64_t i = std::min<std::uint64_t>(line / spacing_, checkpoints_.size() - 1);
  const std::uint64_t packed = checkpoints_[i];
  return {i * spacing_, packed >> 2, breakByteOfKind(packed)};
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

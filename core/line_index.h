#pragma once
// The lines of a text file too large to hold in memory: where they start, found in blocks, kept
// sparse so that the index stays small whatever the file's size, and the text of any lines read
// back through it.
//
// Lines end at CR LF, LF CR, a lone CR, a lone LF or a form feed, as in the viewer; a line break
// at the very end is followed by one more, empty, line.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

// Where a line's text begins: just after the first byte of the break before it. When that byte is
// CR or LF, a partner right after it (LF or CR) belongs to the break; knowing the byte lets a
// reader skip that partner even when it was written after the start was recorded.
struct LineStart {
  std::uint64_t line = 0;
  std::uint64_t offset = 0;
  char breakByte = 0;  // 0 for the first line
};

// One bit for each of the `width` (at most 64) bytes at data: set for a CR, a LF or a form feed.
inline std::uint64_t lineBreakMask(const char* data, std::size_t width) {
#if defined(__SSE2__)
  // A log has a line break every few dozen bytes, and this runs over gigabytes: 64 bytes at once.
  if (width == 64) {
    const auto sixteen = [data](int part) -> std::uint64_t {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * part));
      const __m128i breaks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\f')));
      return static_cast<std::uint16_t>(_mm_movemask_epi8(breaks));
    };
    return sixteen(0) | sixteen(1) << 16 | sixteen(2) << 32 | sixteen(3) << 48;
  }
#endif
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char byte = data[i];
    if (byte == '\n' || byte == '\r' || byte == '\f') mask |= std::uint64_t{1} << i;
  }
  return mask;
}

// Finds the line breaks in consecutive blocks of a file.
class LineBreakScanner {
 public:
  explicit LineBreakScanner(const LineStart& start = {})
      : offset_(start.offset), lineStart_(start.offset), pendingBreak_(start.breakByte) {}

  // Scans the block that follows the previous one, calling onBreak(lineStart, breakOffset,
  // breakByte) for every break: the line that it ends holds the bytes [lineStart, breakOffset).
  template <typename OnBreak>
  void scan(std::string_view block, OnBreak&& onBreak);

  // Where the next block starts.
  std::uint64_t offset() const { return offset_; }
  // Where the text of the line not yet ended begins.
  std::uint64_t lineStart() const { return lineStart_; }

 private:
  static bool isPartner(char first, char second) {
    return (first == '\r' && second == '\n') || (first == '\n' && second == '\r');
  }

  std::uint64_t offset_;
  std::uint64_t lineStart_;
  char pendingBreak_;  // CR or LF ending the previous block, whose partner may open this one
};

// Where in bytes a line surely starts, whatever came before them: the first position after a line
// break that is not itself a CR or a LF (which could be the break's partner); nothing when there
// is none.
std::optional<std::size_t> certainLineStart(std::string_view bytes);

class LineIndex {
 public:
  // The index keeps at most this many line starts, widening their spacing when it fills.
  static constexpr std::size_t kMaxCheckpoints = std::size_t{1} << 19;
  static constexpr std::uint64_t kInitialSpacing = 16;

  LineIndex() : LineIndex(0) {}
  // An index of a part of the file from a position where a line surely starts (see
  // certainLineStart), its lines counted from there; append() joins it to the index before it.
  explicit LineIndex(std::uint64_t lineStartOffset);

  // The next bytes of the file, continuing at indexedBytes().
  void add(std::string_view bytes);
  // Continues this index with the part of the file that `next` indexed, which starts where this
  // index ends, at a position where a line surely starts.
  void append(LineIndex&& next);
  void reset() { *this = LineIndex(); }

  std::uint64_t indexedBytes() const { return scanner_.offset(); }
  // Line breaks found plus one; 0 while no byte is indexed.
  std::uint64_t lineCount() const { return indexedBytes() == 0 ? 0 : breaks_ + 1; }
  // Bytes of the longest line indexed so far.
  std::uint64_t longestLine() const;
  // The latest known line start at or before line.
  LineStart checkpointAtOrBefore(std::uint64_t line) const;

 private:
  struct Checkpoint {
    std::uint64_t line;
    std::uint64_t packed;  // the offset shifted left by two, its break byte's kind in the low bits
  };
  // Keeps every other line start and the latest one, doubling the spacing.
  void thinCheckpoints();

  LineBreakScanner scanner_;
  std::uint64_t breaks_ = 0;
  std::uint64_t longestEnded_ = 0;
  // At most this many lines from one checkpoint to the next.
  std::uint64_t spacing_ = kInitialSpacing;
  std::uint64_t untilCheckpoint_ = kInitialSpacing;  // breaks until the next line start kept
  std::vector<Checkpoint> checkpoints_;  // in line order
};

// Reads bytes of the file at an offset into a buffer: how many it got (0 at the end), nothing on an
// error.
using ReadAt = std::function<std::optional<std::size_t>(std::uint64_t offset, std::span<char> buffer)>;

struct LineText {
  std::uint64_t offset = 0;  // of the line's first byte
  std::string bytes;         // its bytes without its break, at most the limit asked for
};

// The lines first .. first + count - 1, read from a line start at or before first; fewer when the
// file ends sooner, and only those read to their end when it cannot be read further. Each line's
// bytes are cut after maxBytes.
std::vector<LineText> readLines(const LineStart& from, std::uint64_t first, std::uint64_t count,
                                std::size_t maxBytes, const ReadAt& read);

template <typename OnBreak>
void LineBreakScanner::scan(std::string_view block, OnBreak&& onBreak) {
  const char* const data = block.data();
  const std::size_t size = block.size();
  // Locals, not members, inside the loop: stores through the byte pointer could change members.
  const std::uint64_t offset = offset_;
  std::uint64_t lineStart = lineStart_;
  std::size_t at = 0;
  if (pendingBreak_ != 0 && size > 0) {
    if (isPartner(pendingBreak_, data[0])) {
      at = 1;
      ++lineStart;
    }
    pendingBreak_ = 0;
  }
  // Bytes are looked at 64 at a time, one bit each; a break's partner goes with the break.
  for (std::size_t base = at; base < size; base += 64) {
    std::uint64_t mask = lineBreakMask(data + base, std::min<std::size_t>(64, size - base));
    if (at > base) mask &= ~std::uint64_t{0} << (at - base);
    while (mask != 0) {
      const int bit = std::countr_zero(mask);
      mask &= mask - 1;
      const std::size_t found = base + static_cast<std::size_t>(bit);
      const char byte = data[found];
      const std::uint64_t breakOffset = offset + found;
      onBreak(lineStart, breakOffset, byte);
      at = found + 1;
      lineStart = breakOffset + 1;
      if (byte == '\r' || byte == '\n') {
        if (at == size) {
          pendingBreak_ = byte;
        } else if (isPartner(byte, data[at])) {
          ++at;
          ++lineStart;
          mask &= mask - 1;  // the partner's bit, unless it lies in the next 64 bytes
        }
      }
    }
  }
  lineStart_ = lineStart;
  offset_ = offset + size;
}

}  // namespace quintrel

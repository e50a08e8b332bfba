/*
 * Tests LineIndex, readLines and certainLineStart. LineIndex counts the lines of text fed to it in
 * blocks and keeps a sparse set of known line starts. readLines re-reads text through a ReadAt
 * callback, starting from one of those starts. Lines are split at CR, LF, CR LF, LF CR and form
 * feed. The results are compared with hand-written splits and a byte-by-byte splitter, using block
 * sizes that cut breaks apart. The tests also check that indexing a file in separate pieces and
 * joining them gives the same lines.
 */
#include "core/line_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quintrel {
namespace {

// Reads an in-memory file, at most `most` bytes a call, as a file read in short pieces would.
ReadAt readFrom(const std::string& content, std::size_t most) {
  // The callback captures content by reference, so the string must outlive the returned ReadAt. At
  // or past the end it reports zero bytes.
  return [&content, most](std::uint64_t offset, std::span<char> buffer) -> std::optional<std::size_t> {
    if (offset >= content.size()) return 0;
    const std::size_t length = std::min({buffer.size(), most, content.size() - static_cast<std::size_t>(offset)});
    std::copy_n(content.data() + offset, length, buffer.data());
    return length;
  };
}

std::vector<std::string> bytesOf(const std::vector<LineText>& lines) {
  std::vector<std::string> bytes;
  for (const LineText& line : lines) bytes.push_back(line.bytes);
  return bytes;
}

// Feeding in blocks lets a CR and its LF arrive in different add calls.
LineIndex indexOf(const std::string& content, std::size_t blockSize) {
  LineIndex index;
  for (std::size_t at = 0; at < content.size(); at += blockSize)
    index.add(std::string_view(content).substr(at, blockSize));
  return index;
}

TEST(LineIndex, SplitsAtEveryKindOfLineEndWhereverTheBlocksEnd) {
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  // A trailing break leaves an empty last line, while empty content has no lines at all. In
  // "\r\r\n\n\r\n" the breaks are CR, CR LF, LF CR and LF, which gives five empty lines. After a
  // form feed, an LF is a break of its own.
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a", ""}},
      {std::string("a\r\nb\rc\nd\fe\n\rf\0g\th\r\n", 19), {"a", "b", "c", "d", "e", std::string("f\0g\th", 5), ""}},
      {"\r\r\n\n\r\n", {"", "", "", "", ""}},
      {"x\f\ny\r\f", {"x", "", "y", "", ""}},
      {"\xCE\xF8\xE8\xE1\xEA\xE0\n\r\n\r", {"\xCE\xF8\xE8\xE1\xEA\xE0", "", ""}},
  };
  for (const Case& c : cases) {
    // A block of 1 splits every two-byte break across calls, while 1000 holds each content whole.
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
      const LineIndex index = indexOf(c.content, block);
      SCOPED_TRACE(testing::PrintToString(c.content) + " in blocks of " + std::to_string(block));
      EXPECT_EQ(index.lineCount(), c.lines.size());
      EXPECT_EQ(index.indexedBytes(), c.content.size());
      // The fourth argument of readLines caps the bytes kept per line, and 100 cuts none of these
      // lines.
      EXPECT_EQ(bytesOf(readLines(index.checkpointAtOrBefore(0), 0, c.lines.size(), 100, readFrom(c.content, block))),
                c.lines);
      // Each line alone, as a view scrolled to it reads it.
      for (std::size_t line = 0; line < c.lines.size(); ++line) {
        const std::vector<LineText> one = readLines(index.checkpointAtOrBefore(line), line, 1, 100, readFrom(c.content, block));
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].bytes, c.lines[line]);
        // The offset must point at the line's first byte in the content.
        EXPECT_EQ(c.content.substr(one[0].offset, c.lines[line].size()), c.lines[line]);
      }
    }
  }
}

TEST(LineIndex, CutsLongLinesAndReadsALastLongLineNoFurtherThanItsCut) {
  const std::string content = "short\n" + std::string(50000, 'x') + "\r\nend";
  const LineIndex index = indexOf(content, 4096);
  // The longest line is measured in full even though reading keeps only 10 bytes of it.
  EXPECT_EQ(index.longestLine(), 50000u);
  std::size_t bytesRead = 0;
  const ReadAt counting = [&](std::uint64_t offset, std::span<char> buffer) {
    const std::optional<std::size_t> got = readFrom(content, 100)(offset, buffer);
    bytesRead += got.value_or(0);
    return got;
  };
  const std::vector<LineText> lines = readLines(index.checkpointAtOrBefore(0), 0, 3, 10, counting);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].bytes, std::string(10, 'x'));
  // After a cut line, the reader still finds where the next line starts: 6 + 50000 + 2 bytes in.
  EXPECT_EQ(lines[2].offset, content.size() - 3);
  EXPECT_EQ(lines[2].bytes, "end");

  bytesRead = 0;
  const std::vector<LineText> last = readLines(index.checkpointAtOrBefore(1), 1, 1, 10, counting);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].bytes, std::string(10, 'x'));
  // Each read returns at most 100 bytes here, so fewer than 1000 bytes in total means reading
  // stopped soon after the cut instead of covering all 50000.
  EXPECT_LT(bytesRead, 1000u);
}

TEST(LineIndex, StaysSparseOnManyLinesAndStillFindsEveryLine) {
  // More lines than the index keeps starts for at its initial spacing: it has to widen it.
  const std::uint64_t lineCount = LineIndex::kMaxCheckpoints * LineIndex::kInitialSpacing * 2 + 5;
  std::string content;
  content.reserve(lineCount * 5);
  std::vector<std::uint64_t> probes = {0, 1, 15, 16, 17, 1000003, lineCount / 2, lineCount - 2, lineCount - 1};
  std::sort(probes.begin(), probes.end());
  std::vector<std::uint64_t> offsets;
  // Records the byte offset of each probe line while the content is built. The probes are sorted,
  // so a single pass is enough.
  for (std::uint64_t line = 0, probe = 0; line < lineCount; ++line) {
    if (probe < probes.size() && probes[probe] == line) {
      offsets.push_back(content.size());
      ++probe;
    }
    content.append(1 + line % 3, static_cast<char>('a' + line % 26));
    if (line + 1 < lineCount) content += line % 5 == 0 ? "\r\n" : line % 7 == 0 ? "\r" : "\n";
  }
  const LineIndex index = indexOf(content, 1 << 20);
  ASSERT_EQ(index.lineCount(), lineCount);
  // The start of line 16 is no longer kept: the spacing has grown past it.
  EXPECT_EQ(index.checkpointAtOrBefore(16).line, 0u);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const std::uint64_t line = probes[i];
    const LineStart from = index.checkpointAtOrBefore(line);
    // A kept start never lies past the line asked for.
    EXPECT_LE(from.line, line);
    const std::vector<LineText> found = readLines(from, line, 1, 10, readFrom(content, 1 << 16));
    ASSERT_EQ(found.size(), 1u) << line;
    EXPECT_EQ(found[0].offset, offsets[i]) << line;
    EXPECT_EQ(found[0].bytes, std::string(1 + line % 3, static_cast<char>('a' + line % 26))) << line;
  }
}

// Lines as the viewer splits them, byte by byte.
std::vector<std::string> splitByteByByte(const std::string& content) {
  // Starting with one empty line means each break opens a new line and a trailing break leaves an
  // empty one.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char byte = content[i];
    if (byte != '\r' && byte != '\n' && byte != '\f') {
      lines.back() += byte;
      continue;
    }
    // CR LF and LF CR count as one break, and the bounds check keeps a final CR or LF from reading
    // past the end.
    if (i + 1 < content.size() && ((byte == '\r' && content[i + 1] == '\n') || (byte == '\n' && content[i + 1] == '\r'))) ++i;
    lines.emplace_back();
  }
  return lines;
}

TEST(LineIndex, AgreesWithAByteByByteSplitOnRandomLogs) {
  // The longest line lies inside one stretch of 64 bytes, among shorter ones.
  std::string inside = std::string(12, 's') + "\n";
  while (inside.size() < 130) inside += "abcd\n";
  inside += std::string(40, 'L') + "\n";
  while (inside.size() < 400) inside += "abcd\n";
  // 40 must be reported, not the 12 of the first line.
  EXPECT_EQ(indexOf(inside, 4096).longestLine(), 40u);

  std::mt19937 random(11);
  const std::vector<std::string> breaks = {"\n", "\n", "\n", "\r\n", "\r", "\f", "\n\r", "\r\n\r\n"};
  for (int round = 0; round < 20; ++round) {
    // Only lines shorter than 64 bytes in some rounds; short lines first in others, so that the
    // longest line is found late.
    std::string content;
    while (content.size() < 200000) {
      // Line lengths stay below 60 when round % 3 == 0. Other odd rounds keep lines below 20 for
      // the first 5000 bytes and below 150 after that, and the remaining rounds use below 150
      // throughout. Round 1 therefore starts short and meets its longest line late.
      const std::size_t most = round % 3 == 0 ? 60 : content.size() < 5000 && round % 2 ? 20 : 150;
      content.append(random() % most, static_cast<char>('a' + random() % 26));
      // Every fourth round uses only LF.
      content += round % 4 == 0 ? "\n" : breaks[random() % breaks.size()];
    }
    const std::vector<std::string> expected = splitByteByByte(content);
    std::size_t longest = 0;
    for (const std::string& line : expected) longest = std::max(longest, line.size());
    for (const std::size_t block : {std::size_t{64}, std::size_t{100}, std::size_t{65536}}) {
      SCOPED_TRACE("round " + std::to_string(round) + " in blocks of " + std::to_string(block));
      const LineIndex index = indexOf(content, block);
      ASSERT_EQ(index.lineCount(), expected.size());
      EXPECT_EQ(index.longestLine(), longest);
      EXPECT_EQ(bytesOf(readLines(index.checkpointAtOrBefore(0), 0, expected.size(), 1000, readFrom(content, 4096))),
                expected);
      // Single lines are checked at random steps of 1 to 50.
      for (std::uint64_t line = 0; line < expected.size(); line += 1 + random() % 50) {
        const std::vector<LineText> one = readLines(index.checkpointAtOrBefore(line), line, 1, 1000, readFrom(content, 4096));
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].bytes, expected[line]) << line;
      }
    }
  }
}

TEST(LineIndex, FindsWhereALineSurelyStarts) {
  // Each case gives a window whose preceding byte is unknown, together with the offset the test
  // expects as the first sure line start. In "ab\ncd" the LF is followed by c, which cannot be its
  // partner, so the answer is 3.
  const std::vector<std::pair<std::string, std::optional<std::size_t>>> cases = {
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"\n\r\n\r", std::nullopt},  // each CR or LF may be a partner of the one before
      {"ab\ncd", 3},
      {"\rx", 1},
      {"a\r\nb", 3},
      {"a\n\rb", 3},
      {"\f\f", 1},       // a form feed has no partner: the second one starts a line
      {"a\f\nb", 3},
      {"abc\n", std::nullopt},
  };
  for (const auto& [bytes, start] : cases) EXPECT_EQ(certainLineStart(bytes), start) << testing::PrintToString(bytes);
}

TEST(LineIndex, PiecesIndexedApartAndJoinedGiveTheSameLines) {
  std::mt19937 random(5);
  const std::vector<std::string> breaks = {"\n", "\r\n", "\r", "\f", "\n\r", "\r\n\r\n", "\f\n"};
  // Short lines, more than the index keeps starts for at its initial spacing, so that joining
  // thins them; a long one here and there.
  std::string content;
  while (content.size() < 30'000'000) {
    // About one line in 20000 is 5000 bytes long, and the rest hold 0 to 2 letters.
    content.append(random() % 20000 == 0 ? 5000 : random() % 3, static_cast<char>('a' + random() % 26));
    content += breaks[random() % breaks.size()];
  }
  content += "end";
  const LineIndex whole = indexOf(content, 1 << 16);
  ASSERT_GT(whole.lineCount(), LineIndex::kMaxCheckpoints * LineIndex::kInitialSpacing);
  const auto lineOf = [&content](const LineIndex& index, std::uint64_t line) {
    const std::vector<LineText> one = readLines(index.checkpointAtOrBefore(line), line, 1, 10000, readFrom(content, 1 << 16));
    // A missing line yields an all-ones offset, which can never equal a real one.
    return one.size() == 1 ? std::pair{one[0].offset, one[0].bytes} : std::pair{~std::uint64_t{0}, std::string()};
  };
  for (const std::size_t pieces : {2, 3, 7}) {
    SCOPED_TRACE(std::to_string(pieces) + " pieces");
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 1; i < pieces; ++i) {
      const std::size_t even = content.size() / pieces * i;
      // Each boundary moves from an even split to the first sure line start within the next 1000
      // bytes, so every piece begins with a line.
      bounds.push_back(even + certainLineStart(std::string_view(content).substr(even, 1000)).value());
    }
    bounds.push_back(content.size());
    LineIndex joined;
    joined.add(std::string_view(content).substr(0, bounds[1]));
    std::vector<std::uint64_t> probes;
    for (std::size_t i = 1; i + 1 < bounds.size(); ++i) {
      // The lines on either side of each join.
      for (std::uint64_t near = joined.lineCount() - 40; near < joined.lineCount() + 40; ++near) probes.push_back(near);
      // Each piece is indexed from its own starting offset and then added to the running index
      // with append.
      LineIndex piece(bounds[i]);
      for (std::size_t at = bounds[i]; at < bounds[i + 1]; at += 1 << 16)
        piece.add(std::string_view(content).substr(at, std::min<std::size_t>(1 << 16, bounds[i + 1] - at)));
      joined.append(std::move(piece));
    }
    ASSERT_EQ(joined.lineCount(), whole.lineCount());
    EXPECT_EQ(joined.indexedBytes(), content.size());
    EXPECT_EQ(joined.longestLine(), whole.longestLine());
    for (std::uint64_t line = 0; line < whole.lineCount(); line += 1 + random() % 200000) probes.push_back(line);
    probes.push_back(whole.lineCount() - 1);
    for (const std::uint64_t line : probes) {
      // Still sparse, but never far from a kept line start.
      EXPECT_LE(line - joined.checkpointAtOrBefore(line).line, 4 * LineIndex::kInitialSpacing) << line;
      EXPECT_EQ(lineOf(joined, line), lineOf(whole, line)) << line;
    }
    // Indexing goes on after the join as it would have.
    joined.add("\nmore\n");
    // The text ended in "end" with no break. The first LF ends that line, "more" fills the next
    // one, and the second LF opens an empty one, which makes two more lines.
    EXPECT_EQ(joined.lineCount(), whole.lineCount() + 2);
  }
}

TEST(LineIndex, LinePartnerWrittenAfterTheIndexWasMadeIsStillOneBreak) {
  // A line start recorded after a CR at the end of what was indexed; then the LF arrives.
  std::string content = "a\r";
  LineIndex index;
  index.add(content);
  content += "\nb";
  index.add("\nb");
  EXPECT_EQ(index.lineCount(), 2u);
  EXPECT_EQ(bytesOf(readLines(LineStart{1, 2, '\r'}, 1, 1, 10, readFrom(content, 1))), std::vector<std::string>{"b"});
}

TEST(ReadLines, StopsWhereTheFileEndsOrCannotBeRead) {
  const std::string content = "one\ntwo\nthree";
  const LineIndex index = indexOf(content, 100);
  // The file was cut after "two\n": what is left is shown.
  const std::string shorter = "one\ntwo";
  // The index still counts three lines, but only the two that the shorter text holds come back.
  EXPECT_EQ(bytesOf(readLines(index.checkpointAtOrBefore(0), 0, 3, 100, readFrom(shorter, 100))),
            (std::vector<std::string>{"one", "two"}));
  const ReadAt failing = [](std::uint64_t, std::span<char>) -> std::optional<std::size_t> { return std::nullopt; };
  EXPECT_TRUE(readLines(index.checkpointAtOrBefore(0), 0, 3, 100, failing).empty());
}

}  // namespace
}  // namespace quintrel

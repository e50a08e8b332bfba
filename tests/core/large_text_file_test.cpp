#include "core/large_text_file.h"

#include "tests/platform/support/temp_dir.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace quintrel {
namespace {

using test::TempDir;

// Waits up to five seconds for the file's indexing to satisfy done.
bool waitFor(const LargeTextFile& file, const std::function<bool(const LargeTextFile::Progress&)>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done(file.progress())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::vector<std::string> allLines(const LargeTextFile& file) {
  std::vector<std::string> lines;
  for (const LineText& line : file.lines(0, file.progress().lines, 1000)) lines.push_back(line.bytes);
  return lines;
}

void append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

TEST(LargeTextFile, ShowsItsStartAtOnceAndIndexesTheRest) {
  const TempDir dir;
  std::string content;
  for (int line = 0; line < 400000; ++line) content += "line " + std::to_string(line) + "\r\n";
  const std::string path = dir.write("big.log", content);
  LargeTextFile file;
  ASSERT_TRUE(file.open(path));
  // The first block is indexed before open returns.
  EXPECT_GT(file.progress().lines, 1000u);
  ASSERT_EQ(file.lines(0, 2, 100).size(), 2u);
  EXPECT_EQ(file.lines(1, 1, 100)[0].bytes, "line 1");

  ASSERT_TRUE(waitFor(file, [](const auto& p) { return p.complete; }));
  EXPECT_EQ(file.progress().lines, 400001u);
  EXPECT_EQ(file.lines(399999, 5, 100).size(), 2u);
  EXPECT_EQ(file.lines(399999, 1, 100)[0].bytes, "line 399999");
  // Positions: a column past the line's end stops there; a line past the last stands for the end.
  EXPECT_EQ(file.offsetOf({2, 3}), 16u + 3u);
  EXPECT_EQ(file.offsetOf({0, 99}), 6u);
  EXPECT_EQ(file.offsetOf({500000, 0}), content.size());
  std::string copied;
  EXPECT_TRUE(file.readBytes(8, 22, [&](std::string_view bytes) { copied += bytes; }));
  EXPECT_EQ(copied, "line 1\r\nline 2");
}

TEST(LargeTextFile, ALargeFileIndexedInPiecesReadsAsOneIndexedInOrder) {
  const TempDir dir;
  // Large enough to be indexed in pieces on a machine with more than one processor, with every
  // kind of line break, so that a piece may begin next to any of them.
  std::mt19937 random(3);
  const std::vector<std::string> breaks = {"\n", "\r\n", "\r", "\f", "\n\r", "\r\n\r\n", "\f\n"};
  std::string content;
  while (content.size() < 100'000'000) {
    content.append(random() % 80, static_cast<char>('a' + random() % 26));
    content += breaks[random() % breaks.size()];
  }
  content += "end";
  const std::string path = dir.write("huge.log", content);
  LineIndex inOrder;
  inOrder.add(content);
  const ReadAt fromMemory = [&content](std::uint64_t offset, std::span<char> buffer) -> std::optional<std::size_t> {
    const std::size_t length = std::min<std::size_t>(buffer.size(), content.size() - std::min<std::size_t>(offset, content.size()));
    std::copy_n(content.data() + offset, length, buffer.data());
    return length;
  };

  LargeTextFile file;
  // Closed at once, while its pieces are being indexed, then opened again.
  ASSERT_TRUE(file.open(path));
  file.close();
  ASSERT_TRUE(file.open(path));
  ASSERT_TRUE(waitFor(file, [](const auto& p) { return p.complete; }));
  ASSERT_EQ(file.progress().lines, inOrder.lineCount());
  EXPECT_EQ(file.progress().longestLine, inOrder.longestLine());
  constexpr std::uint64_t kChunk = 200000;
  for (std::uint64_t first = 0; first < inOrder.lineCount(); first += kChunk) {
    const std::vector<LineText> read = file.lines(first, kChunk, 100);
    const std::vector<LineText> expected = readLines(inOrder.checkpointAtOrBefore(first), first, kChunk, 100, fromMemory);
    ASSERT_EQ(read.size(), expected.size()) << first;
    for (std::size_t i = 0; i < read.size(); ++i) {
      ASSERT_EQ(read[i].offset, expected[i].offset) << first + i;
      ASSERT_EQ(read[i].bytes, expected[i].bytes) << first + i;
    }
  }

  // Growth is followed after the pieces are joined.
  append(path, "\ntail\n");
  ASSERT_TRUE(waitFor(file, [&](const auto& p) { return p.lines == inOrder.lineCount() + 2 && p.complete; }));
  EXPECT_EQ(file.lines(inOrder.lineCount(), 1, 100).at(0).bytes, "tail");
}

TEST(LargeTextFile, FollowsAFileThatGrowsShrinksOrVanishes) {
  const TempDir dir;
  const std::string path = dir.write("live.log", "first\r");
  LargeTextFile file;
  ASSERT_TRUE(file.open(path));
  EXPECT_EQ(allLines(file), (std::vector<std::string>{"first", ""}));

  // The LF that completes the CR LF comes later: still one break.
  append(path, "\nsecond\nthird");
  ASSERT_TRUE(waitFor(file, [](const auto& p) { return p.lines == 3 && p.complete; }));
  EXPECT_EQ(allLines(file), (std::vector<std::string>{"first", "second", "third"}));

  // Cut short (a log rotated in place), then written again.
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  append(path, "new\n");
  ASSERT_TRUE(waitFor(file, [](const auto& p) { return p.indexedBytes == 4 && p.complete; }));
  EXPECT_EQ(allLines(file), (std::vector<std::string>{"new", ""}));

  // Removed while shown: what was opened can still be read.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  std::this_thread::sleep_for(LargeTextFile::kFollowInterval * 2);
  EXPECT_EQ(allLines(file), (std::vector<std::string>{"new", ""}));
}

TEST(LargeTextFile, RefusesWhatItCannotOpenAndForgetsAClosedFile) {
  const TempDir dir;
  LargeTextFile file;
  EXPECT_FALSE(file.open(dir / "missing.log"));
  EXPECT_FALSE(file.open(dir.mkdir("folder")));
  EXPECT_FALSE(file.isOpen());

  ASSERT_TRUE(file.open(dir.write("a.log", "a\nb")));
  file.close();
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.progress().lines, 0u);
  EXPECT_TRUE(file.lines(0, 10, 100).empty());
}

}  // namespace
}  // namespace quintrel

#include "core/large_text_file.h"

#include "tests/platform/support/temp_dir.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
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

// Occurrences of the key values in a large file, found in blocks on the scan's thread: the same
// lines and columns as highlighting each line of the whole decoded text, and steps that wait for
// the scan only as long as they must.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/large_text_file.h"
#include "tests/platform/support/temp_dir.h"
#include "widgets/occurrence_scan.h"
#include "widgets/viewer_text.h"
#include "widgets/word_highlights.h"

namespace quintrel {
namespace {

constexpr std::uint64_t kMaxColumns = 1000;
const QStringList kKeys = {QStringLiteral("error"), QStringLiteral("ошибка")};

// Lines with every kind of line end, Windows-1251 Cyrillic, NUL bytes, a CR LF split between two
// blocks, lines longer than what is searched, one of them across a block's end, and a last line
// without a line end.
// Where the scan's blocks end: the first ones grow, then all have the same size.
std::uint64_t blockEnd(int index) {
  std::uint64_t end = 0;
  for (std::uint64_t size = OccurrenceScan::kFirstBlockBytes; index >= 0; --index, size = std::min(2 * size, OccurrenceScan::kBlockBytes))
    end += size;
  return end;
}

std::string makeLog() {
  const std::string breaks[] = {"\r\n", "\n", "\r", "\n\r", "\f"};
  const std::string cyrillic = std::string("\xce\xd8\xc8\xc1\xca\xc0") + " " + "\xee\xf8\xe8\xe1\xea\xe0";  // ОШИБКА ошибка
  std::string log;
  const auto fillTo = [&](std::uint64_t size) {
    for (int line = 0; log.size() + 200 < size; ++line) {
      log += "2024 w" + std::to_string(line) + (line % 7 == 0 ? " disk error: " : line % 5 == 0 ? " errors " : " ok ");
      if (line % 11 == 0) log += cyrillic + std::string(1, '\0') + "error";
      log += breaks[line % 5];
    }
  };
  const auto padLineTo = [&](std::uint64_t end) {
    log += "pad error ";
    log.append(end - log.size(), 'p');
  };
  const auto longLine = [&](std::size_t length, std::size_t secondAt) {
    std::string line(length, 'y');
    line.replace(100, 7, " error ");
    line.replace(secondAt, 7, " error ");
    log += line + "\n";
  };
  fillTo(blockEnd(3) - 5000);
  longLine(3000, 900);
  padLineTo(blockEnd(3) - 1);
  if (log.size() != blockEnd(3) - 1) return {};
  log += "\r\n";
  fillTo(blockEnd(5) - 1500);
  longLine(3000, 2000);  // across a block's end; its second occurrence is not searched
  fillTo(blockEnd(6) + 300000);
  log += "last error";
  return log;
}

// What highlighting each line of the whole text gives, as line, column and length.
std::vector<LineRange> expectedRanges(const std::string& path) {
  const QStringList lines = readViewerText(path).value().text.split(u'\n');
  std::vector<LineRange> expected;
  for (qsizetype line = 0; line < lines.size(); ++line) {
    for (const TextRange& range : mergeRanges(findWordHighlights(lines[line], kKeys, false))) {
      if (static_cast<std::uint64_t>(range.start) < kMaxColumns)
        expected.push_back({static_cast<std::uint64_t>(line), static_cast<std::uint64_t>(range.start),
                            static_cast<std::uint64_t>(range.length)});
    }
  }
  return expected;
}

OccurrenceScan::Finder keyFinder() {
  return [](const QString& lines) { return mergeRanges(findWordHighlights(lines, kKeys, false)); };
}

class OccurrenceScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = temp.write("big.log", makeLog());
    expected = expectedRanges(path);
    ASSERT_TRUE(file.open(path));
  }
  void TearDown() override {
    scan.stop();
    file.close();
  }

  test::TempDir temp;
  std::string path;
  std::vector<LineRange> expected;
  LargeTextFile file;
  OccurrenceScan scan;
};

TEST_F(OccurrenceScanTest, FindsWhatHighlightingTheWholeTextFinds) {
  ASSERT_GT(expected.size(), 1000u);
  scan.start(file, keyFinder(), kMaxColumns);
  // Stepping forward from the start visits every occurrence in order, then wraps to the first.
  std::vector<LineRange> visited;
  TextPoint caret;
  for (std::size_t step = 0; step <= expected.size(); ++step) {
    const auto found = scan.step(caret, caret, true, std::chrono::minutes(1)).found;
    ASSERT_TRUE(found.has_value());
    if (step == expected.size()) {
      EXPECT_EQ(found->first, 0u);
      break;
    }
    EXPECT_EQ(found->first, step);
    visited.push_back(found->second);
    caret = found->second.end();
  }
  EXPECT_EQ(visited, expected);
  const OccurrenceCount count = scan.count();
  EXPECT_EQ(count.found, expected.size());
  EXPECT_TRUE(count.complete);
}

TEST_F(OccurrenceScanTest, StepsRightAfterTheStartWaitAsLongAsTheyMust) {
  struct Case {
    const char* name;
    std::size_t selected;  // the occurrence selected before the step
    bool forward;
    std::size_t expected;
  };
  const std::size_t last = expected.size() - 1;
  const std::size_t middle = expected.size() / 2;
  const Case cases[] = {
      {"backward from the first wraps to the last", 0, false, last},
      {"forward from the last wraps to the first", last, true, 0},
      {"forward from the middle", middle, true, middle + 1},
      {"backward from the middle", middle, false, middle - 1},
  };
  for (const Case& c : cases) {
    scan.start(file, keyFinder(), kMaxColumns);
    const LineRange& selected = expected[c.selected];
    const auto found = scan.step(selected.start(), selected.end(), c.forward, std::chrono::minutes(1)).found;
    ASSERT_TRUE(found.has_value()) << c.name;
    EXPECT_EQ(found->first, c.expected) << c.name;
    EXPECT_EQ(found->second, expected[c.expected]) << c.name;
  }
}

TEST_F(OccurrenceScanTest, StopForgetsAndNothingFoundIsNoStep) {
  scan.start(file, keyFinder(), kMaxColumns);
  scan.stop();
  EXPECT_EQ(scan.count().found, 0u);
  const OccurrenceScan::Step afterStop = scan.step({}, {}, true, {});
  EXPECT_TRUE(afterStop.decided);
  EXPECT_FALSE(afterStop.found.has_value());

  scan.start(file, [](const QString& lines) { return findText(lines, QStringLiteral("absent text"), false); }, kMaxColumns);
  EXPECT_FALSE(scan.step({}, {}, false, std::chrono::minutes(1)).found.has_value());
  EXPECT_EQ(scan.count().found, 0u);
  EXPECT_TRUE(scan.count().complete);
}

}  // namespace
}  // namespace quintrel

// Which occurrences of the key values are highlighted in a shown text, and how a file's bytes
// become the shown text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "widgets/viewer_text.h"
#include "widgets/word_highlights.h"

// Lets gtest print QString values as UTF-8 text when an expectation on them fails.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace quintrel {
namespace {

// The text with the union of its highlights put in brackets.
QString marked(const QString& text, const QStringList& keys, bool caseSensitive) {
  // Ranges are merged first, so overlapping or touching highlights share one pair of brackets; the
  // lone-tab case expects "[\t\t]" for two adjacent tabs.
  QString result = text;
  const std::vector<TextRange> ranges = mergeRanges(findWordHighlights(text, keys, caseSensitive));
  // Brackets go in from the last range back, so each insertion leaves the offsets of the ranges
  // still to mark unchanged.
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    // The closing bracket goes in before the opening one, which would shift the end by one. For
    // {0,5} in "error: x": ']' at 5 gives "error]: x", then '[' at 0 gives "[error]: x".
    result.insert(range->start + range->length, u']');
    result.insert(range->start, u'[');
  }
  return result;
}

struct HighlightCase {
  const char* name;
  const char* text;
  QStringList keys;
  bool caseSensitive;
  // Text and expected are UTF-8 literals, turned into QString at the comparison.
  const char* expected;
};

TEST(WordHighlights, FollowsTheWholeWordAndPieceRules) {
  const HighlightCase cases[] = {
      {"delimiters and case", "error: (error) ERROR Error. {error}", {"error"}, false,
       "[error]: ([error]) [ERROR] [Error]. {[error]}"},
      {"inside longer words", "errors error_1 myerror error2", {"error"}, false, "errors error_1 myerror error2"},
      {"match case", "ERROR error Error", {"error"}, true, "ERROR [error] Error"},
      {"cyrillic folding", "ОШИБКА ошибка Ошибка ёж ЁЖ", {"ошибка", "ёж"}, false,
       "[ОШИБКА] [ошибка] [Ошибка] [ёж] [ЁЖ]"},
      {"cyrillic match case", "ОШИБКА ошибка", {"ошибка"}, true, "ОШИБКА [ошибка]"},
      {"typographic delimiters", "«x» „x“ ‘x’ x\u00A0x x=x x_x", {"x"}, false,
       "«x» „[x]“ ‘[x]’ [x]\u00A0[x] [x]=[x] x_x"},
      {"earlier highlight keeps a longer key out", "error code 5", {"error", "error code"}, false,
       "[error] code 5"},
      {"later key inside an earlier highlight", "disk error\nerror", {"disk error", "error"}, false,
       "[disk error]\n[error]"},
      {"no match across a highlight edge", "a b c", {"b", "a b c"}, false, "a [b] c"},
      {"no match across a line end", "disk\nerror disk", {"disk error", "disk"}, false, "[disk]\nerror [disk]"},
      {"tab is a piece edge", "x\terror\ty", {"error"}, false, "x\t[error]\ty"},
      {"key with a tab never matches", "a\tb", {"a\tb"}, false, "a\tb"},
      {"lone tab key marks every tab", "a\tb\t\tc", {"\t"}, false, "a[\t]b[\t\t]c"},
      {"empty key never matches", "x y", {"", "y"}, false, "x [y]"},
      {"rejected candidate skipped whole", "b---", {"--"}, false, "b---"},
      {"next candidate after a rejected one", "ab ab- ab", {"ab"}, false, "[ab] [ab]- [ab]"},
      {"adjacent occurrences", "x-x-x", {"x"}, false, "[x]-[x]-[x]"},
  };
  for (const HighlightCase& c : cases) {
    // The case name is streamed so a failure tells which case broke.
    EXPECT_EQ(marked(QString::fromUtf8(c.text), c.keys, c.caseSensitive), QString::fromUtf8(c.expected))
        << c.name;
  }
}

TEST(WordHighlights, ListsEveryOccurrenceInSearchOrder) {
  // Occurrences come key by key in key order, unmerged: "disk error" at 0 and 11, then "error" at
  // 5 and 16, even though both of those lie inside the earlier highlights.
  const std::vector<TextRange> expected = {{0, 10}, {11, 10}, {5, 5}, {16, 5}};
  EXPECT_EQ(findWordHighlights(QStringLiteral("disk error disk error"), {"disk error", "error"}, false), expected);
}

TEST(ViewerText, BreaksLinesAndDecodesWindows1251) {
  const struct {
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"a\r\nb", "a\nb"},        {"a\n\rb", "a\nb"},      {"a\rb", "a\nb"},   {"a\nb", "a\nb"},
      {"a\fb", "a\nb"},          {"a\r\r\nb", "a\n\nb"},  {"a\n\nb", "a\n\nb"}, {"a\r\n", "a\n"},
      {"a\r\n\r\n", "a\n\n"},    {"a\f\nb", "a\n\nb"},    {"", ""},
      {std::string("x\0y\t\0", 5), "x?y\t?"},
      {"\xCE\xF8\xE8\xE1\xEA\xE0 \xB8 \x93\x84\x94", "Ошибка ё “„”"},
  };
  // A lone CR, LF, FF, CR LF or LF CR each make one LF, so "a\r\r\nb" gives two breaks and
  // "a\f\nb" gives two because FF never pairs. NUL bytes become '?' while tabs stay. The last case
  // checks Windows-1251 decoding.
  for (const auto& c : cases) EXPECT_EQ(decodeViewerText(c.bytes), QString::fromUtf8(c.expected)) << c.bytes;
}

TEST(ViewerText, PairsLineEndBytesAcrossBlocks) {
  QString text;
  ViewerTextDecoder decoder;
  // One decoder keeps its state across calls: the CR ending this block waits to learn whether the
  // next block starts with LF.
  decoder.decode("a\r", text);
  decoder.decode("\nb\n", text);
  // The LF that ended the last block pairs with this CR, so "b\n" then "\rc" give a single break.
  decoder.decode("\rc", text);
  EXPECT_EQ(text, QStringLiteral("a\nb\nc"));
}

// Whatever follows the start of a line, the highlights kept for the start are highlights of the
// whole line. Random lines over a few letters make many occurrences meet at the cut.
TEST(WordHighlights, LastingHighlightsOfALineStartStayWhateverFollows) {
  // Keys built from the same letters as the lines overlap and touch often, and "ee r" spans a
  // space.
  const QStringList keys = {"er", "r e", "e", "ee r"};
  const QString letters = QStringLiteral("er .");
  // A fixed seed makes every run draw the same lines.
  std::mt19937 random(7);
  int kept = 0;
  for (int round = 0; round < 2000; ++round) {
    QString line;
    for (int i = 0; i < 40; ++i) line += letters[static_cast<qsizetype>(random() % letters.size())];
    const std::vector<TextRange> whole = findWordHighlights(line, keys, false);
    // Cuts run from the empty prefix to the whole line.
    for (qsizetype cut = 0; cut <= line.size(); ++cut) {
      for (const TextRange& range : findLastingHighlights(line.left(cut), keys, false)) {
        ++kept;
        // Every range kept for the prefix must equal, start and length alike, one of the whole
        // line's highlights.
        EXPECT_NE(std::find(whole.begin(), whole.end(), range), whole.end())
            << line.toStdString() << " cut at " << cut << ": " << range.start << "+" << range.length;
      }
    }
  }
  // Proves the random lines produced kept highlights at all, so the test cannot pass empty.
  EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace quintrel

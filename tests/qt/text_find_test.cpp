// Finding a text in the shown text, stepping between sorted occurrences, and keeping ranges in
// place through an edit.
#include <gtest/gtest.h>

#include <vector>

#include "widgets/text_find.h"

// gtest looks for a PrintTo overload beside QString, so with this in place a failed comparison
// prints the text itself rather than the raw bytes of the object.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace quintrel {
namespace {

// The text with every match put in brackets.
QString marked(const QString& text, const QString& needle, bool caseSensitive) {
  QString result = text;
  const std::vector<TextRange> ranges = findText(text, needle, caseSensitive);
  // Brackets go in from the last match backward, and each range's closing bracket before its
  // opening one, so no insert shifts an offset still to be used. For "aaaaa" with {0,2},{2,2}:
  // range 2 gives "aa[aa]a", then range 0 gives "[aa][aa]a".
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    result.insert(range->start + range->length, u']');
    result.insert(range->start, u'[');
  }
  return result;
}

TEST(FindText, MatchesByTheKeyValuesCaseRules) {
  struct Case {
    const char* name;
    const char* text;
    const char* needle;
    bool caseSensitive;
    const char* expected;
  };
  // The rows pin the rules of the search: plain substrings (inside words too), Cyrillic case
  // folding, no regex meaning, matches taken left to right without overlap, never across a line
  // end, and no match at all for an empty needle or one holding a line break.
  const Case cases[] = {
      {"latin, case ignored, inside words too", "Error errors myERROR", "error", false, "[Error] [error]s my[ERROR]"},
      {"latin, case kept", "Error errors myERROR", "error", true, "Error [error]s myERROR"},
      {"cyrillic, case ignored", "Ошибка ОШИБКА ошибкой", "ошибк", false, "[Ошибк]а [ОШИБК]А [ошибк]ой"},
      {"cyrillic, case kept", "Ошибка ОШИБКА ошибкой", "ошибк", true, "Ошибка ОШИБКА [ошибк]ой"},
      {"yo folds with its capital", "ёлка ЁЛКА елка", "Ёлка", false, "[ёлка] [ЁЛКА] елка"},
      {"no overlapping matches", "aaaaa", "aa", false, "[aa][aa]a"},
      {"characters taken literally", "a.b a*b (x) [y]", ".b", false, "a[.b] a*b (x) [y]"},
      {"punctuation and spaces", "code: 5, code:5", "code: 5", false, "[code: 5], code:5"},
      {"tab in the needle", "a\tb a b", "a\tb", false, "[a\tb] a b"},
      {"never across a line end", "disk\nerror disk error", "disk error", false, "disk\nerror [disk error]"},
      {"empty needle", "abc", "", false, "abc"},
      {"needle with a line break", "a\nb", "a\nb", false, "a\nb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(marked(QString::fromUtf8(c.text), QString::fromUtf8(c.needle), c.caseSensitive),
              QString::fromUtf8(c.expected))
        << c.name;
  }
}

TEST(StepIndex, GoesToTheNeighbourOfTheSelectionAndWraps) {
  // Sorted by start and ten apart, so a caret in a gap lies plainly between two neighbours.
  const std::vector<TextRange> ranges = {{10, 3}, {20, 3}, {30, 3}};
  // Passed to stepIndex as the way to read each element's start.
  const auto startOf = [](const TextRange& range) { return range.start; };
  struct Case {
    const char* name;
    qsizetype from;
    qsizetype to;
    bool forward;
    std::size_t expected;
  };
  // Each row is a selection [from, to). Going forward, a caret on a start takes that occurrence
  // but a selection starting there moves on. Going backward, a caret inside an occurrence takes
  // it. Past either end the step wraps around.
  const Case cases[] = {
      {"caret at the start", 0, 0, true, 0},
      {"caret on an occurrence's start takes it", 20, 20, true, 1},
      {"selected occurrence: the one after it", 20, 23, true, 2},
      {"caret inside an occurrence: the next", 21, 21, true, 2},
      {"after the last wraps to the first", 30, 33, true, 0},
      {"caret past the end wraps", 50, 50, true, 0},
      {"selected occurrence: the one before it", 20, 23, false, 0},
      {"caret inside an occurrence: that one", 21, 21, false, 1},
      {"before the first wraps to the last", 10, 13, false, 2},
      {"caret at the start wraps backward", 0, 0, false, 2},
  };
  for (const Case& c : cases) {
    const std::optional<std::size_t> index = stepIndex(ranges, c.from, c.to, c.forward, startOf);
    ASSERT_TRUE(index.has_value()) << c.name;
    EXPECT_EQ(*index, c.expected) << c.name;
  }
  // With no occurrences there is nothing to wrap to, so no index comes back in either direction.
  EXPECT_FALSE(stepIndex(std::vector<TextRange>{}, qsizetype{0}, qsizetype{0}, true, startOf).has_value());
  EXPECT_FALSE(stepIndex(std::vector<TextRange>{}, qsizetype{0}, qsizetype{0}, false, startOf).has_value());
}

TEST(AdjustRangesForEdit, RangesFollowTheText) {
  struct Case {
    const char* name;
    qsizetype position;
    qsizetype removed;
    qsizetype added;
    std::vector<TextRange> expected;
  };
  // Two ranges: [10, 15) and [20, 25).
  const Case cases[] = {
      {"typing before both moves both", 0, 0, 2, {{12, 5}, {22, 5}}},
      {"typing right at a start moves it", 10, 0, 1, {{11, 5}, {21, 5}}},
      {"typing right at an end keeps it", 15, 0, 1, {{10, 5}, {21, 5}}},
      {"typing inside grows it", 12, 0, 3, {{10, 8}, {23, 5}}},
      {"deleting between moves the later", 16, 2, 0, {{10, 5}, {18, 5}}},
      {"deleting inside shrinks it", 11, 2, 0, {{10, 3}, {18, 5}}},
      {"deleting over an end drops it", 13, 4, 0, {{16, 5}}},
      {"replacing a whole range drops it", 10, 5, 5, {{20, 5}}},
      {"after both changes nothing", 30, 1, 4, {{10, 5}, {20, 5}}},
  };
  for (const Case& c : cases) {
    // Fresh copies for every row, since adjustRangesForEdit changes the vector in place.
    std::vector<TextRange> ranges = {{10, 5}, {20, 5}};
    // An insert at a start shifts the range; an insert at its end leaves it alone. A removal that
    // crosses a boundary drops the range. Example: removing 4 at 13 covers 13..16 across the end
    // at 15, so [10,15) goes and [20,25) moves back to 16.
    adjustRangesForEdit(ranges, c.position, c.removed, c.added);
    EXPECT_EQ(ranges, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quintrel

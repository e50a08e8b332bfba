#pragma once
// Finding a text in what a viewer shows, and stepping from the selection to the next or previous
// of a sorted list of occurrences, wrapping at the ends.

#include <QString>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "widgets/word_highlights.h"

namespace quintrel {

// How many occurrences are known, and whether that is all of them.
struct OccurrenceCount {
  std::size_t found = 0;
  bool complete = true;
};

// Every occurrence of needle in text, left to right, each starting after the end of the one
// before; none spans a line break ('\n'). Without caseSensitive both sides are compared
// upper-cased, as key values are. An empty needle, or one holding a line break, matches nothing.
std::vector<TextRange> findText(QString text, QString needle, bool caseSensitive);

// For occurrences sorted by their start, the one to go to from the selection [from, to) (a caret
// when both are equal): forward, the first starting at or after `to`, else the first; backward,
// the last starting before `from`, else the last. Nothing when there is none.
template <typename Item, typename Position, typename StartOf>
std::optional<std::size_t> stepIndex(const std::vector<Item>& sorted, const Position& from, const Position& to,
                                     bool forward, StartOf startOf) {
  if (sorted.empty()) return std::nullopt;
  if (forward) {
    const auto next =
        std::partition_point(sorted.begin(), sorted.end(), [&](const Item& item) { return startOf(item) < to; });
    return next == sorted.end() ? 0 : static_cast<std::size_t>(next - sorted.begin());
  }
  const auto after =
      std::partition_point(sorted.begin(), sorted.end(), [&](const Item& item) { return startOf(item) < from; });
  return after == sorted.begin() ? sorted.size() - 1 : static_cast<std::size_t>(after - sorted.begin()) - 1;
}

// The sorted ranges of a text after an edit replaced `removed` characters at position by `added`
// others: ranges after the edit move with it, a range holding the edit inside grows or shrinks, a
// range the edit reaches over an end of is dropped.
void adjustRangesForEdit(std::vector<TextRange>& ranges, qsizetype position, qsizetype removed, qsizetype added);

}  // namespace quintrel

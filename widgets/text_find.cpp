/*
 * Finds non-overlapping matches of a needle, and keeps sorted ranges in step with edits to their
 * text.
 */
#include "widgets/text_find.h"

#include <QStringMatcher>

namespace quintrel {

std::vector<TextRange> findText(QString text, QString needle, bool caseSensitive) {
  std::vector<TextRange> found;
  if (needle.isEmpty() || needle.contains(u'\n')) return found;
  if (!caseSensitive) {
    toUpperInPlace(text);
    toUpperInPlace(needle);
  }
  const QStringMatcher matcher(needle, Qt::CaseSensitive);
  const qsizetype length = needle.size();
  qsizetype from = 0;
  qsizetype start;
  while ((start = matcher.indexIn(QStringView(text), from)) >= 0) {
    found.push_back({start, length});
    // Resuming at the match's end keeps matches apart: needle "aa" in "aaaa" gives starts 0 and 2,
    // never 1.
    from = start + length;
  }
  return found;
}

void adjustRangesForEdit(std::vector<TextRange>& ranges, qsizetype position, qsizetype removed, qsizetype added) {
  const qsizetype editEnd = position + removed;
  const qsizetype shift = added - removed;
  std::erase_if(ranges, [&](TextRange& range) {
    const qsizetype end = range.start + range.length;
    if (end <= position) return false;
    if (range.start >= editEnd) {
      range.start += shift;
      return false;
    }
    // A range strictly around the edit keeps its start: range {2, 6} with an edit at 4 removing 1
    // and adding 3 becomes {2, 8}.
    if (range.start < position && editEnd < end) {
      range.length += shift;
      return false;
    }
    return true;
  });
}

}  // namespace quintrel

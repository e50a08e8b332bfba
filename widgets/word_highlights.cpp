#include "widgets/word_highlights.h"

#include <QStringMatcher>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

namespace quintrel {

namespace {

// Simple (length-keeping) upper-case mapping of UTF-16 units, built a page of 256 at a time as
// texts use them: a text seldom uses more than a few pages, and building all of them costs more
// than showing a file.
class UpperCaseTable {
 public:
  ~UpperCaseTable() {
    for (auto& page : pages_) delete page.load();
  }

  char16_t operator()(char16_t unit) {
    const Page* page = pages_[unit >> 8].load(std::memory_order_acquire);
    if (!page) page = build(unit >> 8);
    return (*page)[unit & 0xFF];
  }

 private:
  using Page = std::array<char16_t, 256>;

  const Page* build(unsigned pageNumber) {
    auto built = std::make_unique<Page>();
    for (unsigned low = 0; low < 256; ++low) {
      const char32_t unit = (pageNumber << 8) | low;
      const char32_t upper = QChar::toUpper(unit);
      (*built)[low] = static_cast<char16_t>(upper < 0x10000 ? upper : unit);
    }
    // Another thread may have built the same page meanwhile: the first one stays.
    const Page* expected = nullptr;
    if (pages_[pageNumber].compare_exchange_strong(expected, built.get(), std::memory_order_acq_rel))
      return built.release();
    return expected;
  }

  std::array<std::atomic<const Page*>, 256> pages_{};
};

}  // namespace

void toUpperInPlace(QString& text) {
  static UpperCaseTable upperCase;
  for (QChar& ch : text) ch = QChar(upperCase(ch.unicode()));
}

bool isPieceBreak(QChar c) { return c == u'\n' || c == u'\t'; }

bool isWordDelimiter(QChar c) {
  switch (c.unicode()) {
    case u' ': case u'.': case u';': case u',': case u':': case u'(': case u')': case u'{':
    case u'}': case u'"': case u'/': case u'\\': case u'<': case u'>': case u'!': case u'?':
    case u'[': case u']': case u'-': case u'+': case u'*': case u'=':
    case u'\u2018': case u'\u2019': case u'\u201C': case u'\u201D': case u'\u201E': case u'\u00A0':
      return true;
    default:
      return false;
  }
}

std::vector<TextRange> findWordHighlights(QString text, const QStringList& keys, bool caseSensitive) {
  if (!caseSensitive) toUpperInPlace(text);
  const qsizetype size = text.size();
  std::vector<TextRange> found;
  // Both ends of every occurrence highlighted for an earlier key value, sorted.
  std::vector<qsizetype> edges;

  for (QString key : keys) {
    if (key.isEmpty()) continue;
    const std::size_t firstOfKey = found.size();
    if (key == u"\t") {
      for (qsizetype i = 0; i < size; ++i)
        if (text[i] == u'\t') found.push_back({i, 1});
    } else if (!key.contains(u'\t') && !key.contains(u'\n') && !key.contains(u'\r')) {
      if (!caseSensitive) toUpperInPlace(key);
      const QStringMatcher matcher(key, Qt::CaseSensitive);
      const qsizetype length = key.size();
      const auto isEdge = [&](qsizetype at) { return std::binary_search(edges.begin(), edges.end(), at); };
      qsizetype from = 0;
      qsizetype lastEnd = -1;  // end of this key value's latest highlight: a piece starts there
      qsizetype start;
      while ((start = matcher.indexIn(QStringView(text), from)) >= 0) {
        const qsizetype end = start + length;
        const auto crossed = std::upper_bound(edges.begin(), edges.end(), start);
        if (crossed != edges.end() && *crossed < end) {
          // Nothing more fits in this piece; go on in the next one.
          from = *crossed;
          continue;
        }
        const bool boundedBefore = start == 0 || start == lastEnd || isPieceBreak(text[start - 1]) ||
                                   isWordDelimiter(text[start - 1]) || isEdge(start);
        const bool boundedAfter =
            end == size || isPieceBreak(text[end]) || isWordDelimiter(text[end]) || isEdge(end);
        if (boundedBefore && boundedAfter) {
          found.push_back({start, length});
          lastEnd = end;
        }
        // A rejected candidate is skipped whole as well.
        from = end;
      }
    }
    for (std::size_t i = firstOfKey; i < found.size(); ++i) {
      edges.push_back(found[i].start);
      edges.push_back(found[i].start + found[i].length);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  }
  return found;
}

std::vector<TextRange> findLastingHighlights(QString lineStart, const QStringList& keys, bool caseSensitive) {
  qsizetype reach = 0;
  for (const QString& key : keys) reach += key.size();
  const qsizetype lastingEnd = lineStart.size() - reach;
  if (lastingEnd <= 0) return {};
  std::vector<TextRange> ranges = findWordHighlights(std::move(lineStart), keys, caseSensitive);
  std::erase_if(ranges, [lastingEnd](const TextRange& range) { return range.start + range.length > lastingEnd; });
  return ranges;
}

std::vector<TextRange> mergeRanges(std::vector<TextRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
  std::vector<TextRange> merged;
  for (const TextRange& range : ranges) {
    if (!merged.empty() && range.start <= merged.back().start + merged.back().length) {
      TextRange& last = merged.back();
      last.length = std::max(last.length, range.start + range.length - last.start);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

}  // namespace quintrel

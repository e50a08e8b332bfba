#pragma once
// Which occurrences of the key values the viewer highlights in a shown text.
//
// The text is cut into pieces: its lines, then further at every tab (a tab is a piece of its own)
// and at both ends of every occurrence already highlighted. A key value matches only inside one
// piece, and only as a whole word: the character before and after it is a word delimiter or lies
// beyond the piece. Key values are taken in order, each searched from the start of the text; a
// later one may match inside an earlier highlight but never across its edge.

#include <QString>
#include <QStringList>
#include <vector>

namespace quintrel {

struct TextRange {
  qsizetype start = 0;
  qsizetype length = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Letters upper-cased one UTF-16 unit at a time by the simple (length-keeping) mapping: how text
// is compared when letter case does not count.
void toUpperInPlace(QString& text);

// A line break or a tab: a key value never matches across one (a lone tab matches only itself).
bool isPieceBreak(QChar c);

// The characters that end a word: space . ; , : ( ) { } " / \ < > ! ? [ ] ‘ ’ “ ” - + * = „ and the
// no-break space.
bool isWordDelimiter(QChar c);

// text: the shown text with its lines separated by '\n'. Returns every highlighted occurrence in
// the order the search makes them (an occurrence inside an earlier highlight is listed again).
// Without caseSensitive, letters compare after simple upper-casing. An empty key value, or one
// holding a line break or a tab besides a lone tab, never matches; a lone tab matches every tab.
std::vector<TextRange> findWordHighlights(QString text, const QStringList& keys, bool caseSensitive);

// The highlights of the start of a line whose rest is still to come: those that no rest can
// change. Only an occurrence reaching the end of the start can change, and with it the
// occurrences of later key values next to it, so every occurrence that ends at least the key
// values' total length before that end is kept.
std::vector<TextRange> findLastingHighlights(QString lineStart, const QStringList& keys, bool caseSensitive);

// The ranges merged into their union, sorted, for styling.
std::vector<TextRange> mergeRanges(std::vector<TextRange> ranges);

}  // namespace quintrel

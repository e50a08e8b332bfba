#pragma once
// What the window needs of the viewer that shows a found file. A viewer for files too large to hold
// in memory can implement it in place of RichViewer.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>

#include "core/text_encoding.h"
#include "widgets/text_find.h"

class QWidget;

namespace quintrel {

class TextView {
 public:
  virtual ~TextView() = default;

  virtual QWidget* viewWidget() = 0;

  // Nothing is redrawn while an update block is open; blocks nest, and closing the outermost
  // redraws the view.
  virtual void beginUpdate() = 0;
  virtual void endUpdate() = 0;

  // Empties the document and its undo history.
  virtual void clearText() = 0;
  // Replaces the document with the text of the file at path (system bytes), read as
  // Windows-1251: lines end at CR LF, LF CR, a lone CR, a lone LF or a form feed, and every NUL
  // shows as "?". A file that cannot be read, or that does not fit in memory, leaves the document
  // empty and returns false.
  virtual bool loadTextFile(const std::string& path) = 0;
  // With detection on, a file loaded next is read in the encoding its bytes tell
  // (detectTextEncoding) instead of Windows-1251.
  virtual void setEncodingDetection(bool on) = 0;
  // The encoding the shown file was read in.
  virtual TextEncoding shownEncoding() const = 0;
  // Replaces the document with a single line in the heading style.
  virtual void showHeading(const QString& text) = 0;
  // Shows every whole-word occurrence of the key values, in list order, in the highlight style.
  // When memory runs out for it, the document is left empty, as for a file that cannot be read.
  virtual void highlightWords(const QStringList& keys, bool caseSensitive) = 0;
  // Caret at the start of the document, view at its top-left corner.
  virtual void moveCaretToStart() = 0;

  // Selects the whole document (nothing happens when it is empty) and repaints at once.
  virtual void selectAllText() = 0;
  // Puts the selection on the clipboard as plain text; without a selection the clipboard is left
  // alone.
  virtual void copySelection() = 0;

  // The highlighted stretches of key values counted so far in the shown file (touching or
  // overlapping occurrences make one stretch), and whether that is all of them.
  virtual OccurrenceCount keyOccurrenceCount() const = 0;
  // Selects the stretch that follows the selection (forward) or precedes it, wrapping at the
  // ends, and scrolls it into view. A view still counting may do so a little later, once it knows
  // which stretch that is.
  virtual void goToKeyOccurrence(bool forward) = 0;
  // The index of the stretch last gone to, while the count it belongs to stands.
  virtual std::optional<std::size_t> currentKeyOccurrence() const = 0;
  // Marks every match of text in the find style, with the key values' letter-case rules; an empty
  // text marks nothing.
  virtual void setFindText(const QString& text, bool caseSensitive) = 0;
  virtual OccurrenceCount findMatchCount() const = 0;
  // Selects the next or previous match of the find text, wrapping at the ends, and scrolls it into
  // view, as goToKeyOccurrence does. fromSelectionStart: a match that starts where the selection
  // starts is the next one (the find text has just changed).
  virtual void goToFindMatch(bool forward, bool fromSelectionStart) = 0;
  virtual std::optional<std::size_t> currentFindMatch() const = 0;
};

}  // namespace quintrel

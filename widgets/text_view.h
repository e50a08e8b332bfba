#pragma once
// What the window needs of the viewer that shows a found file. A viewer for files too large to hold
// in memory can implement it in place of RichViewer.

#include <QString>
#include <QStringList>
#include <string>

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
};

}  // namespace quintrel

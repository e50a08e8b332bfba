#pragma once
// The editable text viewer that shows a found file with its key values highlighted. Edits are
// never saved: the next display replaces them.

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTimer>
#include <cstddef>
#include <optional>
#include <vector>

#include "widgets/text_view.h"
#include "widgets/word_highlights.h"

namespace quintrel {

class RichViewer : public QPlainTextEdit, public TextView {
  Q_OBJECT
 public:
  // The user can take back at most this many of his own edits.
  static constexpr int kMaxUndoSteps = 10;
  // A long file is shown at once from its start; the rest follows in parts of about this many
  // characters, appended from the event loop.
  static constexpr qsizetype kPartChars = 1 << 20;

  explicit RichViewer(QWidget* parent = nullptr);

  QWidget* viewWidget() override { return this; }
  void beginUpdate() override;
  void endUpdate() override;
  void clearText() override;
  bool loadTextFile(const std::string& path) override;
  void setEncodingDetection(bool on) override { detectEncoding_ = on; }
  TextEncoding shownEncoding() const override { return shownEncoding_; }
  void showHeading(const QString& text) override;
  void highlightWords(const QStringList& keys, bool caseSensitive) override;
  void moveCaretToStart() override;
  void selectAllText() override;
  void copySelection() override;
  // Both ask for the rest of a file still arriving first.
  OccurrenceCount keyOccurrenceCount() const override { return {keyStretches_.size(), !isLoading()}; }
  void goToKeyOccurrence(bool forward) override;
  std::optional<std::size_t> currentKeyOccurrence() const override { return keyCurrent_; }
  void setFindText(const QString& text, bool caseSensitive) override;
  OccurrenceCount findMatchCount() const override;
  void goToFindMatch(bool forward, bool fromSelectionStart) override;
  std::optional<std::size_t> currentFindMatch() const override { return findCurrent_; }

  // Whether the end of a long file is still to be appended.
  bool isLoading() const;
  // Appends the rest of the file now; the caret and the selection stay where they were.
  void finishLoading();

  static const QTextCharFormat& highlightFormat();
  static const QTextCharFormat& headingFormat();

 signals:
  // More key-value stretches have been highlighted, or the find text's matches have changed.
  void occurrencesChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QString selectedPlainText() const;
  // Runs an edit of the tool's own that the user cannot take back.
  template <typename Edit>
  void editWithoutUndo(Edit edit);

  struct PendingHighlight {
    QStringList keys;
    bool caseSensitive = false;
  };

  void stopLoading();
  // Replaces the document with text in the plain style, whatever style stood at the caret.
  void setPlainDocument(const QString& text);
  qsizetype partEnd(qsizetype from) const;
  void appendNextPart();
  // Highlights the shown text from highlightedChars_ on as far as what is still to come cannot
  // change its highlights; newFrom: where the text that came last starts.
  void highlightArrivedText(QTextCursor& cursor, qsizetype newFrom);
  // Styles the ranges; counted: they are highlighted for good and join keyStretches_.
  void applyHighlights(QTextCursor& cursor, std::vector<TextRange> ranges, qsizetype offset, bool counted);
  // Follows an edit of the user's: the stretches move with the text, the matches are found again.
  void onContentsChange(int position, int removed, int added);
  // The find text's matches in the document as it is now.
  const std::vector<TextRange>& currentFindMatches() const;
  // Selects a stretch of the document and scrolls it into view.
  void selectRange(const TextRange& range);

  // The text of the file being shown, kept while parts of it remain to be appended and until
  // control returns to the event loop, so that highlighting need not copy it out of the document.
  // While parts remain, the document holds exactly its first shownChars_ characters: any edit of
  // the user's appends the rest first.
  QString fileText_;
  bool detectEncoding_ = false;
  TextEncoding shownEncoding_ = TextEncoding::Cp1251;
  qsizetype shownChars_ = 0;  // how much of fileText_ the document holds
  int shownRevision_ = -1;    // the document's revision when it held just that
  std::optional<PendingHighlight> pendingHighlight_;  // for the parts still to come
  qsizetype highlightedChars_ = 0;  // how much of the shown text is highlighted for good
  QTimer appendTimer_;
  int updateDepth_ = 0;
  bool ownEdit_ = false;  // an edit of the tool's own is under way
  // The highlighted stretches, sorted, in document positions.
  std::vector<TextRange> keyStretches_;
  QString findText_;
  bool findCaseSensitive_ = false;
  mutable std::vector<TextRange> findMatches_;  // sorted; found again when findMatchesStale_
  mutable bool findMatchesStale_ = false;
  std::optional<std::size_t> keyCurrent_;           // the stretch last gone to
  mutable std::optional<std::size_t> findCurrent_;  // the match last gone to, until found again
  int undoSteps_ = 0;
  int redoSteps_ = 0;
};

}  // namespace quintrel

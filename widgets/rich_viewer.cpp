#include "widgets/rich_viewer.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "widgets/viewer_style.h"
#include "widgets/viewer_text.h"
#include "widgets/word_highlights.h"

namespace quintrel {

namespace {

bool isLinkDrop(const QMimeData* source) {
  const QList<QUrl> urls = source->urls();
  return !urls.isEmpty() && std::none_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

void refuseDrop(QDropEvent* event) {
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

// Whether the editor would change the text for this key.
bool editsText(const QKeyEvent* event) {
  static constexpr QKeySequence::StandardKey kEditKeys[] = {
      QKeySequence::Cut,
      QKeySequence::Paste,
      QKeySequence::Delete,
      QKeySequence::DeleteStartOfWord,
      QKeySequence::DeleteEndOfWord,
      QKeySequence::DeleteEndOfLine,
      QKeySequence::DeleteCompleteLine,
      QKeySequence::InsertParagraphSeparator,
      QKeySequence::InsertLineSeparator,
  };
  if (event->key() == Qt::Key_Backspace) return true;
  if (std::any_of(std::begin(kEditKeys), std::end(kEditKeys), [event](auto key) { return event->matches(key); }))
    return true;
  const QString text = event->text();
  return !text.isEmpty() && (text.front().isPrint() || text.front() == u'\t');
}

}  // namespace

const QTextCharFormat& RichViewer::highlightFormat() {
  static const QTextCharFormat format = [] {
    QTextCharFormat built;
    built.setFontWeight(QFont::Bold);
    built.setForeground(Qt::red);
    built.setBackground(Qt::yellow);
    return built;
  }();
  return format;
}

const QTextCharFormat& RichViewer::headingFormat() {
  static const QTextCharFormat format = [] {
    QTextCharFormat built;
    built.setFont(viewerFont(24, true));
    built.setForeground(Qt::red);
    return built;
  }();
  return format;
}

RichViewer::RichViewer(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(NoWrap);
  setFont(viewerFont(10, false));
  QPalette colours = palette();
  colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
  setPalette(colours);

  appendTimer_.setInterval(0);
  connect(&appendTimer_, &QTimer::timeout, this, &RichViewer::appendNextPart);
  connect(document(), &QTextDocument::contentsChange, this, &RichViewer::onContentsChange);
  connect(document(), &QTextDocument::undoCommandAdded, this, [this] {
    undoSteps_ = std::min(undoSteps_ + 1, kMaxUndoSteps);
    redoSteps_ = 0;
  });
}

void RichViewer::beginUpdate() {
  if (updateDepth_++ == 0) viewport()->setUpdatesEnabled(false);
}

void RichViewer::endUpdate() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) {
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
  }
}

template <typename Edit>
void RichViewer::editWithoutUndo(Edit edit) {
  // Switching undo off and on again also empties the history.
  document()->setUndoRedoEnabled(false);
  const bool outerEdit = std::exchange(ownEdit_, true);
  edit();
  ownEdit_ = outerEdit;
  document()->setUndoRedoEnabled(true);
  undoSteps_ = 0;
  redoSteps_ = 0;
}

void RichViewer::stopLoading() {
  appendTimer_.stop();
  fileText_ = QString();
  shownChars_ = 0;
  highlightedChars_ = 0;
  pendingHighlight_.reset();
}

void RichViewer::clearText() {
  stopLoading();
  keyStretches_.clear();
  keyCurrent_.reset();
  findText_.clear();
  findMatchesStale_ = true;
  editWithoutUndo([this] { document()->clear(); });
}

void RichViewer::setPlainDocument(const QString& text) {
  editWithoutUndo([&] {
    document()->clear();
    // The text goes in after a stand-in character that the caret stands before, and the stand-in
    // then goes: the caret stays at the start without a selection. Moved along to the end, it would
    // have a screenful of lines laid out for nothing when it is set back at the start.
    QTextCursor cursor(document());
    cursor.insertText(QStringLiteral(" "));
    setTextCursor(QTextCursor(document()));
    cursor.insertText(text, QTextCharFormat());
    cursor.setPosition(0);
    cursor.deleteChar();
  });
}

bool RichViewer::loadTextFile(const std::string& path) {
  stopLoading();
  keyStretches_.clear();
  keyCurrent_.reset();
  findText_.clear();
  findMatchesStale_ = true;
  try {
    std::optional<ViewerText> text = readViewerText(path, detectEncoding_);
    if (!text) {
      clearText();
      return false;
    }
    fileText_ = std::move(text->text);
    shownEncoding_ = text->encoding;
    shownChars_ = partEnd(0);
    setPlainDocument(shownChars_ == fileText_.size() ? fileText_ : fileText_.left(shownChars_));
  } catch (const std::bad_alloc&) {
    clearText();
    return false;
  }
  shownRevision_ = document()->revision();
  // Appends the rest part by part, or, for a file shown whole, lets its text go.
  appendTimer_.start();
  return true;
}

bool RichViewer::isLoading() const { return shownChars_ < fileText_.size(); }

void RichViewer::finishLoading() {
  while (isLoading()) appendNextPart();
  stopLoading();
}

qsizetype RichViewer::partEnd(qsizetype from) const {
  // Each append lays out the line it continues again, whole: a part that continues a line is at
  // least as long as what is shown of it, so a long line costs a few times its layout, not its
  // layout once for every part.
  const qsizetype lineStart = from == 0 ? 0 : fileText_.lastIndexOf(u'\n', from - 1) + 1;
  const qsizetype budgetEnd = from + std::max(kPartChars, from - lineStart);
  if (budgetEnd >= fileText_.size()) return fileText_.size();
  // A part ends at a line end soon after its budget; a longer line is cut where the budget ends.
  const qsizetype lineEnd = QStringView(fileText_).mid(budgetEnd, kPartChars).indexOf(u'\n');
  return lineEnd < 0 ? budgetEnd : budgetEnd + lineEnd;
}

void RichViewer::appendNextPart() {
  if (!isLoading()) {
    stopLoading();
    return;
  }
  const qsizetype from = shownChars_;
  const qsizetype end = partEnd(from);
  // The part goes in after the caret, which stays where the user left it even at the end.
  const int anchor = textCursor().anchor();
  const int position = textCursor().position();
  try {
    const QString part = fileText_.mid(from, end - from);
    editWithoutUndo([&] {
      QTextCursor cursor(document());
      cursor.movePosition(QTextCursor::End);
      cursor.beginEditBlock();
      cursor.insertText(part, QTextCharFormat());
      shownChars_ = end;
      highlightArrivedText(cursor, from);
      cursor.endEditBlock();
    });
  } catch (const std::bad_alloc&) {
    clearText();
    return;
  }
  if (textCursor().anchor() != anchor || textCursor().position() != position) {
    QTextCursor kept(document());
    kept.setPosition(anchor);
    kept.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(kept);
  }
  emit occurrencesChanged();
}

void RichViewer::highlightArrivedText(QTextCursor& cursor, qsizetype newFrom) {
  if (!pendingHighlight_) return;
  const QStringList& keys = pendingHighlight_->keys;
  const bool caseSensitive = pendingHighlight_->caseSensitive;
  // Highlights never reach over a line end or a tab, so the text up to the last one that has
  // arrived is highlighted for good.
  qsizetype settled = highlightedChars_;
  if (shownChars_ == fileText_.size() || isPieceBreak(fileText_[shownChars_])) {
    settled = shownChars_;
  } else {
    for (qsizetype i = shownChars_; i > std::max(newFrom, highlightedChars_); --i) {
      if (isPieceBreak(fileText_[i - 1])) {
        settled = i;
        break;
      }
    }
  }
  if (settled > highlightedChars_) {
    applyHighlights(cursor,
                    findWordHighlights(fileText_.mid(highlightedChars_, settled - highlightedChars_), keys,
                                       caseSensitive),
                    highlightedChars_, true);
    highlightedChars_ = settled;
  }
  // The line still arriving shows what highlights it has for good already.
  if (settled < shownChars_)
    applyHighlights(cursor,
                    findLastingHighlights(fileText_.mid(highlightedChars_, shownChars_ - highlightedChars_), keys,
                                          caseSensitive),
                    highlightedChars_, false);
}

void RichViewer::applyHighlights(QTextCursor& cursor, std::vector<TextRange> ranges, qsizetype offset, bool counted) {
  const std::vector<TextRange> stretches = mergeRanges(std::move(ranges));
  for (const TextRange& range : stretches) {
    cursor.setPosition(static_cast<int>(offset + range.start));
    cursor.setPosition(static_cast<int>(offset + range.start + range.length), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(highlightFormat());
    if (counted) keyStretches_.push_back({offset + range.start, range.length});
  }
}

void RichViewer::showHeading(const QString& text) {
  stopLoading();
  keyStretches_.clear();
  keyCurrent_.reset();
  findText_.clear();
  findMatchesStale_ = true;
  editWithoutUndo([&] {
    document()->clear();
    QTextCursor(document()).insertText(text, headingFormat());
  });
}

void RichViewer::highlightWords(const QStringList& keys, bool caseSensitive) {
  keyStretches_.clear();
  keyCurrent_.reset();
  try {
    if (isLoading()) {
      pendingHighlight_ = PendingHighlight{keys, caseSensitive};
      highlightedChars_ = 0;
      editWithoutUndo([&] {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        highlightArrivedText(cursor, 0);
        cursor.endEditBlock();
      });
      emit occurrencesChanged();
      return;
    }
    QString text;
    if (shownRevision_ == document()->revision() && !fileText_.isEmpty()) {
      // The document still holds the file's text as loaded: no need to copy it out again.
      text = std::exchange(fileText_, QString());
    } else {
      text = document()->toRawText();
      text.replace(QChar::ParagraphSeparator, u'\n');
    }
    std::vector<TextRange> ranges = findWordHighlights(std::move(text), keys, caseSensitive);
    if (!ranges.empty()) {
      editWithoutUndo([&] {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        applyHighlights(cursor, std::move(ranges), 0, true);
        cursor.endEditBlock();
      });
    }
  } catch (const std::bad_alloc&) {
    clearText();
  }
  emit occurrencesChanged();
}

void RichViewer::onContentsChange(int position, int removed, int added) {
  if (ownEdit_) return;
  adjustRangesForEdit(keyStretches_, position, removed, added);
  keyCurrent_.reset();
  findMatchesStale_ = true;
  emit occurrencesChanged();
}

void RichViewer::goToKeyOccurrence(bool forward) {
  finishLoading();
  const QTextCursor selected = textCursor();
  keyCurrent_ = stepIndex(keyStretches_, qsizetype{selected.selectionStart()}, qsizetype{selected.selectionEnd()},
                          forward, [](const TextRange& range) { return range.start; });
  if (keyCurrent_) selectRange(keyStretches_[*keyCurrent_]);
}

void RichViewer::setFindText(const QString& text, bool caseSensitive) {
  findText_ = text;
  findCaseSensitive_ = caseSensitive;
  findMatchesStale_ = true;
  viewport()->update();
  emit occurrencesChanged();
}

const std::vector<TextRange>& RichViewer::currentFindMatches() const {
  if (!findMatchesStale_) return findMatches_;
  findMatches_.clear();
  findCurrent_.reset();
  findMatchesStale_ = false;
  if (findText_.isEmpty()) return findMatches_;
  try {
    // While a file arrives its whole text is at hand; the document holds the start of it.
    QString text = isLoading() ? fileText_ : document()->toRawText();
    if (!isLoading()) text.replace(QChar::ParagraphSeparator, u'\n');
    findMatches_ = findText(std::move(text), findText_, findCaseSensitive_);
  } catch (const std::bad_alloc&) {
    findMatches_.clear();
  }
  return findMatches_;
}

OccurrenceCount RichViewer::findMatchCount() const { return {currentFindMatches().size(), true}; }

void RichViewer::goToFindMatch(bool forward, bool fromSelectionStart) {
  const QTextCursor selected = textCursor();
  const qsizetype from = selected.selectionStart();
  const std::vector<TextRange>& matches = currentFindMatches();
  const std::optional<std::size_t> index =
      stepIndex(matches, from, fromSelectionStart ? from : qsizetype{selected.selectionEnd()}, forward,
                [](const TextRange& range) { return range.start; });
  if (!index) return;
  const TextRange match = matches[*index];
  if (isLoading() && match.start + match.length > shownChars_) finishLoading();
  selectRange(match);
  findCurrent_ = index;
}

void RichViewer::selectRange(const TextRange& range) {
  QTextCursor cursor(document());
  cursor.setPosition(static_cast<int>(range.start));
  cursor.setPosition(static_cast<int>(range.start + range.length), QTextCursor::KeepAnchor);
  // A stretch out of sight is brought to the middle of the view, one in sight stays where it is.
  const bool inSight = viewport()->rect().contains(cursorRect(cursor));
  setTextCursor(cursor);
  if (!inSight) centerCursor();
}

void RichViewer::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  if (findText_.isEmpty()) return;
  const std::vector<TextRange>& matches = currentFindMatches();
  if (matches.empty()) return;
  QTextBlock block = firstVisibleBlock();
  if (!block.isValid()) return;
  const qsizetype from = block.position();
  const QPointF offset = contentOffset();
  const int bottom = viewport()->height();
  QTextBlock last = block;
  while (block.isValid() && blockBoundingGeometry(block).translated(offset).top() <= bottom) {
    last = block;
    block = block.next();
  }
  const qsizetype to = last.position() + last.length();
  QPainter painter(viewport());
  auto match = std::partition_point(matches.begin(), matches.end(),
                                    [from](const TextRange& range) { return range.start + range.length <= from; });
  QTextCursor at(document());
  for (; match != matches.end() && match->start < to; ++match) {
    if (match->start + match->length > document()->characterCount()) break;
    at.setPosition(static_cast<int>(match->start));
    const QRect start = cursorRect(at);
    at.setPosition(static_cast<int>(match->start + match->length));
    const QRect end = cursorRect(at);
    drawFindMark(painter, QRectF(start.left(), start.top(), end.left() - start.left(), start.height()));
  }
}

void RichViewer::moveCaretToStart() {
  // A caret already at the start with nothing selected, as a file comes in, is left alone: setting
  // it again lays out the lines around the old and the new caret for nothing.
  const QTextCursor caret = textCursor();
  if (caret.position() != 0 || caret.hasSelection()) setTextCursor(QTextCursor(document()));
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void RichViewer::selectAllText() {
  finishLoading();
  if (document()->isEmpty()) return;
  selectAll();
  viewport()->repaint();
}

QString RichViewer::selectedPlainText() const {
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  text.replace(QChar::LineSeparator, u'\n');
  return text;
}

void RichViewer::copySelection() {
  if (!textCursor().hasSelection()) return;
  QGuiApplication::clipboard()->setText(selectedPlainText());
}

void RichViewer::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) {
    selectAllText();
    event->accept();
    return;
  }
  // Qt keeps every step; the user reaches only the latest ones.
  if (event->matches(QKeySequence::Undo)) {
    if (undoSteps_ > 0) {
      undo();
      --undoSteps_;
      ++redoSteps_;
    }
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Redo)) {
    if (redoSteps_ > 0) {
      redo();
      --redoSteps_;
      ++undoSteps_;
    }
    event->accept();
    return;
  }
  // A part appended after an edit of the user's would take its undo steps away: the rest of the
  // file comes in first.
  if (editsText(event)) finishLoading();
  QPlainTextEdit::keyPressEvent(event);
}

void RichViewer::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() || !event->preeditString().isEmpty()) finishLoading();
  QPlainTextEdit::inputMethodEvent(event);
}

// Pasting, by key or by the middle button, and dropping a link all insert here.
void RichViewer::insertFromMimeData(const QMimeData* source) {
  finishLoading();
  QPlainTextEdit::insertFromMimeData(source);
}

QMimeData* RichViewer::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setText(selectedPlainText());
  return data;
}

// Only links dragged from elsewhere may be dropped. Anything else is refused here rather than
// ignored, so that it does not reach the window's own drop handling either.
void RichViewer::dragEnterEvent(QDragEnterEvent* event) {
  if (isLinkDrop(event->mimeData()))
    QPlainTextEdit::dragEnterEvent(event);
  else
    refuseDrop(event);
}

void RichViewer::dragMoveEvent(QDragMoveEvent* event) {
  if (isLinkDrop(event->mimeData()))
    QPlainTextEdit::dragMoveEvent(event);
  else
    refuseDrop(event);
}

void RichViewer::dropEvent(QDropEvent* event) {
  if (isLinkDrop(event->mimeData()))
    QPlainTextEdit::dropEvent(event);
  else
    refuseDrop(event);
}

}  // namespace quintrel

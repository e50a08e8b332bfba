#include "widgets/rich_viewer.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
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
  edit();
  document()->setUndoRedoEnabled(true);
  undoSteps_ = 0;
  redoSteps_ = 0;
}

void RichViewer::stopLoading() {
  appendTimer_.stop();
  fileText_ = QString();
  shownChars_ = 0;
  pendingHighlight_.reset();
}

void RichViewer::clearText() {
  stopLoading();
  editWithoutUndo([this] { document()->clear(); });
}

bool RichViewer::loadTextFile(const std::string& path) {
  stopLoading();
  std::optional<QString> text = readViewerText(path);
  if (!text) {
    editWithoutUndo([this] { document()->clear(); });
    return false;
  }
  fileText_ = std::move(*text);
  shownChars_ = partEnd(0);
  editWithoutUndo([this] { setPlainText(shownChars_ == fileText_.size() ? fileText_ : fileText_.left(shownChars_)); });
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
  const qsizetype budgetEnd = from + kPartChars;
  if (budgetEnd >= fileText_.size()) return fileText_.size();
  const qsizetype lineEnd = fileText_.indexOf(u'\n', budgetEnd);
  return lineEnd < 0 ? fileText_.size() : lineEnd;
}

void RichViewer::appendNextPart() {
  if (!isLoading()) {
    stopLoading();
    return;
  }
  // Every part but the first starts with the line break that ends the text before it.
  const qsizetype end = partEnd(shownChars_);
  const QString part = fileText_.mid(shownChars_, end - shownChars_);
  shownChars_ = end;
  editWithoutUndo([&] {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const qsizetype offset = cursor.position();
    cursor.beginEditBlock();
    cursor.insertText(part, QTextCharFormat());
    // Highlights never reach over a line end, so each part is highlighted on its own.
    if (pendingHighlight_)
      applyHighlights(cursor, findWordHighlights(part, pendingHighlight_->keys, pendingHighlight_->caseSensitive),
                      offset);
    cursor.endEditBlock();
  });
}

void RichViewer::applyHighlights(QTextCursor& cursor, std::vector<TextRange> ranges, qsizetype offset) {
  for (const TextRange& range : mergeRanges(std::move(ranges))) {
    cursor.setPosition(static_cast<int>(offset + range.start));
    cursor.setPosition(static_cast<int>(offset + range.start + range.length), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(highlightFormat());
  }
}

void RichViewer::showHeading(const QString& text) {
  stopLoading();
  editWithoutUndo([&] {
    document()->clear();
    QTextCursor(document()).insertText(text, headingFormat());
  });
}

void RichViewer::highlightWords(const QStringList& keys, bool caseSensitive) {
  QString text;
  if (shownRevision_ == document()->revision() && shownChars_ > 0) {
    // The document still holds the file's text as loaded: no need to copy it out again.
    text = isLoading() ? fileText_.left(shownChars_) : std::exchange(fileText_, QString());
  } else {
    text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
  }
  if (isLoading()) pendingHighlight_ = PendingHighlight{keys, caseSensitive};
  std::vector<TextRange> ranges = findWordHighlights(std::move(text), keys, caseSensitive);
  if (ranges.empty()) return;
  editWithoutUndo([&] {
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    applyHighlights(cursor, std::move(ranges), 0);
    cursor.endEditBlock();
  });
}

void RichViewer::moveCaretToStart() {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::Start);
  setTextCursor(cursor);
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
  QPlainTextEdit::keyPressEvent(event);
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

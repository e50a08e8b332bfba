/*
 * Shows a large text file read-only by reading only the lines in view from a LargeTextFile whose
 * line index grows on another thread. The file and the two OccurrenceScans report progress through
 * queued calls, which arrive in the GUI thread as onIndexChanged and onScanProgress. Lines are
 * read through shownLines, decoded, highlighted and laid out into chunks, then kept in cached_
 * until invalidateLines or a new first line forces a reread. Painting, hit-testing and selecting
 * an occurrence all go through linesInView. The selection is an anchor and cursor pair of
 * TextPoints, turned into byte offsets only when text is copied.
 */
#include "widgets/large_file_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <numeric>
#include <thread>

#include "widgets/dialogs.h"
#include "widgets/rich_viewer.h"
#include "widgets/viewer_style.h"
#include "widgets/viewer_text.h"

namespace quintrel {

namespace {

// Space around the text, as the editable viewer leaves.
constexpr int kMargin = 4;
// Tab stops, as in the editable viewer.
constexpr qreal kTabStop = 80;
// Long stretches are measured and drawn in pieces of at most this many characters, so that only
// what is in view of a long line is drawn.
constexpr qsizetype kChunkChars = 512;
// A scroll bar holds an int: a text with more lines scrolls by several lines a step.
constexpr std::uint64_t kMaxScrollSteps = std::uint64_t{1} << 30;

// Lets the accessibility factory answer only for this view; qobject_cast also accepts subclasses.
bool isLargeFileView(QObject* object) { return qobject_cast<LargeFileView*>(object) != nullptr; }

// What a screen reader is told of the view: its name and the lines in view as read-only text.
class LargeFileViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  // The role is EditableText, and state() marks it read-only, so a screen reader treats it as a
  // text field that cannot be typed into.
  explicit LargeFileViewAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

  // Hands out the text interface this class also implements; any other interface comes from the
  // widget base.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  // Read-only and multi-line are forced on top of whatever the widget base reports.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.focusable = true;
    return state;
  }
  // The Value text is the lines in view, the same string that the text interface's offsets index
  // into.
  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value) return shown();
    return QAccessibleWidget::text(type);
  }

  // No selection, caret, geometry or attributes are exposed: the queries answer zero, empty or -1,
  // and the setters do nothing.
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // Offsets index the visible text as rebuilt on this call; mid stops at the text's end, so (5,
  // 100) on a 20-character text gives characters 5 to 19.
  QString text(int startOffset, int endOffset) const override {
    return shown().mid(startOffset, endOffset - startOffset);
  }
  // Rebuilt on each call, so the count follows scrolling with nothing cached.
  int characterCount() const override { return static_cast<int>(shown().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    return {};
  }

 private:
  // Goes through the view's visibleText, which reads the lines in view from the file again on each
  // call.
  QString shown() const { return static_cast<const LargeFileView*>(widget())->visibleText(); }
};

// Installed once by the constructor and asked about accessible objects; it returns null for
// anything but this view, leaving those objects to Qt.
QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
  if (!isLargeFileView(object)) return nullptr;
  return new LargeFileViewAccessible(static_cast<QWidget*>(object));
}

// Skipped when no accessibility client is active, so scrolling does no accessibility work when
// nobody listens.
void tellScreenReaders(QWidget* view) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(view, QAccessible::VisibleDataChanged);
  QAccessible::updateAccessibility(&event);
}

// Accepting the event with IgnoreAction ends it here: it is not passed on to parent widgets, and
// the drag shows that nothing can be dropped.
void refuseDrop(QDropEvent* event) {
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

}  // namespace

// The file and both scans call back from their own threads; each callback is queued to this
// object, so onIndexChanged and onScanProgress always run in the GUI thread.
LargeFileView::LargeFileView(Dialogs& dialogs, QWidget* parent)
    : QAbstractScrollArea(parent),
      dialogs_(dialogs),
      file_([this] { QMetaObject::invokeMethod(this, &LargeFileView::onIndexChanged, Qt::QueuedConnection); }),
      keyScan_([this] { QMetaObject::invokeMethod(this, &LargeFileView::onScanProgress, Qt::QueuedConnection); }),
      findScan_([this] { QMetaObject::invokeMethod(this, &LargeFileView::onScanProgress, Qt::QueuedConnection); }),
      textFont_(viewerFont(10, false)),
      highlightFont_(viewerFont(10, true)),
      headingFont_(RichViewer::headingFormat().font()) {
  // A function-local static runs the installation on the first construction only, however many
  // views are made.
  static const bool accessibilityInstalled = [] {
    QAccessible::installFactory(accessibleFor);
    return true;
  }();
  Q_UNUSED(accessibilityInstalled);
  setFont(textFont_);
  // Text is drawn in the window's text colour rather than the palette's usual Text colour.
  QPalette colours = palette();
  colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
  setPalette(colours);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  // Every row is this many whole pixels high; painting, hit-testing and the visible line count all
  // divide by it.
  lineHeight_ = qCeil(QFontMetricsF(textFont_).lineSpacing());
  // No lines are known yet, so the ranges start empty and grow as the index reports lines.
  updateScrollBars();
}

LargeFileView::~LargeFileView() {
  keyScan_.stop();
  findScan_.stop();
  file_.close();
}

// Calls nest: only the outermost begin turns viewport updates off, and the matching end turns them
// on and repaints once.
void LargeFileView::beginUpdate() {
  if (updateDepth_++ == 0) viewport()->setUpdatesEnabled(false);
}

void LargeFileView::endUpdate() {
  // An end without a begin is ignored rather than driving the depth below zero.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) {
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
  }
}

// Both scans are stopped before the file they read is closed, and a pending step is dropped so
// that a late scan callback selects nothing. onIndexChanged then reads the closed file's progress,
// which resets the known counts and the scroll ranges.
void LargeFileView::clearText() {
  pendingStep_.reset();
  keyScanWaits_ = false;
  keyScan_.stop();
  findScan_.stop();
  keyCurrent_.reset();
  findCurrent_.reset();
  file_.close();
  heading_.clear();
  keys_.clear();
  findText_.clear();
  anchor_ = cursor_ = {};
  onIndexChanged();
  invalidateLines();
  tellScreenReaders(this);
}

// The encoding is Windows-1251 unless detection is on and finds UTF-8 in the first megabyte; the
// second argument tells the detector whether that probe is the whole file, as it is for a 300-byte
// file.
bool LargeFileView::loadTextFile(const std::string& path) {
  clearText();
  const bool opened = file_.open(path);
  encoding_ = TextEncoding::Cp1251;
  if (opened && detectEncoding_) {
    constexpr std::uint64_t kProbeBytes = std::uint64_t{1} << 20;
    std::string start;
    file_.readBytes(0, kProbeBytes, [&](std::string_view bytes) { start.append(bytes); });
    const TextEncoding detected = detectTextEncoding(start, start.size() < kProbeBytes);
    if (detected == TextEncoding::Utf8) encoding_ = detected;
  }
  // Takes whatever the indexer has found so far and sets the scroll ranges; later growth arrives
  // through the queued callback.
  onIndexChanged();
  emit occurrencesChanged();
  return opened;
}

void LargeFileView::showHeading(const QString& text) {
  clearText();
  heading_ = text;
}

// New keys drop the old count, the current key occurrence and a pending step on the key scan; a
// pending find step is kept.
void LargeFileView::highlightWords(const QStringList& keys, bool caseSensitive) {
  keys_ = keys;
  caseSensitive_ = caseSensitive;
  invalidateLines();
  if (pendingStep_ && pendingStep_->scan == &keyScan_) pendingStep_.reset();
  keyScan_.stop();
  keyCurrent_.reset();
  // The count waits for the line index: both read the whole file, and the index is what lets the
  // user reach any line, so it gets the machine first. A step asked for meanwhile starts the count.
  keyScanWaits_ = file_.isOpen() && !keys.isEmpty();
  // With the index already complete the count starts at once; otherwise onIndexChanged starts it
  // on completion, or a step asked for first does.
  if (file_.progress().complete) startWaitingKeyScan();
  emit occurrencesChanged();
}

// Runs at most once per request, since the flag is cleared before the start. The lambda captures
// the keys by value because the scan calls it on its own thread while keys_ may change.
void LargeFileView::startWaitingKeyScan() {
  if (!keyScanWaits_) return;
  keyScanWaits_ = false;
  keyScan_.start(
      file_,
      [keys = keys_, caseSensitive = caseSensitive_](const QString& lines) {
        return mergeRanges(findWordHighlights(lines, keys, caseSensitive));
      },
      kMaxShownLineChars, encoding_);
}

// While the count waits, it is reported as zero and incomplete rather than as the stopped scan's
// count.
OccurrenceCount LargeFileView::keyOccurrenceCount() const {
  if (keyScanWaits_) return {0, false};
  return keyScan_.count();
}

// With no open file or an empty text, no scan runs after the old one is stopped.
void LargeFileView::setFindText(const QString& text, bool caseSensitive) {
  findText_ = text;
  findCaseSensitive_ = caseSensitive;
  invalidateLines();
  if (pendingStep_ && pendingStep_->scan == &findScan_) pendingStep_.reset();
  findScan_.stop();
  findCurrent_.reset();
  if (file_.isOpen() && !text.isEmpty()) {
    findScan_.start(
        file_, [text, caseSensitive](const QString& lines) { return findText(lines, text, caseSensitive); },
        kMaxShownLineChars, encoding_);
  }
  emit occurrencesChanged();
}

// Asking for a key step starts a count still waiting for the index, then steps from the current
// selection.
void LargeFileView::goToKeyOccurrence(bool forward) {
  startWaitingKeyScan();
  const auto [from, to] = selection();
  stepIn(keyScan_, from, to, forward);
}

// With fromSelectionStart, the selection's start is passed as both ends; otherwise the whole
// selection is passed.
void LargeFileView::goToFindMatch(bool forward, bool fromSelectionStart) {
  const auto [from, to] = selection();
  stepIn(findScan_, from, fromSelectionStart ? from : to, forward);
}

// Waits up to kStepWait for the scan to decide. If it cannot, the request is stored and retried by
// onScanProgress, with no wait, on each later progress. A new step always replaces an older
// pending one.
void LargeFileView::stepIn(OccurrenceScan& scan, TextPoint from, TextPoint to, bool forward) {
  pendingStep_.reset();
  const OccurrenceScan::Step step = scan.step(from, to, forward, kStepWait);
  if (!step.decided) {
    pendingStep_ = PendingStep{&scan, from, to, forward};
    return;
  }
  if (!step.found) return;
  (&scan == &keyScan_ ? keyCurrent_ : findCurrent_) = step.found->first;
  // The found pair is the occurrence's number, kept for currentKeyOccurrence or currentFindMatch,
  // and its place in the text.
  selectOccurrence(step.found->second);
}

// The stored step is retried with a zero wait, so the GUI thread never blocks here; the occurrence
// signal is emitted on every progress either way.
void LargeFileView::onScanProgress() {
  if (pendingStep_) {
    const PendingStep pending = *pendingStep_;
    const OccurrenceScan::Step step = pending.scan->step(pending.from, pending.to, pending.forward, {});
    if (step.decided) {
      pendingStep_.reset();
      if (step.found) {
        (pending.scan == &keyScan_ ? keyCurrent_ : findCurrent_) = step.found->first;
        selectOccurrence(step.found->second);
      }
    }
  }
  emit occurrencesChanged();
}

// Each pass calls onIndexChanged directly: the queued index notifications cannot run while this
// loop holds the GUI thread.
void LargeFileView::selectOccurrence(const LineRange& range) {
  // The scan may be ahead of the index: the line must be known before it can be scrolled to.
  onIndexChanged();
  // Polls every millisecond until the occurrence's line is indexed, or until indexing ends or the
  // file is closed.
  while (range.line >= knownLines_ && file_.isOpen() && !file_.progress().complete) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    onIndexChanged();
  }
  anchor_ = range.start();
  cursor_ = range.end();
  const std::uint64_t first = firstVisibleLine();
  const auto page = static_cast<std::uint64_t>(visibleLineCount());
  if (range.line < first || range.line >= first + page) scrollToLine(range.line > page / 3 ? range.line - page / 3 : 0);
  const std::vector<LaidOutLine>& lines = linesInView();
  // Horizontal scrolling is done only when the line is among the laid-out lines.
  if (range.line >= cachedFirst_ && range.line - cachedFirst_ < lines.size()) {
    const LaidOutLine& line = lines[static_cast<std::size_t>(range.line - cachedFirst_)];
    const qreal left = xOfColumn(line, static_cast<qsizetype>(range.column));
    const qreal right = xOfColumn(line, static_cast<qsizetype>(range.column + range.length));
    const int width = viewport()->width() - 2 * kMargin;
    QScrollBar& bar = *horizontalScrollBar();
    if (left < bar.value() || right > bar.value() + width) {
      // Widened first when the line is wider than the scroll range knew.
      updateScrollBars();
      // A match wider than the view shows its start; otherwise its right end goes to the view's
      // middle, so a right edge of 1000 in an 800-pixel view gives scroll value 600.
      bar.setValue(static_cast<int>(right - left > width ? left : std::max<qreal>(0, right - width / 2.0)));
    }
  }
  viewport()->update();
  tellScreenReaders(this);
}

// Puts the caret at the first line's start and scrolls both bars to their origin.
void LargeFileView::moveCaretToStart() {
  anchor_ = cursor_ = {};
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

// A cursor on a line past any real line stands for the text's end, so the selection reaches the
// end however far the index has got. repaint draws at once rather than queuing an update.
void LargeFileView::selectAllText() {
  if (knownLines_ == 0) return;
  anchor_ = {};
  cursor_ = {UINT64_MAX, 0};
  viewport()->repaint();
}

// Works on byte offsets: both ends are mapped through the file, and the bytes between are read in
// pieces and fed to one decoder. The reservation assumes about one character per byte.
QString LargeFileView::selectedText() const {
  const auto [from, to] = std::minmax(anchor_, cursor_);
  const std::uint64_t start = file_.offsetOf(from);
  const std::uint64_t end = file_.offsetOf(to);
  QString text;
  if (end <= start) return text;
  text.reserve(static_cast<qsizetype>(end - start));
  ViewerTextDecoder decoder(encoding_);
  file_.readBytes(start, end, [&](std::string_view bytes) { decoder.decode(bytes, text); });
  return text;
}

// Above kCopyQuestionBytes the user is asked first, with the size rounded up to whole megabytes,
// so 64 MB and one byte is shown as 65.
void LargeFileView::copySelection() {
  if (!hasSelection()) return;
  const auto [from, to] = std::minmax(anchor_, cursor_);
  const std::uint64_t start = file_.offsetOf(from);
  const std::uint64_t end = file_.offsetOf(to);
  const std::uint64_t bytes = end > start ? end - start : 0;
  if (bytes > kCopyQuestionBytes) {
    const std::uint64_t megabytes = (bytes + (std::uint64_t{1} << 20) - 1) >> 20;
    const QString question = QStringLiteral("Выделено %1 МБ текста. Скопировать его в буфер обмена?").arg(megabytes);
    if (!dialogs_.question(this, question, QStringLiteral("Запрос"), Dialogs::Icon::Information)) return;
  }
  QGuiApplication::clipboard()->setText(selectedText());
}

// Highlights are found on the whole decoded line before it is cut, then clipped to the shown
// length. A range starting at or past the limit stops the loop, so the ranges are taken in order
// of start.
std::vector<LargeFileView::ShownLine> LargeFileView::shownLines(std::uint64_t first, std::uint64_t count) const {
  // One character more than is shown, so that a key value cut at the edge is not taken for a word.
  const std::vector<LineText> read = file_.lines(first, count, kMaxShownLineChars + 1);
  std::vector<ShownLine> shown;
  shown.reserve(read.size());
  for (const LineText& line : read) {
    ShownLine& out = shown.emplace_back();
    out.text = decodeViewerText(line.bytes, encoding_);
    if (!keys_.isEmpty()) {
      // Lines never share a highlight, so each is highlighted on its own as in the whole text.
      for (const TextRange& range : mergeRanges(findWordHighlights(out.text, keys_, caseSensitive_))) {
        if (range.start >= static_cast<qsizetype>(kMaxShownLineChars)) break;
        out.highlights.push_back(
            {range.start, std::min(range.length, static_cast<qsizetype>(kMaxShownLineChars) - range.start)});
      }
    }
    if (!findText_.isEmpty()) {
      for (const TextRange& range : findText(out.text, findText_, findCaseSensitive_)) {
        if (range.start >= static_cast<qsizetype>(kMaxShownLineChars)) break;
        out.finds.push_back(range);
      }
    }
    out.text.truncate(static_cast<qsizetype>(kMaxShownLineChars));
  }
  return shown;
}

// Gives the lines per scroll-bar step: 1 up to 2^30 lines, otherwise rounded up, so 2^30 + 1 lines
// give 2.
std::uint64_t LargeFileView::scrollScale() const {
  return knownLines_ <= kMaxScrollSteps ? 1 : (knownLines_ + kMaxScrollSteps - 1) / kMaxScrollSteps;
}

// A step is scrollScale lines, so at scale 2 the top line is always even.
std::uint64_t LargeFileView::firstVisibleLine() const {
  return static_cast<std::uint64_t>(std::max(verticalScrollBar()->value(), 0)) * scrollScale();
}

// Counts the whole rows below the top margin, at least 1, so that even a view with no height reads
// a line.
int LargeFileView::visibleLineCount() const { return std::max(1, (viewport()->height() - kMargin) / lineHeight_); }

// Rounded down to a whole step and capped at int's range.
void LargeFileView::scrollToLine(std::uint64_t line) {
  verticalScrollBar()->setValue(static_cast<int>(std::min<std::uint64_t>(line / scrollScale(), INT_MAX)));
}

// A heading, when shown, is all there is to read.
QString LargeFileView::visibleText() const {
  if (!heading_.isEmpty()) return heading_;
  QString text;
  const std::vector<ShownLine> lines = shownLines(firstVisibleLine(), static_cast<std::uint64_t>(visibleLineCount()));
  for (const ShownLine& line : lines) {
    if (&line != &lines.front()) text += u'\n';
    text += line.text;
  }
  return text;
}

// Called from the file's queued callback and directly wherever fresh progress is needed. A
// completed index first releases a waiting key count. The rest runs only when the line count, the
// indexed bytes or the longest line has moved.
void LargeFileView::onIndexChanged() {
  const LargeTextFile::Progress now = file_.progress();
  if (keyScanWaits_ && now.complete) {
    startWaitingKeyScan();
    emit occurrencesChanged();
  }
  if (now.lines == knownLines_ && now.indexedBytes == knownBytes_ && now.longestLine == longestLine_) return;
  // Lines already in view change only at the end of the text, or everywhere when it was cut short.
  const bool viewReachesEnd = cachedFirst_ + cached_.size() + 1 >= knownLines_;
  // Cached lines are reread when the view reaches within one line of the known end, where the last
  // line may still grow, or when fewer bytes are indexed than before.
  if (viewReachesEnd || now.indexedBytes < knownBytes_) invalidateLines();
  knownLines_ = now.lines;
  knownBytes_ = now.indexedBytes;
  longestLine_ = now.longestLine;
  updateScrollBars();
  emit indexChanged();
}

// The vertical range is in steps of scrollScale lines and ends where the last page fills the view:
// 1000 lines with a 30-line page give 0 to 970 at scale 1.
void LargeFileView::updateScrollBars() {
  const std::uint64_t scale = scrollScale();
  const std::uint64_t page = static_cast<std::uint64_t>(visibleLineCount());
  const std::uint64_t lastTop = knownLines_ > page ? knownLines_ - page : 0;
  verticalScrollBar()->setRange(0, static_cast<int>((lastTop + scale - 1) / scale));
  verticalScrollBar()->setPageStep(static_cast<int>(std::max<std::uint64_t>(page / scale, 1)));
  verticalScrollBar()->setSingleStep(1);

  // The width is estimated as the longest line at average character width, capped at the shown
  // length, and raised by any cached line that measured wider.
  const QFontMetricsF metrics(textFont_);
  qreal widest = metrics.averageCharWidth() * static_cast<qreal>(std::min<std::uint64_t>(longestLine_, kMaxShownLineChars));
  for (const LaidOutLine& line : cached_) widest = std::max(widest, line.width);
  const int contentWidth = qCeil(widest) + 2 * kMargin;
  horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(qCeil(metrics.averageCharWidth()) * 2);
}

// Only marks the cache stale; the next linesInView rereads it.
void LargeFileView::invalidateLines() {
  cacheValid_ = false;
  viewport()->update();
}

// Splits the line into chunks of plain and highlighted text. Each tab gets its own chunk reaching
// to the next tab stop, and other text is cut at kChunkChars. Positions build up in x, and the
// highlights are taken in order of start.
LargeFileView::LaidOutLine LargeFileView::layOut(ShownLine shown) const {
  LaidOutLine line;
  const QFontMetricsF textMetrics(textFont_);
  const QFontMetricsF highlightMetrics(highlightFont_);
  const QString& text = shown.text;
  qreal x = 0;
  // Cuts [from, to) of one style at tabs and into pieces of kChunkChars.
  const auto addStretch = [&](qsizetype from, qsizetype to, bool highlighted) {
    while (from < to) {
      qsizetype end = from;
      if (text[from] == u'\t') {
        end = from + 1;
        // The next multiple of kTabStop after x: x = 100 gives 160 and a width of 60, and x = 80
        // also gives 160.
        const qreal next = (std::floor(x / kTabStop) + 1) * kTabStop;
        line.chunks.push_back({from, 1, highlighted, x, next - x});
        x = next;
      } else {
        while (end < to && end - from < kChunkChars && text[end] != u'\t') ++end;
        const qreal width = (highlighted ? highlightMetrics : textMetrics).horizontalAdvance(text.mid(from, end - from));
        line.chunks.push_back({from, end - from, highlighted, x, width});
        x += width;
      }
      from = end;
    }
  };
  qsizetype at = 0;
  for (const TextRange& range : shown.highlights) {
    addStretch(at, range.start, false);
    addStretch(range.start, range.start + range.length, true);
    at = range.start + range.length;
  }
  addStretch(at, text.size(), false);
  line.width = x;
  line.shown = std::move(shown);
  return line;
}

// The cache is reused when it starts at the same line and either holds one row more than fits, for
// a partly shown last row, or reaches the known end. Otherwise that many lines are read and laid
// out again.
const std::vector<LargeFileView::LaidOutLine>& LargeFileView::linesInView() {
  const std::uint64_t first = firstVisibleLine();
  const auto wanted = static_cast<std::uint64_t>(visibleLineCount()) + 1;
  const bool covered = cacheValid_ && first == cachedFirst_ &&
                       (cached_.size() >= wanted || cachedFirst_ + cached_.size() >= knownLines_);
  if (covered) return cached_;
  const qreal widestBefore = std::accumulate(cached_.begin(), cached_.end(), qreal{0},
                                             [](qreal widest, const LaidOutLine& line) { return std::max(widest, line.width); });
  cached_.clear();
  for (ShownLine& shown : shownLines(first, wanted)) cached_.push_back(layOut(std::move(shown)));
  cachedFirst_ = first;
  cacheValid_ = true;
  // Measured widths only ever widen the horizontal range. The update is queued because this may
  // run inside paintEvent.
  const bool widens = std::any_of(cached_.begin(), cached_.end(), [&](const LaidOutLine& line) { return line.width > widestBefore; });
  // A line wider than the scroll range allows: widen it once painting is over.
  if (widens) QMetaObject::invokeMethod(this, &LargeFileView::updateScrollBars, Qt::QueuedConnection);
  return cached_;
}

// Walks to the chunk holding the column. A column inside a tab maps to the tab's left edge, and a
// column past the last chunk maps to the line's width. The prefix is measured within one chunk, so
// the cost is bounded by kChunkChars.
qreal LargeFileView::xOfColumn(const LaidOutLine& line, qsizetype column) const {
  for (const Chunk& chunk : line.chunks) {
    if (column >= chunk.start + chunk.length) continue;
    if (column <= chunk.start) return chunk.x;
    if (line.shown.text[chunk.start] == u'\t') return chunk.x;
    const QFontMetricsF metrics(chunk.highlighted ? highlightFont_ : textFont_);
    return chunk.x + metrics.horizontalAdvance(line.shown.text.mid(chunk.start, column - chunk.start));
  }
  return line.width;
}

// Finds the largest column whose midpoint with the column before lies at or left of x. For a
// character from 10 to 20, x = 16 lands after it and x = 14 before it. Past every chunk, the
// result is the line's end.
qsizetype LargeFileView::columnAtX(const LaidOutLine& line, qreal x) const {
  for (const Chunk& chunk : line.chunks) {
    if (x >= chunk.x + chunk.width) continue;
    // The column whose left edge is nearest: binary search over the chunk's prefixes.
    qsizetype low = chunk.start;
    qsizetype high = chunk.start + chunk.length;
    // Each probe measures two prefixes.
    while (low < high) {
      const qsizetype middle = (low + high + 1) / 2;
      const qreal edge = xOfColumn(line, middle);
      const qreal before = xOfColumn(line, middle - 1);
      if ((before + edge) / 2 <= x)
        low = middle;
      else
        high = middle - 1;
    }
    return low;
  }
  return line.shown.text.size();
}

// Rows above the first or below the last laid-out line clamp to them, so a drag outside the view
// still gives a line.
TextPoint LargeFileView::pointAt(const QPoint& at) {
  const std::vector<LaidOutLine>& lines = linesInView();
  if (lines.empty()) return {};
  const int row = std::clamp((at.y() - kMargin) / lineHeight_, 0, static_cast<int>(lines.size()) - 1);
  const qreal x = at.x() + horizontalScrollBar()->value() - kMargin;
  return {cachedFirst_ + static_cast<std::uint64_t>(row),
          static_cast<std::uint64_t>(columnAtX(lines[static_cast<std::size_t>(row)], x))};
}

// Draws only chunks that overlap the visible width. In the selected pass, highlight backgrounds
// are skipped so that the selection fill shows, and text takes the highlighted-text colour. Every
// chunk uses the plain font's ascent, so both fonts share one baseline.
void LargeFileView::drawLine(QPainter& painter, const LaidOutLine& line, qreal y, bool selectedPass) const {
  const qreal left = horizontalScrollBar()->value() - kMargin;
  const qreal right = left + viewport()->width();
  const QFontMetricsF metrics(textFont_);
  for (const Chunk& chunk : line.chunks) {
    if (chunk.x + chunk.width < left) continue;
    if (chunk.x > right) break;
    const QRectF box(chunk.x - left, y, chunk.width, lineHeight_);
    if (chunk.highlighted && !selectedPass) painter.fillRect(box, RichViewer::highlightFormat().background());
    // A tab draws no text, only its highlight background.
    if (line.shown.text[chunk.start] == u'\t') continue;
    painter.setFont(chunk.highlighted ? highlightFont_ : textFont_);
    if (selectedPass)
      painter.setPen(palette().color(QPalette::HighlightedText));
    else if (chunk.highlighted)
      painter.setPen(RichViewer::highlightFormat().foreground().color());
    else
      painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPointF(box.left(), y + metrics.ascent()), line.shown.text.mid(chunk.start, chunk.length));
  }
}

// Each row gets up to three layers: the line, then for selected rows the selection fill, then the
// line again clipped to that fill. Find frames are drawn last, over all rows.
void LargeFileView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (!heading_.isEmpty()) {
    painter.setFont(headingFont_);
    painter.setPen(RichViewer::headingFormat().foreground().color());
    painter.drawText(QPointF(kMargin, kMargin + QFontMetricsF(headingFont_).ascent()), heading_);
    return;
  }
  const std::vector<LaidOutLine>& lines = linesInView();
  const auto [from, to] = std::minmax(anchor_, cursor_);
  const qreal left = horizontalScrollBar()->value() - kMargin;
  const qreal lineEndWidth = QFontMetricsF(textFont_).horizontalAdvance(u' ');
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const LaidOutLine& line = lines[row];
    const qreal y = kMargin + static_cast<qreal>(row) * lineHeight_;
    drawLine(painter, line, y, false);
    const std::uint64_t number = cachedFirst_ + row;
    if (!hasSelection() || number < from.line || number > to.line) continue;
    // Columns are capped before measuring. A selection that starts on an earlier line covers this
    // line from its left edge.
    const qreal start = number == from.line ? xOfColumn(line, static_cast<qsizetype>(std::min<std::uint64_t>(from.column, INT_MAX))) : 0;
    // A selection that goes on past the line's end shows its line break as a space.
    const qreal end = number == to.line ? xOfColumn(line, static_cast<qsizetype>(std::min<std::uint64_t>(to.column, INT_MAX)))
                                        : line.width + lineEndWidth;
    if (end <= start) continue;
    const QRectF selected(start - left, y, end - start, lineHeight_);
    painter.fillRect(selected, palette().color(QPalette::Highlight));
    painter.save();
    painter.setClipRect(selected);
    drawLine(painter, line, y, true);
    painter.restore();
  }
  // Find matches are framed over whatever style lies under them, which stays visible.
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const LaidOutLine& line = lines[row];
    const qreal y = kMargin + static_cast<qreal>(row) * lineHeight_;
    for (const TextRange& range : line.shown.finds) {
      const qreal start = xOfColumn(line, range.start);
      const qreal end = xOfColumn(line, range.start + range.length);
      drawFindMark(painter, QRectF(start - left, y, end - start, lineHeight_));
    }
  }
}

// The page size depends on the viewport's height and width, so both ranges are recomputed.
void LargeFileView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

// Scrolling only repaints: linesInView notices the new first line and rereads.
void LargeFileView::scrollContentsBy(int, int) {
  viewport()->update();
  tellScreenReaders(this);
}

// Home always goes to the left edge, and with Ctrl also to the top. End with Ctrl goes to the last
// page, and without it to the right edge.
void LargeFileView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (event->matches(QKeySequence::SelectAll)) {
    selectAllText();
  } else if (event->key() == Qt::Key_Home) {
    horizontalScrollBar()->setValue(0);
    if (ctrl) verticalScrollBar()->setValue(0);
  } else if (event->key() == Qt::Key_End) {
    if (ctrl)
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    else
      horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
  } else {
    // Arrows and page keys scroll; anything else is left to the window.
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
}

void LargeFileView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  // A click puts the caret where the user wants it: a step still waiting for its scan is dropped.
  pendingStep_.reset();
  cursor_ = pointAt(event->position().toPoint());
  // Shift-click keeps the anchor and extends the selection; a plain click collapses it to the
  // clicked point.
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = cursor_;
  viewport()->update();
}

// Acts only while the left button is held. Each move event beyond an edge scrolls one step, so
// scrolling goes as fast as the mouse sends events.
void LargeFileView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint at = event->position().toPoint();
  // Dragging beyond the top or the bottom scrolls on.
  if (at.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (at.y() > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  cursor_ = pointAt(at);
  viewport()->update();
}

// Nothing can be dropped into a read-only view, and a drop here does not reach the window either.
void LargeFileView::dragEnterEvent(QDragEnterEvent* event) { refuseDrop(event); }
// Drag moves and drops are refused the same way as the drag's entry.
void LargeFileView::dragMoveEvent(QDragMoveEvent* event) { refuseDrop(event); }
void LargeFileView::dropEvent(QDropEvent* event) { refuseDrop(event); }

}  // namespace quintrel

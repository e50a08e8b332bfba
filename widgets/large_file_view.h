#pragma once
// The read-only viewer for found files too large for the editable one. It reads the file lazily:
// a thread indexes where lines start, and only the lines in view are read, decoded and
// highlighted, by the same rules as in the editable viewer, so its memory does not grow with the
// file.

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/large_text_file.h"
#include "widgets/occurrence_scan.h"
#include "widgets/text_view.h"
#include "widgets/word_highlights.h"

namespace quintrel {

class Dialogs;

class LargeFileView : public QAbstractScrollArea, public TextView {
  Q_OBJECT
 public:
  // Files larger than this are shown here rather than in the editable viewer, whose load time and
  // memory grow with the file: for a log of short lines about 0.15 s and 6.5 MB per MB of text, so
  // 1.3 s and 90 MB at this size, and already over 2 s and 140 MB at twice this size.
  static constexpr std::uint64_t kMinFileBytes = std::uint64_t{8} << 20;
  // Copying more than this asks first.
  static constexpr std::uint64_t kCopyQuestionBytes = std::uint64_t{64} << 20;
  // The view draws at most this many characters of a line; copying takes lines whole.
  static constexpr std::size_t kMaxShownLineChars = std::size_t{1} << 18;

  // dialogs: asks before a large copy; the view does not own it.
  explicit LargeFileView(Dialogs& dialogs, QWidget* parent = nullptr);
  ~LargeFileView() override;

  QWidget* viewWidget() override { return this; }
  void beginUpdate() override;
  void endUpdate() override;
  void clearText() override;
  // UTF-8 is told by the file's first megabyte. The view finds its lines by their bytes, so a
  // UTF-16 file is shown as Windows-1251 here.
  bool loadTextFile(const std::string& path) override;
  void setEncodingDetection(bool on) override { detectEncoding_ = on; }
  TextEncoding shownEncoding() const override { return encoding_; }
  void showHeading(const QString& text) override;
  void highlightWords(const QStringList& keys, bool caseSensitive) override;
  void moveCaretToStart() override;
  void selectAllText() override;
  void copySelection() override;
  // The key values' stretches and the find text's matches are found by threads of their own, so
  // their counts may still grow while the view is used. A step waits for them at most
  // kStepWait; when they have not gone far enough by then, it is made as soon as they have,
  // and the window stays usable meanwhile.
  static constexpr std::chrono::milliseconds kStepWait{50};
  OccurrenceCount keyOccurrenceCount() const override;
  void goToKeyOccurrence(bool forward) override;
  std::optional<std::size_t> currentKeyOccurrence() const override { return keyCurrent_; }
  void setFindText(const QString& text, bool caseSensitive) override;
  OccurrenceCount findMatchCount() const override { return findScan_.count(); }
  void goToFindMatch(bool forward, bool fromSelectionStart) override;
  std::optional<std::size_t> currentFindMatch() const override { return findCurrent_; }

  // A line as shown: its text (cut after kMaxShownLineChars), its highlighted stretches, merged,
  // and the matches of the find text.
  struct ShownLine {
    QString text;
    std::vector<TextRange> highlights;
    std::vector<TextRange> finds;
  };
  // The lines first .. first + count - 1 as they are shown, fewer at the end of the indexed text.
  std::vector<ShownLine> shownLines(std::uint64_t first, std::uint64_t count) const;

  LargeTextFile::Progress progress() const { return file_.progress(); }
  // The first line in view, and how many lines fit in it.
  std::uint64_t firstVisibleLine() const;
  int visibleLineCount() const;
  void scrollToLine(std::uint64_t line);
  // The lines in view, each ended by a line break but the last: what a screen reader reads.
  QString visibleText() const;
  bool hasSelection() const { return anchor_ != cursor_; }
  // The selected text as the clipboard gets it, line breaks as '\n'.
  QString selectedText() const;
  // The selection's ends, in order.
  std::pair<TextPoint, TextPoint> selection() const { return std::minmax(anchor_, cursor_); }

 signals:
  // The index of the shown file has grown, started again after the file shrank, or is complete.
  void indexChanged();
  // More key-value stretches or find matches have been counted, or their count is complete.
  void occurrencesChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // A stretch of one line drawn in one style.
  struct Chunk {
    qsizetype start = 0;
    qsizetype length = 0;
    bool highlighted = false;
    qreal x = 0;
    qreal width = 0;
  };
  struct LaidOutLine {
    ShownLine shown;
    std::vector<Chunk> chunks;
    qreal width = 0;
  };

  void onIndexChanged();
  void updateScrollBars();
  void invalidateLines();
  // The laid-out lines from firstVisibleLine() that fill the view, read when not at hand.
  const std::vector<LaidOutLine>& linesInView();
  LaidOutLine layOut(ShownLine shown) const;
  qreal xOfColumn(const LaidOutLine& line, qsizetype column) const;
  qsizetype columnAtX(const LaidOutLine& line, qreal x) const;
  // The text position under a point of the viewport.
  TextPoint pointAt(const QPoint& at);
  void drawLine(QPainter& painter, const LaidOutLine& line, qreal y, bool selectedPass) const;
  std::uint64_t scrollScale() const;
  // Steps through one scan's occurrences from the selection [from, to), now or once it can tell.
  // Starts the key values' count if it is waiting for the line index.
  void startWaitingKeyScan();
  void stepIn(OccurrenceScan& scan, TextPoint from, TextPoint to, bool forward);
  // Makes a step that was waiting for its scan when the scan can tell; says that counts changed.
  void onScanProgress();
  // Selects an occurrence and scrolls it into view.
  void selectOccurrence(const LineRange& range);

  Dialogs& dialogs_;
  LargeTextFile file_;
  bool detectEncoding_ = false;
  TextEncoding encoding_ = TextEncoding::Cp1251;
  QStringList keys_;
  bool caseSensitive_ = false;
  QString findText_;
  bool findCaseSensitive_ = false;
  OccurrenceScan keyScan_;
  bool keyScanWaits_ = false;
  OccurrenceScan findScan_;
  std::optional<std::size_t> keyCurrent_;
  std::optional<std::size_t> findCurrent_;
  struct PendingStep {
    OccurrenceScan* scan = nullptr;
    TextPoint from;
    TextPoint to;
    bool forward = true;
  };
  std::optional<PendingStep> pendingStep_;
  QString heading_;
  QFont textFont_;
  QFont highlightFont_;
  QFont headingFont_;
  int lineHeight_ = 0;
  int updateDepth_ = 0;

  std::uint64_t knownLines_ = 0;
  std::uint64_t knownBytes_ = 0;
  std::uint64_t longestLine_ = 0;
  // The lines last read for the view, from line cachedFirst_.
  std::uint64_t cachedFirst_ = 0;
  std::vector<LaidOutLine> cached_;
  bool cacheValid_ = false;

  // The selection runs from the anchor to the cursor; a line past the last one stands for the end.
  TextPoint anchor_;
  TextPoint cursor_;
};

}  // namespace quintrel

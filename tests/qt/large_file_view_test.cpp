// The read-only view of large files: the same lines and highlights as the editable viewer, drawing,
// scrolling, selection and copy, a file that changes while shown, and what a screen reader gets.
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextFragment>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

#include "tests/platform/support/temp_dir.h"
#include "tests/qt/support/fake_dialogs.h"
#include "widgets/large_file_view.h"
#include "widgets/rich_viewer.h"

// Gives gtest a readable form of QString values, so a failed comparison of texts prints the text
// itself.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace quintrel {

// Prints a TextRange as {start, length}, so a mismatch between highlight lists shows the ranges
// that differ.
void PrintTo(const TextRange& range, std::ostream* out) { *out << "{" << range.start << ", " << range.length << "}"; }

namespace {

using testing::FakeDialogs;

// A fragment counts only when all three parts of the style match: bold weight, red text and yellow
// background. A fragment that is only bold, for example, is not counted.
bool isHighlighted(const QTextCharFormat& format) {
  return format.fontWeight() == QFont::Bold && format.foreground().color() == Qt::red &&
         format.background().color() == Qt::yellow;
}

// The editable viewer's highlighted stretches of one line, relative to the line's start.
std::vector<TextRange> highlightsOf(const QTextBlock& block) {
  std::vector<TextRange> ranges;
  // Each fragment is one run of a single character format, so one highlighted word can span
  // several fragments. Subtracting block.position() makes each start relative to the line.
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (isHighlighted(fragment.charFormat()))
      ranges.push_back({fragment.position() - block.position(), fragment.length()});
  }
  // The ranges go through mergeRanges, so highlighted fragments that split one stretch are
  // compared in the merged form, not as the editor stored them.
  return mergeRanges(ranges);
}

// Each test gets a fresh view of 600 by 300 pixels, built on FakeDialogs, so any question the view
// asks is recorded and answered from the fake.
class LargeFileViewTest : public ::testing::Test {
 protected:
  LargeFileViewTest() {
    view.resize(600, 300);
    // The screen-reader test reads this exact name back through QAccessible.
    view.setAccessibleName(QStringLiteral("Просмотр файла"));
  }

  // Serves the event loop until condition holds, for at most five seconds.
  static bool waitUntil(const std::function<bool()>& condition) {
    // The deadline is checked only after a false condition, so a condition that already holds
    // returns true without serving any events.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Serving events lets signals queued by the indexing thread reach the view. The 2 ms sleep
      // keeps the loop from spinning at full speed.
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Returns false both when the file cannot be opened, as with a missing file, and when indexing
  // is not complete within the five seconds. On success the whole file is indexed before the test
  // looks at any line.
  bool load(const std::string& path) {
    if (!view.loadTextFile(path)) return false;
    return waitUntil([&] { return view.progress().complete; }) && settle();
  }
  // Lets the view take in what the index reported last.
  bool settle() {
    // One round of event processing only. It always returns true so it can be chained after
    // waitUntil with &&.
    QApplication::processEvents();
    return true;
  }

  // dir and dialogs are declared before view, so they exist when view is built from dialogs.
  // Members are destroyed in reverse order, so view goes first, while dialogs still exists.
  test::TempDir dir;
  FakeDialogs dialogs;
  LargeFileView view{dialogs};
};

TEST_F(LargeFileViewTest, ShowsTheSameLinesAndHighlightsAsTheEditableViewer) {
  std::string content;
  // Line ends cycle by line % 5 and texts by line % 8, so over 40 lines every text meets every
  // line end, including the lone CR, LF CR and form feed.
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\r", "\f"};
  const char* const texts[] = {
      "error: (error) ERROR Error.",
      "errors error_1 myerror",
      "an error code 5 and a disk error",
      "tab\terror\t\terror",
      "\xEE\xF8\xE8\xE1\xEA\xE0 \xCE\xD8\xC8\xC1\xCA\xC0: \xEE\xF8\xE8\xE1\xEA\xE8",  // ошибка ОШИБКА: ошибки
      "",
      "nul\0error",
      "\"error\"/error\\error<error>!error?[error]-error+error*error=error\xA0" "error\x84" "error\x93",
  };
  for (int line = 0; line < 3000; ++line) {
    // Text 6 is built with an explicit length of 9 bytes, "nul", NUL and "error". The const char*
    // constructor would stop at the NUL and drop "error".
    const std::string text = line % 8 == 6 ? std::string(texts[6], 9) : std::string(texts[line % 8]);
    // The " #" and line number make every line distinct, so a line shifted by one row fails the
    // text comparison.
    content += text + " #" + std::to_string(line) + ends[line % 5];
  }
  const std::string path = dir.write("mixed.log", content);

  struct Case {
    QStringList keys;
    bool caseSensitive;
  };
  // The three cases are: case-insensitive with keys of several words and a Cyrillic key;
  // case-sensitive with upper-case keys; and a tab, a key with a tab inside, and an empty key.
  const std::vector<Case> cases = {
      {{"error", "disk error", "error code", QString::fromUtf8("ошибка")}, false},
      {{"error", "ERROR", QString::fromUtf8("ОШИБКА")}, true},
      {{"\t", "tab\terror", ""}, false},
  };
  // One editable viewer serves all cases. It is reloaded in each pass, before the keys are applied
  // and loading is finished.
  RichViewer editable;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.join(u',').toStdString());
    editable.loadTextFile(path);
    editable.highlightWords(c.keys, c.caseSensitive);
    editable.finishLoading();
    ASSERT_TRUE(load(path));
    view.highlightWords(c.keys, c.caseSensitive);

    // Asks for every indexed line from row 0, so the view's whole line list is compared, not only
    // what fits on screen.
    const std::vector<LargeFileView::ShownLine> lines = view.shownLines(0, view.progress().lines);
    // Equal counts show that both viewers split the file at the same line breaks, including the
    // unusual ones.
    ASSERT_EQ(static_cast<int>(lines.size()), editable.document()->blockCount());
    int highlighted = 0;
    std::size_t row = 0;
    for (QTextBlock block = editable.document()->begin(); block.isValid(); block = block.next(), ++row) {
      EXPECT_EQ(lines[row].text, block.text()) << "line " << row;
      EXPECT_EQ(lines[row].highlights, highlightsOf(block)) << "line " << row;
      highlighted += static_cast<int>(lines[row].highlights.size());
    }
    // Guards against a pass where both sides agree only because neither highlights anything.
    EXPECT_GT(highlighted, 500);
  }
}

TEST_F(LargeFileViewTest, WithDetectionAUtf8FileIsShownCountedAndHighlightedAsTheEditableViewerShowsIt) {
  // The file starts with the three-byte UTF-8 byte order mark, which is what detection has to
  // notice.
  std::string content = "\xEF\xBB\xBF";
  for (int line = 0; line < 2000; ++line)
    content += "12:00 ОШИБКА: ошибкам „ошибка“ σφάλμα #" + std::to_string(line) + (line % 2 ? "\r\n" : "\n");
  const std::string path = dir.write("utf8.log", content);
  const QStringList keys = {QStringLiteral("ошибка"), QStringLiteral("σφάλμα")};
  RichViewer editable;
  editable.setEncodingDetection(true);
  view.setEncodingDetection(true);
  editable.loadTextFile(path);
  editable.highlightWords(keys, false);
  editable.finishLoading();
  ASSERT_TRUE(load(path));
  view.highlightWords(keys, false);
  EXPECT_EQ(view.shownEncoding(), TextEncoding::Utf8);
  EXPECT_EQ(editable.shownEncoding(), TextEncoding::Utf8);

  const std::vector<LargeFileView::ShownLine> lines = view.shownLines(0, view.progress().lines);
  ASSERT_EQ(static_cast<int>(lines.size()), editable.document()->blockCount());
  std::size_t row = 0;
  for (QTextBlock block = editable.document()->begin(); block.isValid(); block = block.next(), ++row) {
    ASSERT_EQ(lines[row].text, block.text()) << "line " << row;
    ASSERT_EQ(lines[row].highlights, highlightsOf(block)) << "line " << row;
  }
  EXPECT_EQ(lines[0].highlights, (std::vector<TextRange>{{6, 6}, {23, 6}, {31, 6}}));
  // The count comes from the file decoded on a thread of its own, in the same encoding.
  ASSERT_TRUE(waitUntil([&] { return view.keyOccurrenceCount().complete; }));
  // Three highlighted words on each of 2000 lines give 6000.
  EXPECT_EQ(view.keyOccurrenceCount().found, 3u * 2000u);

  // Without detection the same file is Windows-1251 text, as always.
  view.setEncodingDetection(false);
  ASSERT_TRUE(load(path));
  EXPECT_EQ(view.shownEncoding(), TextEncoding::Cp1251);
  // Read as Windows-1251, the three mark bytes become three characters in front of "12:00 ", so
  // the first 9 characters are those 3 plus 6.
  EXPECT_EQ(view.shownLines(0, 1).at(0).text.left(9), QStringLiteral("п»ї12:00 "));
}

TEST_F(LargeFileViewTest, CutsAVeryLongLineForTheViewOnlyAndKeepsItsHighlightsExact) {
  const std::size_t cut = LargeFileView::kMaxShownLineChars;
  // "error" just before the cut; "errors" across it, which is no whole word.
  std::string longLine(cut - 6, 'x');
  longLine += " error errors tail";
  const std::string path = dir.write("long.log", "head\n" + longLine + "\nnext error");
  ASSERT_TRUE(load(path));
  view.highlightWords({"error"}, false);
  // Asks for two lines starting at row 1: the long line and "next error".
  const std::vector<LargeFileView::ShownLine> lines = view.shownLines(1, 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(static_cast<std::size_t>(lines[0].text.size()), cut);
  EXPECT_EQ(lines[0].highlights, (std::vector<TextRange>{{static_cast<qsizetype>(cut - 5), 5}}));
  // In "next error", the word starts at column 5.
  EXPECT_EQ(lines[1].highlights, (std::vector<TextRange>{{5, 5}}));

  view.selectAllText();
  view.copySelection();
  // The copy holds the full long line, not the cut one, with line breaks as LF.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1("head\n" + longLine + "\nnext error"));
}

TEST_F(LargeFileViewTest, DrawsHighlightsInTheirStyleFromTheTopLeft) {
  ASSERT_TRUE(load(dir.write("a.log", "plain errors\n" + std::string(200, 'x') + " error\nkey error here\n")));
  view.highlightWords({"error"}, false);
  view.show();
  // The scroll bar is pushed to its far right first, so the next check shows that moving the caret
  // to the start also scrolls back to column 0.
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
  view.moveCaretToStart();
  ASSERT_EQ(view.horizontalScrollBar()->value(), 0);
  const QImage image = view.viewport()->grab().toImage();
  // Assumes the viewport is divided evenly into visibleLineCount rows, so each row's pixel band is
  // found by division.
  const int lineHeight = image.height() / view.visibleLineCount();
  // Yellow only on the third line, where "error" is a word in view; red text on it.
  const auto countIn = [&](int row, QColor colour) {
    int count = 0;
    for (int y = row * lineHeight + 6; y < (row + 1) * lineHeight && y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
    return count;
  };
  // "errors" on the first line is no whole word, so no yellow.
  EXPECT_EQ(countIn(0, Qt::yellow), 0);
  EXPECT_EQ(countIn(1, Qt::yellow), 0);  // its "error" is far to the right, out of view
  EXPECT_GT(countIn(2, Qt::yellow), 50);
  EXPECT_GT(countIn(2, Qt::red), 5);
}

TEST_F(LargeFileViewTest, SelectsAndCopiesPlainTextAndCopiesNothingWithoutSelection) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A known clipboard text lets the test see that a copy without a selection leaves the clipboard
  // alone.
  clipboard->setText(QStringLiteral("kept"));
  ASSERT_TRUE(load(dir.write("a.log", "first line\r\nsecond error\r\nthird")));
  view.highlightWords({"error"}, false);
  view.show();
  view.copySelection();
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

  // A drag from the start of the second line into the third.
  const int lineHeight = view.viewport()->height() / view.visibleLineCount();
  // The press lands in the middle of the second row, at x = 1, so the selection starts at that
  // line's first character.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(1, 4 + lineHeight + lineHeight / 2));
  // The move is built by hand so that it reports the left button as held. It ends at x = 60 in the
  // third row, which extends the drag into "third".
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 4 + 2 * lineHeight + lineHeight / 2), view.viewport()->mapToGlobal(QPointF(60, 4 + 2 * lineHeight + lineHeight / 2)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &move);
  ASSERT_TRUE(view.hasSelection());
  // The CR LF between the lines appears as a single LF in the selected text.
  EXPECT_TRUE(view.selectedText().startsWith(QStringLiteral("second error\nth")));
  view.copySelection();
  EXPECT_EQ(clipboard->text(), view.selectedText());

  view.selectAllText();
  view.copySelection();
  // Only plain text is put on the clipboard, with no rich-text format beside it.
  EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(clipboard->text(), QStringLiteral("first line\nsecond error\nthird"));
  // A copy this small asks no question.
  EXPECT_TRUE(dialogs.calls.empty());

  // A new file starts without a selection.
  ASSERT_TRUE(load(dir.write("b.log", "other")));
  EXPECT_FALSE(view.hasSelection());
}

TEST_F(LargeFileViewTest, AsksBeforeCopyingMoreThanTheLimitAndARefusalCopiesNothing) {
  // Each line is 100 bytes, 98 letters plus CR LF, so the file size is always a whole number of
  // lines.
  const std::string line = std::string(98, 'a') + "\r\n";
  std::string content;
  content.reserve(LargeFileView::kCopyQuestionBytes + 1000);
  while (content.size() <= LargeFileView::kCopyQuestionBytes) content += line;
  ASSERT_TRUE(load(dir.write("huge.log", content)));
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("kept"));
  view.selectAllText();

  // The fake answers the one question with no.
  dialogs.questionAnswers = {false};
  view.copySelection();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeDialogs::Call::Kind::Question);
  EXPECT_EQ(dialogs.calls[0].caption, QStringLiteral("Запрос"));
  EXPECT_TRUE(dialogs.calls[0].text.contains(QStringLiteral("65 МБ")));
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

  dialogs.questionAnswers = {true};
  view.copySelection();
  EXPECT_EQ(dialogs.calls.size(), 2u);
  // Every CR LF becomes one line break.
  EXPECT_EQ(clipboard->text().size(), static_cast<qsizetype>(content.size() / line.size() * (line.size() - 1)));
}

TEST_F(LargeFileViewTest, JumpsAnywhereAndReachesTheEnd) {
  std::string content;
  for (int line = 0; line < 300000; ++line) content += "line " + std::to_string(line) + (line % 2 ? "\n" : "\r\n");
  // "last" has no line break after it, so the file has 300001 lines.
  content += "last";
  ASSERT_TRUE(load(dir.write("many.log", content)));
  view.show();
  EXPECT_TRUE(view.visibleText().startsWith(QStringLiteral("line 0\nline 1\n")));

  view.scrollToLine(123457);
  EXPECT_TRUE(view.visibleText().startsWith(QStringLiteral("line 123457\nline 123458\n")));

  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_TRUE(view.visibleText().endsWith(QStringLiteral("line 299999\nlast")));
  QTest::keyClick(&view, Qt::Key_PageUp);
  // After Ctrl+End, one page up must put the top row above where the last full page would start.
  EXPECT_LT(view.firstVisibleLine(), 300000u - view.visibleLineCount());
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view.firstVisibleLine(), 0u);
}

TEST_F(LargeFileViewTest, KeyCountWaitsForTheLineIndexUnlessAStepAsksForIt) {
  std::string content = "one error here\n";
  // A million lines keep indexing running long enough for the checks that it is still incomplete.
  for (int line = 1; line < 1000000; ++line) content += "line " + std::to_string(line) + " of the log\n";
  content += "last error\n";
  const std::string path = dir.write("counted.log", content);

  // Both read the whole file: the count starts once every line is indexed.
  ASSERT_TRUE(view.loadTextFile(path));
  view.highlightWords({"error"}, false);
  // The test needs indexing still in progress here. Otherwise it could not tell "waits for the
  // index" from "index already done".
  ASSERT_FALSE(view.progress().complete);
  bool countedBeforeIndexed = false;
  ASSERT_TRUE(waitUntil([&] {
    const bool indexed = view.progress().complete;
    const OccurrenceCount count = view.keyOccurrenceCount();
    // Records any sign of counting, a non-zero count or a finished one, seen while the index is
    // not yet complete.
    if (!indexed && (count.found != 0 || count.complete)) countedBeforeIndexed = true;
    return count.complete;
  }));
  EXPECT_FALSE(countedBeforeIndexed);
  // Only the first and the last line hold "error" as a word.
  EXPECT_EQ(view.keyOccurrenceCount().found, 2u);

  // A step asked for before the index is done starts the count at once.
  ASSERT_TRUE(view.loadTextFile(path));
  view.highlightWords({"error"}, false);
  ASSERT_FALSE(view.progress().complete);
  // Asking for a step makes the view count and move at once, without waiting for the index.
  view.goToKeyOccurrence(true);
  // In "one error here" the word runs from column 4 to column 9, which is the first occurrence.
  ASSERT_TRUE(waitUntil([&] { return view.selection().first == (TextPoint{0, 4}); }));
  EXPECT_EQ(view.selection().second, (TextPoint{0, 9}));
}

TEST_F(LargeFileViewTest, FollowsAFileThatGrowsOrShrinksWhileShown) {
  const std::string path = dir.write("live.log", "one\ntwo\n");
  ASSERT_TRUE(load(path));
  view.show();
  EXPECT_EQ(view.visibleText(), QStringLiteral("one\ntwo\n"));

  // Appends 11 bytes to the 8 already there, so the index must reach 19 bytes.
  std::ofstream(path, std::ios::binary | std::ios::app) << "three error";
  view.highlightWords({"error"}, false);
  ASSERT_TRUE(waitUntil([&] { return view.progress().indexedBytes == 19; }));
  settle();
  EXPECT_EQ(view.visibleText(), QStringLiteral("one\ntwo\nthree error"));
  // In "three error" the word starts at column 6.
  EXPECT_EQ(view.shownLines(2, 1).at(0).highlights, (std::vector<TextRange>{{6, 5}}));

  // Everything is selected before the file shrinks, so the copy below shows the selection cut to
  // what is left.
  view.selectAllText();
  // Truncating to 2 bytes leaves "on".
  ASSERT_EQ(::truncate(path.c_str(), 2), 0);
  ASSERT_TRUE(waitUntil([&] { return view.progress().indexedBytes == 2; }));
  settle();
  EXPECT_EQ(view.visibleText(), QStringLiteral("on"));
  view.copySelection();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("on"));
}

TEST_F(LargeFileViewTest, ScreenReadersGetItsNameAndTheLinesInView) {
  ASSERT_TRUE(load(dir.write("a.log", "first\nsecond error\n")));
  view.show();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Просмотр файла"));
  // The view reports an editable-text role with the read-only state set, not a plain label.
  EXPECT_EQ(accessible->role(), QAccessible::EditableText);
  EXPECT_TRUE(accessible->state().readOnly);
  QAccessibleTextInterface* text = accessible->textInterface();
  ASSERT_NE(text, nullptr);
  // The text interface gives the lines in view, with LF line breaks.
  EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("first\nsecond error\n"));
}

TEST_F(LargeFileViewTest, HeadingReplacesTheFileAndAMissingFileShowsNothing) {
  ASSERT_TRUE(load(dir.write("a.log", "text")));
  // The heading replaces the loaded file: the text shown is the heading, and the line count drops
  // to 0.
  view.showHeading(QString::fromUtf8("Файл не найден!"));
  EXPECT_EQ(view.visibleText(), QString::fromUtf8("Файл не найден!"));
  EXPECT_EQ(view.progress().lines, 0u);

  // A missing file makes loadTextFile fail and leaves the view empty, so select all has nothing to
  // select.
  EXPECT_FALSE(view.loadTextFile(dir / "missing.log"));
  EXPECT_EQ(view.visibleText(), QString());
  view.selectAllText();
  EXPECT_FALSE(view.hasSelection());
}

}  // namespace
}  // namespace quintrel

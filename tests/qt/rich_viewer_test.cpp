// The viewer widget: loading a file, highlighting, the heading, the caret, copy and select all,
// the undo limit and the drops it takes.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/support/temp_dir.h"
#include "widgets/rich_viewer.h"
#include "widgets/viewer_text.h"
#include "widgets/word_highlights.h"

// Lets googletest print a QString in a failure message as its UTF-8 text instead of raw bytes.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace quintrel {
namespace {

// Returns the character format of the character at position: for position 0 the cursor stands at
// 1. The const_cast is needed only because QTextCursor takes a non-const document; the cursor here
// only reads.
QTextCharFormat formatAt(const QTextDocument& document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(position + 1);  // the format of the character before the cursor
  return cursor.charFormat();
}

// A character counts as highlighted only when all three hold, so the heading's bold red text,
// which has no yellow background, does not count.
bool isHighlighted(const QTextCharFormat& format) {
  return format.fontWeight() == QFont::Bold && format.foreground().color() == Qt::red &&
         format.background().color() == Qt::yellow;
}

// Each test gets a fresh temporary folder and viewer. The viewer is declared after the folder, so
// it is destroyed first.
class RichViewerTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  RichViewer viewer;
};

TEST_F(RichViewerTest, LoadsEveryKindOfLineEndNulAndTab) {
  // CRLF, lone CR, LF, form feed and LF followed by CR each end one line, an embedded NUL shows as
  // '?' and the tab stays. That gives six lines plus the empty block after the final CRLF, seven
  // blocks in all.
  static constexpr char kMixed[] = "a\r\nb\rc\nd\fe\n\rf\0g\th\r\n";
  // sizeof minus one drops only the terminating NUL; building the string from the pointer alone
  // would stop at the embedded one.
  const std::string path = dir.write("mixed.log", std::string(kMixed, sizeof kMixed - 1));
  EXPECT_TRUE(viewer.loadTextFile(path));
  EXPECT_EQ(viewer.document()->blockCount(), 7);
  EXPECT_EQ(viewer.toPlainText(), QStringLiteral("a\nb\nc\nd\ne\nf?g\th\n"));

  // An empty file is a successful load, not a failure.
  EXPECT_TRUE(viewer.loadTextFile(dir.write("empty.log", "")));
  EXPECT_TRUE(viewer.document()->isEmpty());

  // Loads real text first, so the check after the failing load shows that the old file is cleared,
  // not kept.
  viewer.loadTextFile(path);
  EXPECT_FALSE(viewer.loadTextFile(dir / "missing.log"));
  EXPECT_TRUE(viewer.document()->isEmpty());
}

TEST_F(RichViewerTest, HighlightsOnlyTheOccurrencesAndCannotBeUndone) {
  viewer.loadTextFile(dir.write("a.log", "errors\nan error: disk error\n"));
  viewer.highlightWords({"disk error", "error"}, false);
  const QString text = viewer.toPlainText();
  for (int i = 0; i < text.size(); ++i) {
    // In "errors\nan error: disk error\n", "error" at 10..14 is highlighted, and "disk error"
    // covers 17..26, taking in the "error" inside it. "errors" at 0..5 is not a whole word, so it
    // stays plain.
    const bool expected = (i >= 10 && i < 15) || (i >= 17 && i < 27);
    EXPECT_EQ(isHighlighted(formatAt(*viewer.document(), i)), expected) << "at " << i;
  }
  EXPECT_EQ(viewer.toPlainText(), QStringLiteral("errors\nan error: disk error\n"));
  // Highlighting leaves nothing on the undo stack.
  EXPECT_FALSE(viewer.document()->isUndoAvailable());
}

// The highlighted stretches of the document, merged, read from its fragments.
std::vector<TextRange> highlightedRanges(const QTextDocument& document) {
  // A highlighted stretch may be split over several fragments. Both sides of each comparison go
  // through mergeRanges, so fragment boundaries do not matter.
  std::vector<TextRange> ranges;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (isHighlighted(fragment.charFormat())) ranges.push_back({fragment.position(), fragment.length()});
    }
  }
  return mergeRanges(ranges);
}

// A long file in lines, each with key values to highlight.
std::string longLog() {
  std::string content;
  // Grows past three parts so the load needs several event-loop rounds. Every seventh line ends in
  // CRLF, the others in LF, and "errors" sits next to an exact "ERROR" on the same line.
  for (int line = 0; content.size() < 3 * RichViewer::kPartChars; ++line)
    content += line % 7 == 0 ? "disk error at " + std::to_string(line) + "\r\n" : "errors\tERROR x" + std::to_string(line) + "\n";
  return content;
}

TEST_F(RichViewerTest, LongFileShowsItsStartAtOnceAndTheRestFromTheEventLoop) {
  const std::string content = longLog();
  const std::string path = dir.write("long.log", content);
  const QStringList keys = {"error", "disk error"};

  viewer.loadTextFile(path);
  viewer.highlightWords(keys, false);
  // Highlighting and the caret move are asked for while most of the file is still unread. The
  // checks below show that both apply to the parts that arrive later.
  viewer.moveCaretToStart();
  ASSERT_TRUE(viewer.isLoading());
  EXPECT_LT(viewer.document()->characterCount(), static_cast<int>(content.size()));
  // Bounded by a round count, so a load that never finishes fails the assert instead of hanging
  // the test.
  for (int round = 0; round < 1000 && viewer.isLoading(); ++round) QApplication::processEvents();
  ASSERT_FALSE(viewer.isLoading());

  // The viewer's own decoding of the raw bytes is the expected text, with line ends and NULs
  // converted as above.
  const QString whole = decodeViewerText(content);
  EXPECT_EQ(viewer.toPlainText(), whole);
  EXPECT_EQ(highlightedRanges(*viewer.document()), mergeRanges(findWordHighlights(whole, keys, false)));
  EXPECT_EQ(viewer.textCursor().position(), 0);
  EXPECT_FALSE(viewer.document()->isUndoAvailable());
}

// Whatever the previous display left under the caret, a file loads in the plain style.
TEST_F(RichViewerTest, EveryFileLoadsInThePlainStyle) {
  // Starts with "ERROR", so a highlight and a caret can be set inside it.
  const std::string highlighted = dir.write("first.log", "ERROR at start\nmore");
  const std::string plain = dir.write("plain.log", "plain text\nsecond line");
  const struct {
    const char* before;
    std::function<void()> show;
  } cases[] = {
      {"a highlight first, caret at the start",
       [&] {
         viewer.loadTextFile(highlighted);
         viewer.highlightWords({"error"}, false);
         viewer.moveCaretToStart();
       }},
      {"caret inside a highlight",
       [&] {
         viewer.loadTextFile(highlighted);
         viewer.highlightWords({"error"}, false);
         QTextCursor inside(viewer.document());
         // Position 3 falls inside "ERROR" (0..4), where typing would pick up the highlight
         // format.
         inside.setPosition(3);
         viewer.setTextCursor(inside);
       }},
      {"the heading", [&] { viewer.showHeading(QString::fromUtf8("Файл не найден!")); }},
  };
  for (const auto& c : cases) {
    c.show();
    viewer.loadTextFile(plain);
    ASSERT_EQ(viewer.toPlainText(), QStringLiteral("plain text\nsecond line")) << c.before;
    for (QTextBlock block = viewer.document()->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        // An empty property set means no bold, colour or size carried over from the previous
        // display.
        EXPECT_TRUE(format.properties().isEmpty()) << c.before << ": " << it.fragment().text().toStdString();
      }
    }
  }
}

TEST_F(RichViewerTest, SelectAllByKeyTakesTheWholeFileWhilePartsArrive) {
  const std::string content = longLog();
  viewer.loadTextFile(dir.write("long.log", content));
  ASSERT_TRUE(viewer.isLoading());
  // Cleared first, so leftover clipboard text cannot pass the checks.
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QGuiApplication::clipboard()->text();
  // The sizes are compared first to give a short failure message. The full comparison uses
  // EXPECT_TRUE so that two very long strings are never printed.
  EXPECT_EQ(copied.size(), decodeViewerText(content).size());
  EXPECT_TRUE(copied == decodeViewerText(content));
}

// The user's typing lands where the caret stands, and every step of it can be taken back, though
// the rest of the file arrives after it.
TEST_F(RichViewerTest, EditsWhilePartsArriveKeepTheirUndoSteps) {
  const std::string content = longLog();
  const QString whole = decodeViewerText(content);
  viewer.loadTextFile(dir.write("long.log", content));
  viewer.highlightWords({"error"}, false);
  viewer.moveCaretToStart();
  ASSERT_TRUE(viewer.isLoading());
  // characterCount counts the final paragraph separator, so one less is the end of the text shown
  // so far.
  const int shownEnd = viewer.document()->characterCount() - 1;
  QTextCursor caret = viewer.textCursor();
  caret.setPosition(shownEnd);
  viewer.setTextCursor(caret);
  // Types 'z' at the end of the shown part, then "ab" at the start: three undo steps in all.
  QTest::keyClick(&viewer, Qt::Key_Z);
  viewer.moveCaretToStart();
  QTest::keyClicks(&viewer, QStringLiteral("ab"));
  for (int round = 0; round < 1000 && viewer.isLoading(); ++round) QApplication::processEvents();
  ASSERT_FALSE(viewer.isLoading());

  QString edited = whole;
  // Inserted before the prepend, because shownEnd is measured in the text without "ab".
  edited.insert(shownEnd, u'z');
  edited.prepend(QStringLiteral("ab"));
  EXPECT_TRUE(viewer.toPlainText() == edited);
  // Parts that arrive later add no undo steps. kMaxUndoSteps undos therefore take back all three
  // keystrokes; the extra undos do nothing.
  for (int i = 0; i < RichViewer::kMaxUndoSteps; ++i) QTest::keySequence(&viewer, QKeySequence::Undo);
  EXPECT_TRUE(viewer.toPlainText() == whole);
}

// A line longer than a part is split too; the words at the cut are highlighted as in the whole.
TEST_F(RichViewerTest, LongLineIsShownInPartsAndHighlightedAsAWhole) {
  // "error " is 6 characters and the dots are cut−11, so "errors" starts at cut−5 and its "s"
  // falls at cut.
  const qsizetype cut = RichViewer::kPartChars;
  // "error" ends just where the first part would; the "s" after it makes it no word.
  const std::string content = "error " + std::string(static_cast<std::size_t>(cut) - 11, '.') + "errors, error " +
                              std::string(static_cast<std::size_t>(cut) / 2, 'x') + " error";
  const QStringList keys = {"error"};
  viewer.loadTextFile(dir.write("line.log", content));
  viewer.highlightWords(keys, false);
  ASSERT_TRUE(viewer.isLoading());
  // Fewer characters than the file means only the first part is shown so far.
  EXPECT_LT(viewer.document()->characterCount(), static_cast<int>(content.size()));
  // The start is highlighted at once, the word at the cut not yet.
  EXPECT_EQ(highlightedRanges(*viewer.document()), (std::vector<TextRange>{{0, 5}}));
  for (int round = 0; round < 1000 && viewer.isLoading(); ++round) QApplication::processEvents();
  ASSERT_FALSE(viewer.isLoading());

  const QString whole = decodeViewerText(content);
  EXPECT_TRUE(viewer.toPlainText() == whole);
  EXPECT_EQ(highlightedRanges(*viewer.document()), mergeRanges(findWordHighlights(whole, keys, false)));
}

// The heading replaces the loaded text entirely and is shown at 24 points.
TEST_F(RichViewerTest, HeadingIsLargeBoldRed) {
  viewer.loadTextFile(dir.write("a.log", "some text"));
  viewer.showHeading(QString::fromUtf8("Файл не найден!"));
  EXPECT_EQ(viewer.toPlainText(), QString::fromUtf8("Файл не найден!"));
  const QTextCharFormat format = formatAt(*viewer.document(), 0);
  EXPECT_EQ(format.font().pointSize(), 24);
  EXPECT_EQ(format.fontWeight(), QFont::Bold);
  EXPECT_EQ(format.foreground().color(), Qt::red);
}

TEST_F(RichViewerTest, CaretToStartBringsTheViewToTheTopLeft) {
  std::string content;
  // 500 lines of over 400 characters each, so a 300×200 viewer needs both scroll bars.
  for (int line = 0; line < 500; ++line) content += std::string(400, 'x') + " error\r\n";
  viewer.loadTextFile(dir.write("long.log", content));
  viewer.resize(300, 200);
  viewer.show();
  QTextCursor end(viewer.document());
  end.movePosition(QTextCursor::End);
  end.movePosition(QTextCursor::Left);  // the end of the last long line
  viewer.setTextCursor(end);
  QApplication::processEvents();
  // These asserts make sure the view really scrolled; otherwise the checks after moveCaretToStart
  // would prove nothing.
  ASSERT_GT(viewer.verticalScrollBar()->value(), 0);
  ASSERT_GT(viewer.horizontalScrollBar()->value(), 0);

  viewer.moveCaretToStart();
  QApplication::processEvents();
  EXPECT_EQ(viewer.textCursor().position(), 0);
  EXPECT_FALSE(viewer.textCursor().hasSelection());
  EXPECT_EQ(viewer.verticalScrollBar()->value(), 0);
  EXPECT_EQ(viewer.horizontalScrollBar()->value(), 0);
}

// The select-all on the first file must not survive into the second file.
TEST_F(RichViewerTest, ANewFileComesWithTheCaretAtItsStartAndNothingSelected) {
  viewer.loadTextFile(dir.write("first.log", "first file\r\nsecond line\r\n"));
  viewer.selectAll();
  ASSERT_TRUE(viewer.textCursor().hasSelection());
  viewer.loadTextFile(dir.write("second.log", "Xsecond file\r\n"));
  EXPECT_EQ(viewer.toPlainText(), QStringLiteral("Xsecond file\n"));
  EXPECT_EQ(viewer.textCursor().position(), 0);
  EXPECT_FALSE(viewer.textCursor().hasSelection());
}

// Copying with no selection must leave the earlier clipboard text alone.
TEST_F(RichViewerTest, CopiesPlainTextOnlyAndNothingWithoutSelection) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("kept"));
  viewer.loadTextFile(dir.write("a.log", "first\r\nsecond error"));
  viewer.highlightWords({"error"}, false);
  viewer.copySelection();
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

  viewer.selectAllText();
  viewer.copySelection();
  // Only text/plain is placed, so the highlight formatting does not travel as rich text.
  EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(clipboard->text(), QStringLiteral("first\nsecond error"));

  // The viewer's own Ctrl+C also puts plain text only.
  clipboard->clear();
  QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(clipboard->text(), QStringLiteral("first\nsecond error"));
}

// With no text loaded, select all leaves no selection at all.
TEST_F(RichViewerTest, SelectsAllButNotInAnEmptyViewer) {
  viewer.selectAllText();
  EXPECT_FALSE(viewer.textCursor().hasSelection());

  viewer.loadTextFile(dir.write("a.log", "one\ntwo"));
  viewer.selectAllText();
  EXPECT_EQ(viewer.textCursor().selectionStart(), 0);
  // "one\ntwo" is 7 characters, so the selection covers 0..7.
  EXPECT_EQ(viewer.textCursor().selectionEnd(), 7);
}

// Each letter goes in its own edit block, making twelve undo steps.
TEST_F(RichViewerTest, KeepsAtMostTenUndoSteps) {
  viewer.loadTextFile(dir.write("a.log", ""));
  const QString edits = QStringLiteral("abcdefghijkl");
  for (const QChar letter : edits) {
    QTextCursor cursor = viewer.textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    cursor.insertText(letter);
    cursor.endEditBlock();
  }
  // Only ten steps are kept, so twelve undos take back "c" through "l" and leave "ab"; one redo
  // then restores "c".
  for (int i = 0; i < 12; ++i) QTest::keySequence(&viewer, QKeySequence::Undo);
  EXPECT_EQ(viewer.toPlainText(), QStringLiteral("ab"));
  QTest::keySequence(&viewer, QKeySequence::Redo);
  EXPECT_EQ(viewer.toPlainText(), QStringLiteral("abc"));

  // Loading a file clears the undo history, so undo cannot bring back the edited text.
  viewer.loadTextFile(dir.write("b.log", "shown"));
  QTest::keySequence(&viewer, QKeySequence::Undo);
  EXPECT_EQ(viewer.toPlainText(), QStringLiteral("shown"));
}

TEST_F(RichViewerTest, RefusesDroppedFilesButTakesLinks) {
  // Sends a drag-enter to the viewport, where the widget receives drops, and reports IgnoreAction
  // when the event is rejected.
  const auto dragEnter = [&](const QUrl& url) {
    QMimeData data;
    data.setUrls({url});
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer.viewport(), &event);
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
  };
  // A local folder URL is refused. A web link is accepted as a copy.
  EXPECT_EQ(dragEnter(QUrl::fromLocalFile(QString::fromStdString(dir.path()))), Qt::IgnoreAction);
  EXPECT_EQ(dragEnter(QUrl(QStringLiteral("https://example.org/page"))), Qt::CopyAction);
}

}  // namespace
}  // namespace quintrel

// Finding in the shown file, in the window: F3 and Shift+F3 through the highlighted key values, the
// find bar with its counter, letter case, Esc, both viewers, one file after another, and keys that
// do nothing while no found file is shown.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <chrono>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

#include "core/cp1251.h"
#include "main/fmMain.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/qt/support/fake_dialogs.h"
#include "tests/qt/support/found_files.h"
#include "tests/qt/support/shown_text.h"
#include "widgets/find_bar.h"
#include "widgets/large_file_view.h"
#include "widgets/rich_viewer.h"

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using quintrel::LargeFileView;
using quintrel::LineRange;

std::string cp1251(const char* utf8) { return quintrel::cp1251::fromUtf8(utf8).text; }

// 300 lines; the key value "error" as a word on lines 250 and 290 only, Cyrillic on 10, 280, 295.
std::string smallLog() {
  std::string log;
  for (int line = 0; line < 300; ++line) {
    std::string text = "line " + std::to_string(line) + " errors";
    if (line == 10) text += cp1251(" Ошибка диска");
    if (line == 250) text += " disk error 7";
    if (line == 280) text += cp1251(" ОШИБКА");
    if (line == 290) text += " ERROR";
    if (line == 295) text += cp1251(" с ошибками");
    log += text + "\r\n";
  }
  return log;
}

// Just over the size shown read-only: "error" as a word on every 997th line, "Сбой" on every
// 1500th, "СБОЙ" on every 2000th.
std::string largeLog(std::uint64_t* errors, std::uint64_t* failures, std::uint64_t* upperFailures) {
  std::string log;
  *errors = *failures = *upperFailures = 0;
  for (int line = 1; log.size() <= LargeFileView::kMinFileBytes; ++line) {
    log += "2024-05-01 worker " + std::to_string(line);
    if (line % 997 == 0) {
      log += " disk error";
      ++*errors;
    } else {
      log += " errors";
    }
    if (line % 1500 == 0) {
      log += cp1251(" Сбой");
      ++*failures;
    }
    if (line % 2000 == 0) {
      log += cp1251(" СБОЙ");
      ++*upperFailures;
    }
    log += "\n";
  }
  return log;
}

// Whether the widget shows both the highlight's yellow and the find mark's frame inside the box.
bool showsHighlightAndFindMark(QWidget* viewport, const QRect& box) {
  const QImage shot = viewport->grab().toImage();
  bool yellow = false;
  bool frame = false;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (!shot.rect().contains(x, y)) continue;
      const QColor colour = shot.pixelColor(x, y);
      yellow = yellow || colour == QColor(Qt::yellow);
      frame = frame || colour == QColor(0, 90, 220);
    }
  }
  return yellow && frame;
}

class FindWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(900, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.lbValues->clear();
    window.lbValues->addItems({QStringLiteral("error")});
    window.chbKeyWords->setChecked(true);
    window.chbCaseSens->setChecked(false);
  }

  void listAndSelect(const std::string& path) { quintrel::testing::listAndSelectFoundFile(window, path); }

  // A key pressed in the control that has the focus.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
  }

  static bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Where a text occurs in the decoded small log: the offset of its nth occurrence.
  static qsizetype offsetOf(const QString& text, const QString& part, int nth = 0) {
    qsizetype at = -1;
    for (int i = 0; i <= nth; ++i) at = text.indexOf(part, at + 1);
    return at;
  }

  QString selected() const { return window.RV->textCursor().selectedText(); }
  int selectionStart() const { return window.RV->textCursor().selectionStart(); }
  QString keyCounter() const { return window.SBnameCount->isVisible() ? window.SBnameCount->text() : QString(); }
  QString findCounter() const { return window.PanFind->LabelFindCount->text(); }
  QString largeSelected() const {
    const auto [from, to] = window.RVLarge->selection();
    if (from.line != to.line) return QString();
    const auto line = window.RVLarge->shownLines(from.line, 1).at(0).text;
    return line.mid(static_cast<qsizetype>(from.column), static_cast<qsizetype>(to.column - from.column));
  }

  quintrel::test::TempDir temp;
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  quintrel::test::TempDir appData;
  TfmMain window{dialogs, shell, appData.path()};
};

TEST_F(FindWindowTest, F3StepsThroughTheHighlightsAndWraps) {
  listAndSelect(temp.write("small.log", smallLog()));
  const QString text = window.RV->toPlainText();
  const qsizetype first = offsetOf(text, QStringLiteral("disk error")) + 5;
  const qsizetype second = offsetOf(text, QStringLiteral("ERROR"));
  // Opened from its top, with the count of its highlights.
  EXPECT_EQ(window.RV->textCursor().position(), 0);
  EXPECT_EQ(window.RV->verticalScrollBar()->value(), 0);
  EXPECT_EQ(keyCounter(), QStringLiteral("Вхождений ключевых значений: 2"));

  window.RV->setFocus();
  press(Qt::Key_F3);
  EXPECT_EQ(selectionStart(), first);
  EXPECT_EQ(selected(), QStringLiteral("error"));
  EXPECT_GT(window.RV->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(window.RV->viewport()->rect().contains(window.RV->cursorRect()));
  EXPECT_EQ(keyCounter(), QStringLiteral("Вхождение ключевых значений 1 из 2"));
  press(Qt::Key_F3);
  EXPECT_EQ(selectionStart(), second);
  EXPECT_EQ(keyCounter(), QStringLiteral("Вхождение ключевых значений 2 из 2"));
  press(Qt::Key_F3);
  EXPECT_EQ(selectionStart(), first);
  press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(selectionStart(), second);
  press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(selectionStart(), first);

  // Text typed before the occurrences moves them; F3 still lands on them.
  QTextCursor start(window.RV->document());
  window.RV->setTextCursor(start);
  QTest::keyClicks(window.RV, "abc");
  press(Qt::Key_F3);
  EXPECT_EQ(selectionStart(), first + 3);
  EXPECT_EQ(selected(), QStringLiteral("error"));

  // From the file list too; without highlighting there is nothing to step to and no counter.
  window.lbFiles->setFocus();
  press(Qt::Key_F3);
  EXPECT_EQ(selectionStart(), second + 3);
  window.chbKeyWords->setChecked(false);
  listAndSelect(temp.write("plain.log", smallLog()));
  EXPECT_EQ(keyCounter(), QString());
  press(Qt::Key_F3);
  EXPECT_FALSE(window.RV->textCursor().hasSelection());
}

TEST_F(FindWindowTest, FindBarFindsCyrillicAndLatinWithOrWithoutLetterCase) {
  listAndSelect(temp.write("small.log", smallLog()));
  const QString text = window.RV->toPlainText();
  window.RV->setFocus();
  press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(window.PanFind->isVisible());
  EXPECT_TRUE(window.PanFind->edFind->hasFocus());
  EXPECT_EQ(window.RV->textCursor().position(), 0);

  // Typing finds the first match after the caret; Enter and Shift+Enter step with wrapping.
  window.PanFind->edFind->setText(QStringLiteral("ошибк"));
  EXPECT_EQ(findCounter(), QStringLiteral("1 из 3"));
  EXPECT_EQ(selectionStart(), offsetOf(text, QStringLiteral("Ошибка")));
  press(Qt::Key_Return);
  EXPECT_EQ(findCounter(), QStringLiteral("2 из 3"));
  EXPECT_EQ(selected(), QStringLiteral("ОШИБК"));
  press(Qt::Key_F3);
  EXPECT_EQ(selected(), QStringLiteral("ошибк"));
  press(Qt::Key_Return);
  EXPECT_EQ(findCounter(), QStringLiteral("1 из 3"));
  press(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(findCounter(), QStringLiteral("3 из 3"));
  press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(findCounter(), QStringLiteral("2 из 3"));

  window.PanFind->chbFindCase->setChecked(true);
  EXPECT_EQ(findCounter(), QStringLiteral("1 из 1"));
  EXPECT_EQ(selected(), QStringLiteral("ошибк"));
  window.PanFind->edFind->setText(QStringLiteral("Error"));
  EXPECT_EQ(findCounter(), QStringLiteral("Не найдено"));
  // Found again from where the selection starts: the first "errors" after line 295.
  window.PanFind->chbFindCase->setChecked(false);
  EXPECT_EQ(findCounter(), QStringLiteral("299 из 302"));  // 300 "errors", "error" and "ERROR"

  // A match inside a highlight keeps the highlight visible under its mark.
  window.PanFind->edFind->setText(QStringLiteral("disk error"));
  EXPECT_EQ(findCounter(), QStringLiteral("1 из 1"));
  QTextCursor highlight(window.RV->document());
  highlight.setPosition(static_cast<int>(offsetOf(text, QStringLiteral("disk error")) + 5));
  window.RV->setTextCursor(highlight);
  QApplication::processEvents();
  const QRect at = window.RV->cursorRect();
  EXPECT_TRUE(showsHighlightAndFindMark(window.RV->viewport(), QRect(at.left(), at.top(), 40, at.height())));

  // An empty box steps through the key values again; Esc closes the bar, back to the viewer.
  window.PanFind->edFind->clear();
  EXPECT_EQ(findCounter(), QString());
  press(Qt::Key_F3);
  EXPECT_EQ(selected(), QStringLiteral("error"));
  window.PanFind->edFind->setText(QStringLiteral("line 1 "));
  press(Qt::Key_Escape);
  EXPECT_FALSE(window.PanFind->isVisible());
  EXPECT_TRUE(window.RV->hasFocus());
  EXPECT_EQ(window.RV->findMatchCount().found, 0u);
  EXPECT_EQ(selected(), QStringLiteral("line 1 "));
  press(Qt::Key_F3);
  EXPECT_EQ(selectionStart(), offsetOf(text, QStringLiteral("disk error")) + 5);
}

TEST_F(FindWindowTest, FindControlsHaveRussianNamesAndHints) {
  const auto isRussian = [](const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'А' && c <= u'я'; });
  };
  quintrel::FindBar& bar = *window.PanFind;
  const QList<QWidget*> controls = {bar.edFind, bar.chbFindCase, bar.btFindPrev, bar.btFindNext, bar.btFindClose};
  for (QWidget* control : controls) {
    EXPECT_TRUE(isRussian(control->accessibleName())) << control->objectName().toStdString();
    EXPECT_TRUE(isRussian(control->toolTip())) << control->objectName().toStdString();
    EXPECT_EQ(control->accessibleDescription(), control->toolTip()) << control->objectName().toStdString();
  }
  // The counters are read out as the count they show, and have a hint.
  for (QLabel* counter : {bar.LabelFindCount, window.SBnameCount}) {
    counter->setText(QStringLiteral("3 из 41"));
    EXPECT_EQ(quintrel::testing::shownText(counter), QStringLiteral("3 из 41"));
    EXPECT_TRUE(isRussian(counter->toolTip())) << counter->objectName().toStdString();
  }
}

TEST_F(FindWindowTest, KeysDoNothingWhileNoFoundFileIsShown) {
  // The read-me shown at start.
  window.ShowReadMe();
  window.RV->setFocus();
  press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(window.PanFind->isVisible());
  press(Qt::Key_F3);
  EXPECT_FALSE(window.RV->textCursor().hasSelection());
  EXPECT_EQ(keyCounter(), QString());

  const std::string gone = temp / "gone.log";
  listAndSelect(gone);
  ASSERT_EQ(window.RV->toPlainText(), QString::fromUtf8("Файл не найден!"));
  window.RV->setFocus();
  press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(window.PanFind->isVisible());
  press(Qt::Key_F3);
  EXPECT_FALSE(window.RV->textCursor().hasSelection());
  EXPECT_EQ(keyCounter(), QString());

  // A bar left open from a shown file finds nothing in the missing-file text.
  listAndSelect(temp.write("small.log", smallLog()));
  window.RV->setFocus();
  press(Qt::Key_F, Qt::ControlModifier);
  window.PanFind->edFind->setText(QStringLiteral("line"));
  EXPECT_EQ(findCounter(), QStringLiteral("1 из 300"));
  listAndSelect(gone);
  EXPECT_EQ(findCounter(), QString());
  press(Qt::Key_Return);
  press(Qt::Key_F3);
  EXPECT_FALSE(window.RV->textCursor().hasSelection());
  window.PanFind->edFind->setText(QStringLiteral("Файл"));
  EXPECT_FALSE(window.RV->textCursor().hasSelection());
  EXPECT_EQ(findCounter(), QString());
}

TEST_F(FindWindowTest, LargeViewStepsCountsAndFindsAndTheBarFollowsTheNextFile) {
  std::uint64_t errors = 0;
  std::uint64_t failures = 0;
  std::uint64_t upperFailures = 0;
  const std::string big = temp.write("big.log", largeLog(&errors, &failures, &upperFailures));
  listAndSelect(big);
  LargeFileView& view = *window.RVLarge;
  ASSERT_TRUE(view.isVisible());
  EXPECT_EQ(view.firstVisibleLine(), 0u);
  const std::uint64_t lastLine = errors * 997 - 1;
  // Shift+F3 at once wraps to the last occurrence, which the count may not have reached yet: the
  // step is made when it has.
  view.setFocus();
  press(Qt::Key_F3, Qt::ShiftModifier);
  ASSERT_TRUE(waitUntil([&] { return view.selection().first.line == lastLine; }));
  view.moveCaretToStart();
  ASSERT_TRUE(waitUntil([&] { return view.keyOccurrenceCount().complete; }));
  QApplication::processEvents();
  EXPECT_EQ(view.keyOccurrenceCount().found, errors);
  EXPECT_EQ(keyCounter(), QStringLiteral("Вхождение ключевых значений %1 из %1").arg(errors));

  press(Qt::Key_F3);
  EXPECT_EQ(view.selection().first, (quintrel::TextPoint{996, 27}));
  EXPECT_EQ(largeSelected(), QStringLiteral("error"));
  const auto shows = [&](std::uint64_t line) {
    return view.firstVisibleLine() <= line && line < view.firstVisibleLine() + view.visibleLineCount();
  };
  EXPECT_TRUE(shows(996));
  press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(view.selection().first.line, lastLine);
  EXPECT_TRUE(shows(lastLine));
  EXPECT_EQ(keyCounter(), QStringLiteral("Вхождение ключевых значений %1 из %1").arg(errors));

  // The find bar: Cyrillic with and without letter case, counted over the whole file.
  press(Qt::Key_F, Qt::ControlModifier);
  window.PanFind->edFind->setText(QStringLiteral("сбой"));
  ASSERT_TRUE(waitUntil([&] { return view.findMatchCount().complete; }));
  QApplication::processEvents();
  EXPECT_EQ(view.findMatchCount().found, failures + upperFailures);
  EXPECT_EQ(largeSelected().toUpper(), QStringLiteral("СБОЙ"));
  window.PanFind->chbFindCase->setChecked(true);
  ASSERT_TRUE(waitUntil([&] { return view.findMatchCount().complete; }));
  EXPECT_EQ(view.findMatchCount().found, 0u);
  window.PanFind->edFind->setText(QStringLiteral("СБОЙ"));
  ASSERT_TRUE(waitUntil([&] { return view.findMatchCount().complete; }));
  QApplication::processEvents();
  EXPECT_EQ(view.findMatchCount().found, upperFailures);
  EXPECT_EQ(findCounter(), QStringLiteral("1 из %1").arg(upperFailures));
  EXPECT_EQ(view.selection().first.line, 1999u);
  press(Qt::Key_Return);
  EXPECT_EQ(view.selection().first.line, 3999u);
  EXPECT_TRUE(shows(3999));
  EXPECT_EQ(findCounter(), QStringLiteral("2 из %1").arg(upperFailures));

  // The mark of a match and the highlight both show where they meet.
  window.PanFind->edFind->setText(QStringLiteral("disk error"));
  ASSERT_TRUE(waitUntil([&] { return view.findMatchCount().complete; }));
  EXPECT_EQ(view.findMatchCount().found, errors);
  // Out of the selection, which has colours of its own.
  view.moveCaretToStart();
  view.scrollToLine(990);
  view.viewport()->repaint();
  const int row = static_cast<int>(996 - view.firstVisibleLine());
  const int lineHeight = QFontMetrics(view.font()).lineSpacing();
  EXPECT_TRUE(showsHighlightAndFindMark(view.viewport(), QRect(0, row * lineHeight, view.viewport()->width(), lineHeight + 8)));

  // With the bar open, the next file is searched at once, from its top.
  window.PanFind->edFind->setText(QStringLiteral("ошибк"));
  window.PanFind->chbFindCase->setChecked(false);
  listAndSelect(temp.write("small.log", smallLog()));
  ASSERT_TRUE(window.RV->isVisible());
  EXPECT_EQ(window.RV->textCursor().position(), 0);
  EXPECT_EQ(findCounter(), QStringLiteral("0 из 3"));
  window.PanFind->edFind->setFocus();
  press(Qt::Key_Return);
  EXPECT_EQ(findCounter(), QStringLiteral("1 из 3"));
  listAndSelect(big);
  ASSERT_TRUE(waitUntil([&] { return view.findMatchCount().complete; }));
  QApplication::processEvents();
  EXPECT_EQ(findCounter(), QStringLiteral("Не найдено"));
}

// An occurrence far to the right of a long line is scrolled into view sideways, and back again for
// one at a line's start.
TEST_F(FindWindowTest, LargeViewScrollsSidewaysToAnOccurrence) {
  std::string log;
  for (int line = 0; log.size() <= LargeFileView::kMinFileBytes; ++line) {
    if (line == 3000)
      log += std::string(6000, 'x') + " error\n";
    else if (line == 6000)
      log += "error at the start\n";
    else
      log += "2024-05-01 worker " + std::to_string(line) + " errors\n";
  }
  listAndSelect(temp.write("wide.log", log));
  LargeFileView& view = *window.RVLarge;
  view.setFocus();
  press(Qt::Key_F3);
  ASSERT_EQ(view.selection().first, (quintrel::TextPoint{3000, 6001}));
  const int sideways = view.horizontalScrollBar()->value();
  EXPECT_GT(sideways, 0);
  // The occurrence lies within the view.
  const qreal before = QFontMetricsF(view.font()).horizontalAdvance(QString(6000, u'x') + u' ');
  EXPECT_LT(sideways, before);
  EXPECT_GT(sideways + view.viewport()->width(), before + 60);
  press(Qt::Key_F3);
  EXPECT_EQ(view.selection().first, (quintrel::TextPoint{6000, 0}));
  EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

}  // namespace

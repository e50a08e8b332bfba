// Found files too large for the editable viewer, in the window: the read-only view chosen by size,
// the status bar, one file after another, select all and copy, and a scan that shows one.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTest>
#include <chrono>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

#include "main/fmMain.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/qt/support/fake_dialogs.h"
#include "tests/qt/support/found_files.h"
#include "widgets/large_file_view.h"
#include "widgets/rich_viewer.h"

// Gives gtest a readable form of QString values in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using quintrel::LargeFileView;

// A log just over the size shown read-only, "error" as a word on every 1000th line.
std::string largeLog(const std::string& firstLine) {
  // Adds CR LF lines until the size first exceeds kMinFileBytes, so the file is just over the size
  // for the read-only view. Every line whose number is a multiple of 1000 ends in " disk error",
  // where "error" is a whole word. Every other line ends in " errors", which is not.
  std::string content = firstLine + "\r\n";
  for (int line = 1; content.size() <= LargeFileView::kMinFileBytes; ++line)
    content += "2024-05-01 worker " + std::to_string(line) + (line % 1000 ? " errors\r\n" : " disk error\r\n");
  return content;
}

class LargeFileWindowTest : public ::testing::Test {
 protected:
  // Each test starts with the window shown, the key list holding only "error", and the two check
  // boxes set before any file is listed.
  void SetUp() override {
    window.resize(900, 600);
    window.show();
    window.lbValues->clear();
    window.lbValues->addItems({QStringLiteral("error")});
    window.chbKeyWords->setChecked(true);
    window.chbCaseSens->setChecked(false);
  }

  void listAndSelect(const std::string& path) { quintrel::testing::listAndSelectFoundFile(window, path); }

  // The same event-serving loop as in the view tests, but with a 10-second deadline.
  static bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // A hidden note reads as empty, so tests compare with an empty QString whether the label is
  // hidden or blank.
  QString note() const { return window.SBnameNote->isVisible() ? window.SBnameNote->text() : QString(); }

  quintrel::test::TempDir temp;
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  quintrel::test::TempDir appData;
  // The window is declared last, so its dialogs, shell and application-data folder are built
  // before it and destroyed after it.
  TfmMain window{dialogs, shell, appData.path()};
};

TEST_F(LargeFileWindowTest, LargeFileIsShownReadOnlyFromItsTopWithHighlights) {
  const std::string content = largeLog("first error line");
  const std::string path = temp.write("big.log", content);
  listAndSelect(path);

  EXPECT_TRUE(window.RVLarge->isVisible());
  EXPECT_FALSE(window.RV->isVisible());
  EXPECT_EQ(window.SBnamePanel->text(), QString::fromStdString(path));
  EXPECT_TRUE(note().startsWith(QStringLiteral("Только чтение: файл слишком велик для правки")));
  EXPECT_EQ(window.RVLarge->firstVisibleLine(), 0u);
  const auto top = window.RVLarge->shownLines(0, 1);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].text, QStringLiteral("first error line"));
  // "error" in "first error line" starts at column 6.
  EXPECT_EQ(top[0].highlights, (std::vector<quintrel::TextRange>{{6, 5}}));
  // No busy cursor is left behind once the large file is shown.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The status note gets a line count once indexing is done.
  ASSERT_TRUE(waitUntil([&] { return note().contains(QStringLiteral("строк:")); }));
  const std::uint64_t lines = window.RVLarge->progress().lines;
  // The content ends with CR LF, so after the last break there is one more, empty line: the line
  // count is the LF count plus 1.
  EXPECT_EQ(lines, static_cast<std::uint64_t>(std::count(content.begin(), content.end(), '\n')) + 1);

  // Select all from the pop-up menu, copy with Ctrl+C in the view.
  window.RVLarge->setFocus();
  window.mSelAll->trigger();
  QTest::keyClick(window.RVLarge, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QGuiApplication::clipboard()->text();
  // Each of the lines - 1 CR LF pairs loses its CR. For example, "a\r\nb\r\n" is 6 bytes and 3
  // lines, and copies as 4 characters: 6 - 3 + 1.
  EXPECT_EQ(copied.size(), static_cast<qsizetype>(content.size() - lines + 1));
  EXPECT_TRUE(copied.startsWith(QStringLiteral("first error line\n2024-05-01 worker 1 errors\n")));
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(LargeFileWindowTest, OneFileAfterAnotherPicksTheViewAndStopsTheIndexingOfTheLast) {
  const std::string big = temp.write("big.log", largeLog("big"));
  const std::string other = temp.write("other.log", largeLog("other") + largeLog("more"));
  const std::string small = temp.write("small.log", "small error\n");

  listAndSelect(big);
  listAndSelect(other);
  // The view follows the file clicked last, and only that one is indexed.
  EXPECT_EQ(window.RVLarge->shownLines(0, 1).at(0).text, QStringLiteral("other"));
  ASSERT_TRUE(waitUntil([&] { return window.RVLarge->progress().complete; }));
  // The finished index covers the whole second file, both logs together, so the first file's
  // indexing did not take its place.
  EXPECT_EQ(window.RVLarge->progress().fileBytes, largeLog("other").size() + largeLog("more").size());

  window.RVLarge->setFocus();
  listAndSelect(small);
  EXPECT_TRUE(window.RV->isVisible());
  EXPECT_FALSE(window.RVLarge->isVisible());
  // Focus moves to the editable viewer, though the read-only view had it before the switch.
  EXPECT_TRUE(window.RV->hasFocus());
  EXPECT_EQ(window.RVLarge->progress().lines, 0u);
  EXPECT_EQ(window.RV->toPlainText(), QStringLiteral("small error\n"));
  EXPECT_EQ(note(), QString());

  // A missing large file: the heading in the editable viewer; the status bar keeps the last path.
  listAndSelect(big);
  // The file is deleted after it has been selected once, so the second selection finds it missing.
  ASSERT_EQ(std::remove(big.c_str()), 0);
  listAndSelect(big);
  EXPECT_TRUE(window.RV->isVisible());
  EXPECT_EQ(window.RV->toPlainText(), QString::fromUtf8("Файл не найден!"));
  EXPECT_EQ(window.RVLarge->progress().lines, 0u);
  EXPECT_EQ(window.SBnamePanel->text(), QString::fromStdString(big));
  EXPECT_EQ(note(), QString());

  listAndSelect(other);
  // With no row selected, the click handler shows an empty editable viewer and clears the
  // read-only view.
  window.lbFiles->clearSelection();
  window.lbFilesClick();
  EXPECT_TRUE(window.RV->isVisible());
  EXPECT_TRUE(window.RV->document()->isEmpty());
  EXPECT_EQ(window.RVLarge->progress().lines, 0u);
}

TEST_F(LargeFileWindowTest, ScanShowsALargeFirstHitAndGoesOn) {
  temp.write("scan/a.log", largeLog("first hit error"));
  for (int file = 0; file < 50; ++file) temp.write("scan/more/f" + std::to_string(file) + ".log", "error\n");
  window.ScanDir = QString::fromStdString(temp / "scan");
  window.lbExtensions->clear();
  window.lbExtensions->addItems({QStringLiteral("*.log")});
  window.btScanClick();

  // The 50 small files under scan/more are listed along with the large one.
  EXPECT_EQ(window.lbFiles->count(), 51);
  EXPECT_TRUE(window.RVLarge->isVisible());
  EXPECT_EQ(window.RVLarge->shownLines(0, 1).at(0).text, QStringLiteral("first hit error"));
  // Only one highlight on the top line: "error" in "first hit error".
  EXPECT_EQ(window.RVLarge->shownLines(0, 1).at(0).highlights.size(), 1u);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace

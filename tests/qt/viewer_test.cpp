// Showing the selected found file in the window's viewer, the read-me at start, and the viewer's
// pop-up menu.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/fmMain.h"
#include "main/window_rules.h"
#include "tests/platform/support/temp_dir.h"
#include "widgets/dialogs.h"
#include "tests/qt/support/fake_dialogs.h"
#include "tests/qt/support/found_files.h"
#include "tests/qt/support/shown_text.h"
#include "widgets/shell_services.h"
#include "widgets/rich_viewer.h"

// Lets gtest print QString values as text in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// The viewer's text for a path that cannot be shown as a file. It is compared both for a removed
// file and for a folder.
const QString kNotFound = QString::fromUtf8("Файл не найден!");

// QTextCursor::charFormat gives the format of the character before the cursor, so the cursor goes
// one past position to read the character at position itself.
QTextCharFormat formatAt(QTextDocument* document, int position) {
  QTextCursor cursor(document);
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

// Only the key-value style counts: bold and a yellow background together. Either one alone fails.
bool isHighlighted(const QTextCharFormat& format) {
  return format.fontWeight() == QFont::Bold && format.background().color() == Qt::yellow;
}

class ViewerTest : public ::testing::Test {
 protected:
  // Every test then knows its key values, "error" ahead of "disk error", with highlighting on and
  // letter case ignored.
  void SetUp() override {
    window.resize(900, 600);
    window.show();
    window.lbValues->clear();
    window.lbValues->addItems({QStringLiteral("error"), QStringLiteral("disk error")});
    window.chbKeyWords->setChecked(true);
    window.chbCaseSens->setChecked(false);
  }

  // list only puts a path in the found-file list. listAndSelect also selects it, which is what the
  // tests rely on for the viewer to show the file.
  int list(const std::string& path) { return quintrel::testing::listFoundFile(window, path); }
  void listAndSelect(const std::string& path) { quintrel::testing::listAndSelectFoundFile(window, path); }

  // Clicks the centre of the row's on-screen rectangle, so the click goes through the list's own
  // mouse handling, including on a row already selected.
  void click(int row) {
    QTest::mouseClick(window.lbFiles->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window.lbFiles->visualRect(window.lbFiles->model()->index(row, 0)).center());
  }

  QString shownText() const { return window.RV->toPlainText(); }
  QString status() const { return window.SBnamePanel->text(); }

  quintrel::test::TempDir temp;
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  quintrel::test::TempDir appData;
  // Members are built in declaration order, so dialogs, shell and the app-data folder exist before
  // the window is built from them.
  TfmMain window{dialogs, shell, appData.path()};
};

TEST_F(ViewerTest, ShowsTheFileHighlightedFromItsTopLeft) {
  std::string content = "disk error and errors\r\n";
  // Four hundred lines give the view room to scroll down, and the 500-character line room to
  // scroll right, so the zero scroll values checked below mean something.
  for (int line = 0; line < 400; ++line) content += "line " + std::to_string(line) + "\r\n";
  content += std::string(500, 'x') + " ERROR\r\n";
  const std::string path = temp.write("a.log", content);
  listAndSelect(path);

  EXPECT_EQ(status(), QString::fromStdString(path));
  // Counting 403: the first line, 400 numbered lines, the long line, and the empty block after the
  // final break. Each \r\n counts as one break.
  EXPECT_EQ(window.RV->document()->blockCount(), 403);
  QTextDocument* document = window.RV->document();
  // "error" comes first in the list, so "disk error" would cross the edge of its highlight.
  EXPECT_FALSE(isHighlighted(formatAt(document, 0)));
  // In "disk error and errors", 5..9 is "error", 0 and 10 lie outside it, and 15 starts "errors",
  // a longer word.
  EXPECT_TRUE(isHighlighted(formatAt(document, 5)));
  EXPECT_TRUE(isHighlighted(formatAt(document, 9)));
  EXPECT_FALSE(isHighlighted(formatAt(document, 10)));
  EXPECT_FALSE(isHighlighted(formatAt(document, 15)));  // "errors"
  // This ERROR sits past column 500, so a match far right of the first screen is still
  // highlighted. Letter case is ignored here.
  const int farRight = shownText().lastIndexOf(QStringLiteral("ERROR"));
  EXPECT_TRUE(isHighlighted(formatAt(document, farRight)));

  // Pending events run first, so any queued scrolling would show up in the checks that the view
  // stays at its top-left.
  QApplication::processEvents();
  EXPECT_EQ(window.RV->textCursor().position(), 0);
  EXPECT_EQ(window.RV->verticalScrollBar()->value(), 0);
  EXPECT_EQ(window.RV->horizontalScrollBar()->value(), 0);
  // Loading leaves no override cursor set.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ViewerTest, CyrillicKeyValuesFoldAgainstAWindows1251File) {
  window.lbValues->clear();
  window.lbValues->addItems({QStringLiteral("disk error"), QStringLiteral("error"), QStringLiteral("ошибка")});
  // "Ошибка в строке ошибка", then a NUL byte, in Windows-1251.
  listAndSelect(temp.write("d.log", std::string("\xCE\xF8\xE8\xE1\xEA\xE0 \xE2 \xF1\xF2\xF0\xEE\xEA\xE5 "
                                                "\xEE\xF8\xE8\xE1\xEA\xE0\r\nnul\0 error\r\n", 36)));
  // The final line break ends in an empty line, as in every display of a file.
  EXPECT_EQ(shownText(), QStringLiteral("Ошибка в строке ошибка\nnul? error\n"));
  QTextDocument* document = window.RV->document();
  // In "Ошибка в строке ошибка\nnul? error\n", 0 is the capitalized word, 7 the one-letter word,
  // 16 the lowercase repeat, and 28 the "error" that follows the NUL shown as "?".
  EXPECT_TRUE(isHighlighted(formatAt(document, 0)));
  EXPECT_FALSE(isHighlighted(formatAt(document, 7)));
  EXPECT_TRUE(isHighlighted(formatAt(document, 16)));
  EXPECT_TRUE(isHighlighted(formatAt(document, 28)));
}

// The stretches shown in the highlight style, as (start, length).
std::vector<std::pair<int, int>> highlightedRanges(QTextDocument* document) {
  std::vector<std::pair<int, int>> ranges;
  const QString text = document->toPlainText();
  for (int position = 0; position < text.size(); ++position) {
    if (text[position] == u'\n' || !isHighlighted(formatAt(document, position))) continue;
    // A character right after the current run extends it. Any gap, a skipped line break included,
    // starts a new run, so each whole word comes out as one (start, length) pair.
    if (!ranges.empty() && ranges.back().first + ranges.back().second == position) {
      ++ranges.back().second;
    } else {
      ranges.emplace_back(position, 1);
    }
  }
  return ranges;
}

// Each QChar is one UTF-16 code unit written as two bytes in the chosen order. No byte-order mark
// is added.
std::string utf16Bytes(const QString& text, bool bigEndian) {
  std::string out;
  for (const QChar c : text) {
    const char low = static_cast<char>(c.unicode() & 0xFF);
    const char high = static_cast<char>(c.unicode() >> 8);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

TEST_F(ViewerTest, WithTheEncodingsOnUnicodeFilesAreDecodedAndHighlightedByWholeWords) {
  window.lbValues->clear();
  window.lbValues->addItems({QStringLiteral("ошибка"), QStringLiteral("σφάλμα"), QStringLiteral("ёж")});
  window.chbUtf->setChecked(true);
  // "ошибкам" and "Ёжик" are longer words; "„ошибка“" is set off by delimiters of the code page.
  // A NUL character shows as "?"; it lies past the start that tells UTF-16 without a mark.
  const QString text =
      QStringLiteral("12:00 ОШИБКА: ошибкам σφάλμα „ошибка“\r\nЁЖ Ёжик ёж\r\n12:01 nothing to report\r\nnul\u0000\r\n");
  const QString shown =
      QStringLiteral("12:00 ОШИБКА: ошибкам σφάλμα „ошибка“\nЁЖ Ёжик ёж\n12:01 nothing to report\nnul?\n");
  // ОШИБКА at 6, σφάλμα at 22, ошибка inside the quotes at 30, ЁЖ at 38 and ёж at 46.
  const std::vector<std::pair<int, int>> expected = {{6, 6}, {22, 6}, {30, 6}, {38, 2}, {46, 2}};
  struct File {
    const char* name;
    std::string bytes;
    const char* encoding;
  };
  const QByteArray utf8 = text.toUtf8();
  // The same text five ways: UTF-8 with and without a mark, UTF-16 in both byte orders with a
  // mark, and UTF-16 LE with no mark, which must still be recognized and named.
  const std::vector<File> files = {
      {"u8.log", std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())), "UTF-8"},
      {"u8bom.log", "\xEF\xBB\xBF" + std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())), "UTF-8"},
      {"le.log", "\xFF\xFE" + utf16Bytes(text, false), "UTF-16 LE"},
      {"be.log", "\xFE\xFF" + utf16Bytes(text, true), "UTF-16 BE"},
      {"bare.log", utf16Bytes(text, false), "UTF-16 LE"},
  };
  for (const File& file : files) {
    // One window reads all five in turn, so the encoding panel is checked as it changes from file
    // to file.
    listAndSelect(temp.write(file.name, file.bytes));
    EXPECT_EQ(shownText(), shown) << file.name;
    EXPECT_EQ(highlightedRanges(window.RV->document()), expected) << file.name;
    EXPECT_TRUE(window.SBnameEncoding->isVisible()) << file.name;
    EXPECT_EQ(window.SBnameEncoding->text(), QString::fromLatin1(file.encoding)) << file.name;
  }
  // Windows-1251 text, and ASCII, still read as the code page.
  listAndSelect(temp.write("cp.log", "\xEE\xF8\xE8\xE1\xEA\xE0 \xB8\xE6\r\n"));
  EXPECT_EQ(shownText(), QStringLiteral("ошибка ёж\n"));
  // The six-letter word at 0 and the two-letter word at 7, after one space.
  EXPECT_EQ(highlightedRanges(window.RV->document()), (std::vector<std::pair<int, int>>{{0, 6}, {7, 2}}));
  EXPECT_EQ(window.SBnameEncoding->text(), QStringLiteral("Windows-1251"));

  // Off, a UTF-8 file is read as the code page, as it always was, and no encoding is shown.
  window.chbUtf->setChecked(false);
  listAndSelect(temp.write("u8off.log", "ёж\n"));
  // Each of the four UTF-8 bytes shows as its own code-page character, so two letters become four
  // and no key value matches.
  EXPECT_EQ(shownText(), QStringLiteral("С‘Р¶\n"));
  EXPECT_TRUE(highlightedRanges(window.RV->document()).empty());
  EXPECT_FALSE(window.SBnameEncoding->isVisible());
}

TEST_F(ViewerTest, KeyWordFilterOffShowsNoHighlight) {
  // "error" stays a key value; only the switch is off.
  window.chbKeyWords->setChecked(false);
  listAndSelect(temp.write("a.log", "error"));
  EXPECT_EQ(shownText(), QStringLiteral("error"));
  EXPECT_FALSE(isHighlighted(formatAt(window.RV->document(), 0)));
}

TEST_F(ViewerTest, MissingFileShowsTheHeadingAndKeepsTheStatusText) {
  const std::string shown = temp.write("shown.log", "text");
  listAndSelect(shown);
  const std::string gone = temp.write("gone.log", "text");
  std::remove(gone.c_str());

  // A removed file and a folder with a file-like name both count as not found.
  for (const std::string& path : {gone, temp.mkdir("folder.log")}) {
    listAndSelect(path);
    EXPECT_EQ(shownText(), kNotFound);
    const QTextCharFormat heading = formatAt(window.RV->document(), 0);
    EXPECT_EQ(heading.font().pointSize(), 24);
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    EXPECT_EQ(heading.foreground().color(), Qt::red);
    // The status keeps the path of the last file actually shown, not the path that failed.
    EXPECT_EQ(status(), QString::fromStdString(shown));
  }
}

TEST_F(ViewerTest, EmptyListOrNoSelectionClearsTheViewerOnly) {
  const std::string path = temp.write("a.log", "text");
  listAndSelect(path);
  window.lbFiles->clearSelection();
  // The click handler is called directly, as a click would call it, with nothing selected.
  window.lbFilesClick();
  EXPECT_TRUE(window.RV->document()->isEmpty());

  listAndSelect(path);
  window.lbFiles->clear();
  window.lbFilesClick();
  EXPECT_TRUE(window.RV->document()->isEmpty());
  // Emptying the list clears only the viewer; the status keeps the last shown path.
  EXPECT_EQ(status(), QString::fromStdString(path));
}

TEST_F(ViewerTest, EmptyFileShowsNothingButItsPath) {
  listAndSelect(temp.write("a.log", "text"));
  const std::string empty = temp.write("empty.log", "");
  listAndSelect(empty);
  EXPECT_TRUE(window.RV->document()->isEmpty());
  // Unlike a missing file, an empty one counts as shown: the viewer is cleared and the status
  // takes its path.
  EXPECT_EQ(status(), QString::fromStdString(empty));
}

TEST_F(ViewerTest, DuringAScanTheCursorIsLeftToTheScan) {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  window.IsScanning = true;
  listAndSelect(temp.write("a.log", "error"));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  // One restore then leaves no override cursor, which shows loading neither pushed a cursor of its
  // own nor popped the scan's.
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(shownText(), QStringLiteral("error"));
  window.IsScanning = false;
}

// Every click shows the file as it is now, also a click on the file already selected; a key
// that moves the selection shows the newly selected file.
TEST_F(ViewerTest, EveryClickShowsTheFileAgain) {
  window.chbKeyWords->setChecked(false);
  const std::string grows = temp.write("grows.log", "first");
  // Only a path: the file does not exist yet, so it is listed while missing.
  const std::string comesBack = temp / "back.log";
  list(grows);
  list(comesBack);

  click(0);
  EXPECT_EQ(shownText(), QStringLiteral("first"));
  // The temporary stream is flushed and closed at the end of this statement, before the next click
  // reads the file.
  std::ofstream(grows, std::ios::app) << "\nsecond";
  click(0);
  EXPECT_EQ(shownText(), QStringLiteral("first\nsecond"));
  // Typing changes only the viewer's copy; the next click reloads from disk and drops the typed
  // text.
  QTest::keyClicks(window.RV, QStringLiteral("edit "));
  click(0);
  EXPECT_EQ(shownText(), QStringLiteral("first\nsecond"));

  click(1);
  EXPECT_EQ(shownText(), kNotFound);
  temp.write("back.log", "back");
  click(1);
  EXPECT_EQ(shownText(), QStringLiteral("back"));

  window.lbFiles->setFocus();
  // Up moves the selection from row 1 to row 0.
  QTest::keyClick(window.lbFiles, Qt::Key_Up);
  EXPECT_EQ(shownText(), QStringLiteral("first\nsecond"));
  EXPECT_EQ(status(), QString::fromStdString(grows));

  // A click below the items keeps the selection and the file shown.
  QTest::mouseClick(window.lbFiles->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(5, window.lbFiles->viewport()->height() - 5));
  EXPECT_GE(window.lbFiles->selectedRow(), 0);
  EXPECT_EQ(shownText(), QStringLiteral("first\nsecond"));
}

// Holds the process's address space to its present size and a little more.
class AddressSpaceLimit {
 public:
  // Reads VmSize, in kB, from /proc/self/status and sets the soft RLIMIT_AS to that plus headroom,
  // keeping the hard limit. applied() is false when no VmSize is found or setrlimit refuses the
  // value.
  explicit AddressSpaceLimit(rlim_t headroom) {
    getrlimit(RLIMIT_AS, &saved_);
    std::ifstream status("/proc/self/status");
    std::string field;
    rlim_t usedKiB = 0;
    // The file is read word by word, so the number follows its "VmSize:" token.
    while (status >> field) {
      if (field == "VmSize:") {
        status >> usedKiB;
        break;
      }
    }
    rlimit limited = saved_;
    // For a VmSize of 2,000,000 kB and 1 GiB headroom: 2,048,000,000 + 1,073,741,824 =
    // 3,121,741,824 bytes.
    limited.rlim_cur = usedKiB * 1024 + headroom;
    applied_ = usedKiB > 0 && setrlimit(RLIMIT_AS, &limited) == 0;
  }
  // Puts back the saved limits on leaving scope, whether or not the limit took effect.
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
  // A copy would restore the saved limits a second time.
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  bool applied() const { return applied_; }

 private:
  rlimit saved_{};
  bool applied_ = false;
};

TEST_F(ViewerTest, FileTooLargeForMemoryIsShownEmptyWithoutAMessage) {
  const std::string huge = temp.write("huge.log", "");
  // 4 << 30 is 4 GiB. truncate extends the file with a hole, so it takes no disk space.
  ASSERT_EQ(truncate(huge.c_str(), off_t{4} << 30), 0);  // sparse: it takes no room on disk
  list(temp.write("small.log", "error"));
  list(huge);
  // The small file is shown first, so the checks below prove the failed load cleared its text.
  click(0);
  {
    // 1 GiB of headroom is less than the 4 GiB file, so the whole file cannot be held in memory
    // while the limit holds.
    const AddressSpaceLimit limit(rlim_t{1} << 30);
    ASSERT_TRUE(limit.applied());
    click(1);
  }
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(window.RV->document()->isEmpty());
  EXPECT_EQ(status(), QString::fromStdString(huge));

  // The window keeps working after the failed load.
  click(0);
  EXPECT_EQ(shownText(), QStringLiteral("error"));
}

// The path bar shows a path as it is, never as markup.
TEST_F(ViewerTest, PathBarShowsMarkupInANameAsText) {
  const std::string path = temp.write("<b>x</b>.log", "text");
  listAndSelect(path);
  EXPECT_EQ(status(), QString::fromStdString(path));
  // Qualified so it calls the accessibility helper on the label, not the fixture's shownText,
  // which reads the viewer.
  EXPECT_EQ(quintrel::testing::shownText(window.SBnamePanel), QString::fromStdString(path));
}

TEST_F(ViewerTest, ReadMeIsShownWithoutHighlightsAndOnlyWhenPresent) {
  const QString before = status();
  window.RV->clearText();
  // Nothing named ReadMe.txt exists yet in this folder, so ShowReadMe leaves the cleared viewer
  // empty.
  window.AppDir = temp.path();
  window.ShowReadMe();
  EXPECT_TRUE(window.RV->document()->isEmpty());

  temp.write("ReadMe.txt", "\xCA\xE0\xEA error\r\nsecond line\r\n");
  window.ShowReadMe();
  EXPECT_EQ(shownText(), QString::fromUtf8("Как error\nsecond line\n"));
  // Position 4 starts "error", a key value, yet the read-me is not highlighted.
  EXPECT_FALSE(isHighlighted(formatAt(window.RV->document(), 4)));
  EXPECT_EQ(window.RV->textCursor().position(), 0);
  // Showing the read-me leaves the status text as it was.
  EXPECT_EQ(status(), before);
}

TEST(ReadMeLookup, BesideTheExecutableFirstThenThePackagesDocumentationFolder) {
  const struct {
    bool beside;
    bool besideIsFolder;
    bool installed;
    const char* found;
  } cases[] = {
      {true, false, false, "bin/ReadMe.txt"},
      {false, false, true, "bin/../share/doc/morvane-quintrel/ReadMe.txt"},
      {true, false, true, "bin/ReadMe.txt"},
      {false, true, true, "bin/../share/doc/morvane-quintrel/ReadMe.txt"},
      {false, false, false, ""},
  };
  // The rows show that a read-me beside the executable wins, that a folder of that name beside it
  // is passed over, and that finding neither gives an empty path.
  for (const auto& c : cases) {
    quintrel::test::TempDir root;
    root.mkdir("bin");
    if (c.beside) root.write("bin/ReadMe.txt", "beside");
    if (c.besideIsFolder) root.mkdir("bin/ReadMe.txt");
    if (c.installed) root.write("share/doc/morvane-quintrel/ReadMe.txt", "installed");
    // An empty found entry stands for no read-me, so the expected path is empty too.
    const std::string expected = *c.found ? root / c.found : std::string();
    // The three flags are streamed so a failure names its row.
    EXPECT_EQ(quintrel::readMePath(root / "bin"), expected)
        << c.beside << c.besideIsFolder << c.installed;
  }
}

TEST_F(ViewerTest, InstalledToolShowsTheReadMeFromItsDocumentationFolder) {
  window.RV->clearText();
  // From usr/bin, the documentation folder is reached through usr/bin/.., the same layout as the
  // installed case above.
  window.AppDir = temp.mkdir("usr/bin");
  temp.write("usr/share/doc/morvane-quintrel/ReadMe.txt", "installed read-me\r\n");
  window.ShowReadMe();
  EXPECT_EQ(shownText(), QStringLiteral("installed read-me\n"));
}

TEST_F(ViewerTest, PopupSelectsAllAndCopies) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("kept"));
  window.RV->clearText();
  window.mSelAll->trigger();
  window.mCopy->trigger();
  EXPECT_FALSE(window.RV->textCursor().hasSelection());
  // On an empty viewer, select-all and copy do nothing, and the clipboard keeps its text.
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

  listAndSelect(temp.write("a.log", "disk error\r\nline two"));
  window.mCopy->trigger();
  // Copy with nothing selected leaves the clipboard alone.
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
  window.mSelAll->trigger();
  window.mCopy->trigger();
  // The copied text has \n breaks and no final break, since the file has none.
  EXPECT_EQ(clipboard->text(), QStringLiteral("disk error\nline two"));
}

}  // namespace

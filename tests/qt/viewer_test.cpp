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
#include <QTextCursor>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "main/fmMain.h"
#include "main/window_rules.h"
#include "tests/platform/support/temp_dir.h"
#include "widgets/dialogs.h"
#include "tests/qt/support/fake_dialogs.h"
#include "widgets/shell_services.h"
#include "widgets/rich_viewer.h"

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

const QString kNotFound = QString::fromUtf8("Файл не найден!");

QTextCharFormat formatAt(QTextDocument* document, int position) {
  QTextCursor cursor(document);
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

bool isHighlighted(const QTextCharFormat& format) {
  return format.fontWeight() == QFont::Bold && format.background().color() == Qt::yellow;
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(900, 600);
    window.show();
    window.lbValues->clear();
    window.lbValues->addItems({QStringLiteral("error"), QStringLiteral("disk error")});
    window.chbKeyWords->setChecked(true);
    window.chbCaseSens->setChecked(false);
  }

  // Lists a found file as the scan does and selects it the way a click does.
  void listAndSelect(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    auto* item = new QListWidgetItem(QFile::decodeName(bytes));
    item->setData(Qt::UserRole, bytes);
    window.lbFiles->addItem(item);
    {
      const QSignalBlocker quiet(window.lbFiles);
      window.lbFiles->setCurrentItem(item);
    }
    window.lbFilesClick();
  }

  QString shownText() const { return window.RV->toPlainText(); }
  QString status() const { return window.SBnamePanel->text(); }

  quintrel::test::TempDir temp;
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  quintrel::test::TempDir appData;
  TfmMain window{dialogs, shell, appData.path()};
};

TEST_F(ViewerTest, ShowsTheFileHighlightedFromItsTopLeft) {
  std::string content = "disk error and errors\r\n";
  for (int line = 0; line < 400; ++line) content += "line " + std::to_string(line) + "\r\n";
  content += std::string(500, 'x') + " ERROR\r\n";
  const std::string path = temp.write("a.log", content);
  listAndSelect(path);

  EXPECT_EQ(status(), QString::fromStdString(path));
  EXPECT_EQ(window.RV->document()->blockCount(), 403);
  QTextDocument* document = window.RV->document();
  // "error" comes first in the list, so "disk error" would cross the edge of its highlight.
  EXPECT_FALSE(isHighlighted(formatAt(document, 0)));
  EXPECT_TRUE(isHighlighted(formatAt(document, 5)));
  EXPECT_TRUE(isHighlighted(formatAt(document, 9)));
  EXPECT_FALSE(isHighlighted(formatAt(document, 10)));
  EXPECT_FALSE(isHighlighted(formatAt(document, 15)));  // "errors"
  const int farRight = shownText().lastIndexOf(QStringLiteral("ERROR"));
  EXPECT_TRUE(isHighlighted(formatAt(document, farRight)));

  QApplication::processEvents();
  EXPECT_EQ(window.RV->textCursor().position(), 0);
  EXPECT_EQ(window.RV->verticalScrollBar()->value(), 0);
  EXPECT_EQ(window.RV->horizontalScrollBar()->value(), 0);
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
  EXPECT_TRUE(isHighlighted(formatAt(document, 0)));
  EXPECT_FALSE(isHighlighted(formatAt(document, 7)));
  EXPECT_TRUE(isHighlighted(formatAt(document, 16)));
  EXPECT_TRUE(isHighlighted(formatAt(document, 28)));
}

TEST_F(ViewerTest, KeyWordFilterOffShowsNoHighlight) {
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

  for (const std::string& path : {gone, temp.mkdir("folder.log")}) {
    listAndSelect(path);
    EXPECT_EQ(shownText(), kNotFound);
    const QTextCharFormat heading = formatAt(window.RV->document(), 0);
    EXPECT_EQ(heading.font().pointSize(), 24);
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    EXPECT_EQ(heading.foreground().color(), Qt::red);
    EXPECT_EQ(status(), QString::fromStdString(shown));
  }
}

TEST_F(ViewerTest, EmptyListOrNoSelectionClearsTheViewerOnly) {
  const std::string path = temp.write("a.log", "text");
  listAndSelect(path);
  window.lbFiles->clearSelection();
  window.lbFilesClick();
  EXPECT_TRUE(window.RV->document()->isEmpty());

  listAndSelect(path);
  window.lbFiles->clear();
  window.lbFilesClick();
  EXPECT_TRUE(window.RV->document()->isEmpty());
  EXPECT_EQ(status(), QString::fromStdString(path));
}

TEST_F(ViewerTest, EmptyFileShowsNothingButItsPath) {
  listAndSelect(temp.write("a.log", "text"));
  const std::string empty = temp.write("empty.log", "");
  listAndSelect(empty);
  EXPECT_TRUE(window.RV->document()->isEmpty());
  EXPECT_EQ(status(), QString::fromStdString(empty));
}

TEST_F(ViewerTest, DuringAScanTheCursorIsLeftToTheScan) {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  window.IsScanning = true;
  listAndSelect(temp.write("a.log", "error"));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(shownText(), QStringLiteral("error"));
  window.IsScanning = false;
}

TEST_F(ViewerTest, ReadMeIsShownWithoutHighlightsAndOnlyWhenPresent) {
  const QString before = status();
  window.RV->clearText();
  window.AppDir = temp.path();
  window.ShowReadMe();
  EXPECT_TRUE(window.RV->document()->isEmpty());

  temp.write("ReadMe.txt", "\xCA\xE0\xEA error\r\nsecond line\r\n");
  window.ShowReadMe();
  EXPECT_EQ(shownText(), QString::fromUtf8("Как error\nsecond line\n"));
  EXPECT_FALSE(isHighlighted(formatAt(window.RV->document(), 4)));
  EXPECT_EQ(window.RV->textCursor().position(), 0);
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
  for (const auto& c : cases) {
    quintrel::test::TempDir root;
    root.mkdir("bin");
    if (c.beside) root.write("bin/ReadMe.txt", "beside");
    if (c.besideIsFolder) root.mkdir("bin/ReadMe.txt");
    if (c.installed) root.write("share/doc/morvane-quintrel/ReadMe.txt", "installed");
    const std::string expected = *c.found ? root / c.found : std::string();
    EXPECT_EQ(quintrel::readMePath(root / "bin"), expected)
        << c.beside << c.besideIsFolder << c.installed;
  }
}

TEST_F(ViewerTest, InstalledToolShowsTheReadMeFromItsDocumentationFolder) {
  window.RV->clearText();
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
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

  listAndSelect(temp.write("a.log", "disk error\r\nline two"));
  window.mCopy->trigger();
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
  window.mSelAll->trigger();
  window.mCopy->trigger();
  EXPECT_EQ(clipboard->text(), QStringLiteral("disk error\nline two"));
}

}  // namespace

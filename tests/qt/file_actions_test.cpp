/*
 * Drives the main window's delete, open-file and open-folder actions with the dialogs and shell
 * replaced by recorders. ScriptedDialogs logs each message and question, answers questions from a
 * field and can run a callback while a question is pending. RecordingShell keeps paths instead of
 * opening them. The fixture writes files under a temporary folder, lists them in lbFiles and
 * points XDG_DATA_HOME at a temporary data folder, so the trash lands there. Each test calls a
 * handler and checks the disk, the boxes shown, the list, the selection, the viewer and the name
 * panel.
 */
#include <sys/stat.h>

#include <QLabel>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "main/fmMain.h"
#include "tests/platform/support/scoped_env.h"
#include "tests/platform/support/temp_dir.h"
#include "widgets/dialogs.h"
#include "widgets/rich_viewer.h"
#include "widgets/shell_services.h"

namespace {

using quintrel::Dialogs;
using quintrel::test::ScopedEnv;
using quintrel::test::TempDir;

struct Shown {
  QString kind;  // "message" or "question"
  QString text;
  QString caption;
  Dialogs::Icon icon;
};

// The file, folder and input dialogs always return nullopt; only message and question are
// scripted.
class ScriptedDialogs : public Dialogs {
 public:
  void message(QWidget*, const QString& text, const QString& caption, Icon icon) override {
    shown.push_back({QStringLiteral("message"), text, caption, icon});
  }
  bool question(QWidget*, const QString& text, const QString& caption, Icon icon) override {
    shown.push_back({QStringLiteral("question"), text, caption, icon});
    // whileAsked runs after the question is recorded and before it is answered, which is how a
    // test changes the list while the window waits.
    if (whileAsked) whileAsked();
    return answer;
  }
  std::optional<QString> openFile(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> chooseFolder(QWidget*) override { return std::nullopt; }
  std::optional<QString> inputText(QWidget*, const QString&, const QString&, const QString&, int) override {
    return std::nullopt;
  }

  bool answer = true;
  std::function<void()> whileAsked;  // what happens in the window while the question is open
  std::vector<Shown> shown;
};

class RecordingShell : public quintrel::ShellServices {
 public:
  void open(const std::string& path) override { opened.push_back(path); }
  std::vector<std::string> opened;
};

bool exists(const std::string& path) {
  struct stat info {};
  // lstat does not follow the entry, so a symbolic link counts as existing even when its target is
  // gone.
  return ::lstat(path.c_str(), &info) == 0;
}

class FileActionsTest : public testing::Test {
 protected:
  // Lists count files, each holding "file N", with their paths as the window keeps them.
  std::vector<std::string> listFiles(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      paths.push_back(tmp.write("logs/f" + std::to_string(i) + ".log", "file " + std::to_string(i)));
      addItem(paths.back());
    }
    return paths;
  }
  void addItem(const std::string& path) { window.lbFiles->appendPaths({path}); }
  void select(int row) {
    // Blocking lbFiles's signals changes the selection without the window reacting to it, so the
    // viewer and panel keep whatever the test set.
    const QSignalBlocker quiet(window.lbFiles);
    window.lbFiles->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
  int selectedRow() const { return window.lbFiles->selectedRow(); }
  QString viewerText() const { return window.RV->toPlainText(); }

  TempDir tmp;
  // Members are built in declaration order, so this variable is set before window is constructed.
  ScopedEnv dataHome{"XDG_DATA_HOME", tmp / "data"};
  ScriptedDialogs dialogs;
  RecordingShell shell;
  TempDir appData;
  TfmMain window{dialogs, shell, appData.path()};
};

TEST_F(FileActionsTest, DeletingMovesTheFileToTrashAndSelectsItsNeighbour) {
  struct Case {
    int count;
    int deleted;
    int selectedAfter;  // -1: the list is empty
  };
  // For example, {5, 1, 1} deletes row 1 of five and row 1 stays selected, now holding f2. {5, 4,
  // 3} deletes the last row and selection moves up to row 3. {1, 0, -1} empties the list.
  for (const Case c : {Case{5, 1, 1}, Case{5, 4, 3}, Case{5, 0, 0}, Case{1, 0, -1}}) {
    TempDir fresh;
    // A fresh trash for each case keeps the trashed name exactly f<N>.log, although two cases both
    // delete f0.
    ScopedEnv freshTrash("XDG_DATA_HOME", fresh / "data");
    window.lbFiles->clear();
    tmp.mkdir("logs");
    const auto paths = listFiles(c.count);
    select(c.deleted);
    // Sentinels that show whether the window reloaded the viewer and the panel after deleting.
    window.RV->setPlainText(QStringLiteral("shown before"));
    window.SBnamePanel->setText(QStringLiteral("/path/shown/before"));
    dialogs.shown.clear();

    window.mDelFileClick();

    SCOPED_TRACE("deleting " + std::to_string(c.deleted) + " of " + std::to_string(c.count));
    EXPECT_FALSE(exists(paths[c.deleted]));
    EXPECT_TRUE(exists(fresh / ("data/Trash/files/f" + std::to_string(c.deleted) + ".log")));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("question"));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("f%1.log").arg(c.deleted)));
    EXPECT_EQ(window.lbFiles->count(), c.count - 1);
    EXPECT_EQ(selectedRow(), c.selectedAfter);
    if (c.selectedAfter < 0) {
      EXPECT_EQ(viewerText(), QStringLiteral("shown before"));
      EXPECT_EQ(window.SBnamePanel->text(), QStringLiteral("/path/shown/before"));
    } else {
      // Rows before the deleted one keep their file index and later rows shift by one: in case {5,
      // 1, 1}, row 1 now holds file 2.
      const int shownFile = c.selectedAfter < c.deleted ? c.selectedAfter : c.selectedAfter + 1;
      EXPECT_EQ(window.lbFiles->text(c.selectedAfter), QString::fromStdString(paths[shownFile]));
      EXPECT_TRUE(viewerText().contains(QStringLiteral("file %1").arg(shownFile))) << viewerText().toStdString();
      // After a successful delete the panel shows the number of files left.
      EXPECT_EQ(window.SBnamePanel->text(), QString::number(c.count - 1));
    }
  }
}

// A scan goes on while the question is open: it may list more files, or a new one may start over.
TEST_F(FileActionsTest, DeletingRemovesTheDeletedFileEvenWhenTheListChangedMeanwhile) {
  const struct {
    const char* meanwhile;
    std::function<void()> act;
    QStringList listedAfter;
  } cases[] = {
      {"more files listed", [&] { window.lbFiles->appendPaths({"/later.log"}); },
       {QStringLiteral("f0.log"), QStringLiteral("f2.log"), QStringLiteral("later.log")}},
      {"a new scan started", [&] {
         // f1 is no longer listed after the new scan, so the list is left exactly as the scan made
         // it.
         window.lbFiles->clear();
         window.lbFiles->appendPaths({"/new/a.log", "/new/b.log"});
       },
       {QStringLiteral("a.log"), QStringLiteral("b.log")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    TempDir fresh;
    ScopedEnv freshTrash("XDG_DATA_HOME", fresh / "data");
    window.lbFiles->clear();
    const auto paths = listFiles(3);
    select(1);
    dialogs.whileAsked = c.act;

    window.mDelFileClick();

    EXPECT_FALSE(exists(paths[1]));
    QStringList names;
    for (int row = 0; row < window.lbFiles->count(); ++row) names.append(QFileInfo(window.lbFiles->text(row)).fileName());
    EXPECT_EQ(names, c.listedAfter);
  }
}

TEST_F(FileActionsTest, DeclinedOrVanishedFileStaysListedAndOnlyTheCountIsWritten) {
  const auto paths = listFiles(5);
  select(2);
  window.SBnamePanel->setText(QStringLiteral("/path/shown/before"));
  // Even a "no" ends with the failure box, and the panel gets the count in place of the sentinel.
  dialogs.answer = false;

  window.mDelFileClick();

  EXPECT_TRUE(exists(paths[2]));
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("question"));
  EXPECT_EQ(dialogs.shown[1].kind, QStringLiteral("message"));
  EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("Не удалось удалить файл!"));
  EXPECT_EQ(dialogs.shown[1].caption, QStringLiteral("Ошибка!"));
  EXPECT_EQ(dialogs.shown[1].icon, Dialogs::Icon::Warning);
  EXPECT_EQ(window.lbFiles->count(), 5);
  EXPECT_EQ(selectedRow(), 2);
  EXPECT_EQ(window.SBnamePanel->text(), QStringLiteral("5"));

  dialogs.shown.clear();
  dialogs.answer = true;
  // The file vanishes behind the window's back, and the second delete then asks nothing and
  // changes nothing but the count.
  std::remove(paths[2].c_str());
  window.SBnamePanel->setText(QStringLiteral("/path/shown/before"));

  window.mDelFileClick();

  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(window.lbFiles->count(), 5);
  EXPECT_EQ(selectedRow(), 2);
  EXPECT_EQ(window.SBnamePanel->text(), QStringLiteral("5"));
}

TEST_F(FileActionsTest, FailedTrashKeepsTheFileAndShowsTheFailureBoxLast) {
  const auto paths = listFiles(3);
  select(1);
  // blocker is an ordinary file, so the data folder below it cannot be made. Because this is set
  // after the window exists, the trash attempt fails with "Not a directory", shown before the
  // general failure box.
  ScopedEnv unusable("XDG_DATA_HOME", tmp.write("blocker", "") + "/data");

  window.mDelFileClick();

  EXPECT_TRUE(exists(paths[1]));
  ASSERT_EQ(dialogs.shown.size(), 3u);
  EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("question"));
  EXPECT_TRUE(dialogs.shown[1].text.contains(QStringLiteral("Not a directory")));
  EXPECT_EQ(dialogs.shown[2].text, QStringLiteral("Не удалось удалить файл!"));
  EXPECT_EQ(window.lbFiles->count(), 3);
  EXPECT_EQ(window.SBnamePanel->text(), QStringLiteral("3"));
}

TEST_F(FileActionsTest, WithNothingSelectedNoActionDoesAnything) {
  // listFiles selects nothing, so every action, Ctrl+Delete included, finds no selection.
  listFiles(3);
  window.SBnamePanel->setText(QStringLiteral("/path/shown/before"));
  window.show();
  window.activateWindow();
  window.lbFiles->setFocus();

  window.mOpenFileClick();
  window.mOpenDirClick();
  window.mDelFileClick();
  QTest::keyClick(window.lbFiles, Qt::Key_Delete, Qt::ControlModifier);

  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_EQ(window.lbFiles->count(), 3);
  EXPECT_EQ(window.SBnamePanel->text(), QStringLiteral("/path/shown/before"));
}

TEST_F(FileActionsTest, CtrlDeleteInTheFileListDeletesTheSelectedFile) {
  const auto paths = listFiles(3);
  select(0);
  window.show();
  window.activateWindow();
  window.lbFiles->setFocus();
  // The key click reaches the list's Ctrl+Delete handling only while the list holds focus.
  ASSERT_EQ(window.focusWidget(), window.lbFiles);

  QTest::keyClick(window.lbFiles, Qt::Key_Delete, Qt::ControlModifier);

  EXPECT_FALSE(exists(paths[0]));
  EXPECT_EQ(window.lbFiles->count(), 2);
  EXPECT_EQ(window.SBnamePanel->text(), QStringLiteral("2"));
}

TEST_F(FileActionsTest, OpeningPassesThePathBytesOrSaysWhatIsMissing) {
  // The 0xFF byte is not valid UTF-8, so the shell must get the path bytes unchanged. Opening the
  // folder passes the file's parent folder.
  const std::string oddName = tmp.write("logs/odd-\xff.log", "x");  // not valid UTF-8
  addItem(oddName);
  addItem(tmp / "gone/missing.log");
  select(0);

  window.mOpenFileClick();
  window.mOpenDirClick();

  EXPECT_EQ(shell.opened, (std::vector<std::string>{oddName, tmp / "logs"}));
  EXPECT_TRUE(dialogs.shown.empty());

  shell.opened.clear();
  select(1);
  window.mOpenFileClick();
  window.mOpenDirClick();

  EXPECT_TRUE(shell.opened.empty());
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Файл не найден!"));
  EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("Папка не найдена!"));
  for (const Shown& box : dialogs.shown) {
    EXPECT_EQ(box.kind, QStringLiteral("message"));
    EXPECT_EQ(box.caption, QStringLiteral("Ошибка!"));
    EXPECT_EQ(box.icon, Dialogs::Icon::Warning);
  }
  // A missing file is reported but stays in the list.
  EXPECT_EQ(window.lbFiles->count(), 2);
}

TEST_F(FileActionsTest, FolderOfAFileInTheRootIsTheRoot) {
  // The file does not exist, but its folder "/" does, so the folder opens without any box.
  addItem("/quintrel-no-such-file.log");
  select(0);

  window.mOpenDirClick();

  EXPECT_EQ(shell.opened, std::vector<std::string>{"/"});
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace

// Folders from outside the window: the command line, drops from the file manager and the browse
// dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "main/fmMain.h"
#include "widgets/large_file_view.h"
#include "main/outside_rules.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/qt/support/fake_dialogs.h"
#include "tests/qt/support/found_files.h"
#include "widgets/rich_viewer.h"

namespace {

using Kind = quintrel::testing::FakeDialogs::Call::Kind;

QByteArray fileUrl(const std::string& path) {
  return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
}

// A trailing separator is dropped only once: "/data/logs//" keeps one, and "//" shrinks to the
// root, which keeps its own. A relative argument is joined to the start folder, with "." segments
// and doubled separators collapsed, while ".." stays as written. An empty start folder leaves the
// argument relative, and an empty argument gives an empty folder.
TEST(OutsideRules, CommandLineFolder) {
  const struct {
    const char* argument;
    const char* startDir;
    const char* folder;
  } cases[] = {
      {"/data/logs", "/home/me", "/data/logs"},
      {"/data/logs/", "/home/me", "/data/logs"},
      {"/data/logs//", "/home/me", "/data/logs/"},  // one separator only
      {"/", "/home/me", "/"},
      {"//", "/home/me", "/"},
      {"/data/my logs/", "/home/me", "/data/my logs"},
      {"logs", "/home/me", "/home/me/logs"},
      {"logs/", "/home/me/", "/home/me/logs"},
      {"./logs//old/.", "/home/me", "/home/me/logs/old"},
      {".", "/home/me", "/home/me"},
      {"../logs", "/home/me", "/home/me/../logs"},
      {"logs", "/", "/logs"},
      {"logs", "", "logs"},  // no start folder known: left relative
      {"", "/home/me", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quintrel::folderFromArgument(c.argument, c.startDir), QByteArray(c.folder))
        << c.argument << " from " << c.startDir;
  }
}

// The first local file URL in the list is percent-decoded to raw bytes; comment lines and other
// schemes before it are skipped. An empty host and "localhost" both count as local. A list whose
// only item names another host gives nothing, and so does an empty list.
TEST(OutsideRules, FirstLocalItemOfADrop) {
  const struct {
    QByteArray uriList;
    std::optional<QByteArray> path;
  } cases[] = {
      {"file:///data/a\r\nfile:///data/b\r\n", "/data/a"},
      {"# comment\r\nfile:///data/my%20logs/\r\n", "/data/my logs/"},
      {"file:///data/%D0%B6%FF", QByteArray("/data/\xD0\xB6\xFF")},  // not valid UTF-8: bytes kept
      {"file://localhost/data/a", "/data/a"},
      {"https://example.org/x\nfile:///data/a\n", "/data/a"},
      {"https://example.org/x\r\n", std::nullopt},
      {"file://server/share/a\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(quintrel::firstLocalPath(c.uriList), c.path) << c.uriList.toStdString();
}

class OutsideFoldersTest : public ::testing::Test {
 protected:
  // A fresh window with masks "*.log" and the key filter off, so every .log file is a hit.
  std::unique_ptr<TfmMain> newWindow() {
    // Each window keeps its settings and profiles apart, so that none reads what another left.
    auto window = std::make_unique<TfmMain>(dialogs, shell, appData / ("window" + std::to_string(windows++)));
    // With one mask and the key filter off, the list after a scan holds exactly the .log files
    // under the folder.
    window->lbExtensions->addItem(QStringLiteral("*.log"));
    window->chbKeyWords->setChecked(false);
    return window;
  }
  // Starts the program with the given arguments, as from the folder temp: the window shows and
  // its first activation runs.
  std::unique_ptr<TfmMain> startWith(const QByteArrayList& arguments) {
    auto window = newWindow();
    // The temp folder is passed as the folder the program started from, so relative arguments
    // resolve inside it.
    window->setCommandLine(arguments, QByteArray::fromStdString(temp.path()));
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The scan runs inside the event loop's first turns.
    QTest::qWait(20);
    EXPECT_FALSE(window->walkActive());
    return window;
  }

  // Drags uriList over target and drops it there, as a file manager offering copy, move and
  // link does; true when the drag was taken (as a copy) on entering and on dropping.
  static bool dragAndDrop(QWidget* target, const QByteArray& uriList) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // The file manager proposes a move; dragAndDrop reports success only if the widget switched
    // both events to a copy, so the dropped folder is never moved.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && enter.dropAction() == Qt::CopyAction && drop.isAccepted() &&
           drop.dropAction() == Qt::CopyAction;
  }
  // Lets a scan started by a drop run to its end.
  void settle(const TfmMain& window) {
    // The short wait lets a drop's scan begin before walkActive is polled, so an idle state before
    // the start is not mistaken for the end.
    QTest::qWait(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.walkActive(); }));
  }

  quintrel::test::TempDir temp;
  quintrel::test::TempDir appData;
  // Only counts windows, for the names of their data folders.
  int windows = 0;
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
};

// All three forms resolve to the same folder, and arguments after the first are ignored. In each
// case the box, its tooltip, ScanDir and the recent list hold the folder without a trailing
// separator, only a.log is listed, and no dialog is shown.
TEST_F(OutsideFoldersTest, CommandLineFolderIsShownAndScannedAtStart) {
  const std::string hit = temp.write("my logs/a.log", "x");
  temp.write("my logs/b.txt", "x");
  const QString folder = QString::fromStdString(temp / "my logs");
  const struct {
    QByteArrayList arguments;
  } cases[] = {
      {{folder.toUtf8()}},
      {{folder.toUtf8() + '/', "--ignored"}},
      {{"my logs/"}},  // relative to the folder the program was started from
  };
  for (const auto& c : cases) {
    // The fake dialogs are shared by every window of the fixture, so each case starts from an
    // empty record.
    dialogs.clear();
    const auto window = startWith(c.arguments);
    const std::string shown = c.arguments.constFirst().toStdString();
    EXPECT_EQ(window->cbPath->currentText(), folder) << shown;
    EXPECT_EQ(window->cbPath->toolTip(), folder) << shown;
    EXPECT_EQ(window->ScanDir, folder) << shown;
    EXPECT_EQ(quintrel::testing::listedTexts(*window->lbFiles), QStringList{QString::fromStdString(hit)}) << shown;
    EXPECT_EQ(window->recentPaths(), QStringList{folder}) << shown;
    EXPECT_EQ(window->SBStatPanels[0]->text(), QStringLiteral("Статус: Ожидание...")) << shown;
    EXPECT_TRUE(dialogs.calls.empty()) << shown;
  }
}

// The relative argument "missing/" resolves to temp/missing, without its separator, and stays in
// the box. Because the scan refused it, nothing is added to the recent paths.
TEST_F(OutsideFoldersTest, CommandLineFolderThatIsMissingGetsTheScanMessageAndStaysInTheBox) {
  const auto window = startWith({"missing/"});
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Не найдена директория для сканирования!"));
  EXPECT_EQ(window->cbPath->currentText(), QString::fromStdString(temp / "missing"));
  EXPECT_TRUE(window->recentPaths().isEmpty());
}

TEST_F(OutsideFoldersTest, RootFolderKeepsItsSeparator) {
  // No mask: the scan validates "/" and records it, then refuses before walking the whole disk.
  auto window = newWindow();
  // Clearing the masks puts the refusal after "/" has been taken as the folder and recorded, not
  // before.
  window->lbExtensions->clear();
  window->setCommandLine({"/"}, QByteArray::fromStdString(temp.path()));
  window->show();
  // The refusal arrives only once the window's first activation runs, so the test waits for the
  // message instead of for exposure.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages().empty(); }));
  EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Не заданы типы файлов!"));
  EXPECT_EQ(window->cbPath->currentText(), QStringLiteral("/"));
  EXPECT_EQ(window->ScanDir, QStringLiteral("/"));
  EXPECT_EQ(window->recentPaths(), QStringList{QStringLiteral("/")});
}

TEST_F(OutsideFoldersTest, WithoutAFolderArgumentNothingHappensAtStart) {
  // No argument and a single empty one both leave the folder unset and show no dialog.
  for (const QByteArrayList& arguments : {QByteArrayList{}, QByteArrayList{""}}) {
    const auto window = startWith(arguments);
    EXPECT_TRUE(window->ScanDir.isEmpty());
    EXPECT_TRUE(window->cbPath->currentText().isEmpty());
    EXPECT_TRUE(dialogs.calls.empty());
  }
}

TEST_F(OutsideFoldersTest, CommandLineFolderNamedByBytesThatAreNotUtf8IsScanned) {
  // The folder's name is bytes that are not valid UTF-8. The listed path must equal the bytes that
  // created the file, which a decode to text and back could change.
  const std::string folder = temp.mkdir("\xC6\xF3\xF0\xED\xE0\xEB");  // "Журнал" in Windows-1251
  const std::string hit = temp.write("\xC6\xF3\xF0\xED\xE0\xEB/a.log", "x");
  const auto window = startWith({QByteArray::fromStdString(folder)});
  EXPECT_TRUE(dialogs.calls.empty());
  ASSERT_EQ(window->lbFiles->count(), 1);
  EXPECT_EQ(window->lbFiles->filePath(0), hit);
}

TEST_F(OutsideFoldersTest, ReturningToTheWindowStartsNoSecondScan) {
  temp.write("logs/a.log", "x");
  const auto window = startWith({"logs"});
  ASSERT_EQ(window->lbFiles->count(), 1);
  // A second scan would list this file too.
  temp.write("logs/b.log", "x");
  window->activateWindow();
  QApplication::setActiveWindow(nullptr);
  window->activateWindow();
  window->hide();
  window->show();
  window->btInfo->click();
  QTest::qWait(50);
  EXPECT_EQ(window->lbFiles->count(), 1);
}

// Each drop onto the window, the file list's viewport or the box's line edit sets ScanDir, the box
// and its tooltip, then scans. The URL has a trailing separator, which the stored folder lacks.
TEST_F(OutsideFoldersTest, DroppedFolderIsScannedWhereverItLandsButOnTheViewer) {
  const std::string hit = temp.write("logs/a.log", "x");
  const QString folder = QString::fromStdString(temp / "logs");
  auto window = newWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Over the file list the window takes the drop; the folder box would take it as text.
  for (QWidget* target : {static_cast<QWidget*>(window.get()), window->lbFiles->viewport(),
                          static_cast<QWidget*>(window->cbPath->lineEdit())}) {
    window->lbFiles->clear();
    window->ScanDir.clear();
    EXPECT_TRUE(dragAndDrop(target, fileUrl(temp / "logs/"))) << target->objectName().toStdString();
    EXPECT_EQ(window->ScanDir, folder);
    EXPECT_EQ(window->cbPath->currentText(), folder);
    EXPECT_EQ(window->cbPath->toolTip(), folder);
    settle(*window);
    EXPECT_EQ(quintrel::testing::listedTexts(*window->lbFiles), QStringList{QString::fromStdString(hit)});
  }
  // Three drops of the same folder leave one entry, so a folder already in the recent list is not
  // added twice.
  EXPECT_EQ(window->recentPaths(), QStringList{folder});

  // ScanDir and the box are emptied so that any drop the viewers took would show up in the checks
  // below.
  window->ScanDir.clear();
  window->cbPath->setEditText(QString());
  for (QWidget* viewer : {window->RV->viewport(), window->RVLarge->viewport()})
    EXPECT_FALSE(dragAndDrop(viewer, fileUrl(temp / "logs"))) << viewer->parent()->objectName().toStdString();
  settle(*window);
  EXPECT_TRUE(window->ScanDir.isEmpty());
  EXPECT_TRUE(window->cbPath->currentText().isEmpty());
  EXPECT_TRUE(dialogs.calls.empty());
}

// A file, a missing path and a web URL are ignored. So is a list whose first local item is a file,
// even though a folder follows it. Then, with a web URL first, only the first of two folders is
// scanned.
TEST_F(OutsideFoldersTest, OnlyTheFirstLocalItemCountsAndAnythingButAFolderIsIgnored) {
  const std::string first = temp.write("one/a.log", "x");
  temp.write("two/b.log", "x");
  const std::string file = temp.write("c.log", "x");
  auto window = newWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

  for (const QByteArray& ignored : {fileUrl(file), fileUrl(temp / "missing"), QByteArray("https://example.org/\r\n"),
                                    fileUrl(file) + fileUrl(temp / "one")}) {
    dragAndDrop(window.get(), ignored);
    settle(*window);
    EXPECT_TRUE(window->ScanDir.isEmpty()) << ignored.toStdString();
    EXPECT_EQ(window->lbFiles->count(), 0) << ignored.toStdString();
  }
  EXPECT_TRUE(dialogs.calls.empty());

  EXPECT_TRUE(dragAndDrop(window.get(), "https://example.org/\r\n" + fileUrl(temp / "one") + fileUrl(temp / "two")));
  settle(*window);
  EXPECT_EQ(window->ScanDir, QString::fromStdString(temp / "one"));
  EXPECT_EQ(quintrel::testing::listedTexts(*window->lbFiles), QStringList{QString::fromStdString(first)});
}

// Three parts of 100 bytes give a path over 300 bytes; ScanDir must hold it whole and the scan
// must reach the file inside.
TEST_F(OutsideFoldersTest, DroppedPathArrivesWholeWhateverItsLength) {
  const std::string step(100, 'x');
  const std::string folder = temp.mkdir(step + "/" + step + "/" + step);
  ASSERT_GT(folder.size(), 300u);
  const std::string hit = temp.write(step + "/" + step + "/" + step + "/a.log", "x");
  auto window = newWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(dragAndDrop(window.get(), fileUrl(folder)));
  settle(*window);
  EXPECT_EQ(window->ScanDir, QString::fromStdString(folder));
  EXPECT_EQ(quintrel::testing::listedTexts(*window->lbFiles), QStringList{QString::fromStdString(hit)});
}

TEST_F(OutsideFoldersTest, DuringAScanADropIsRefusedAndTheBrowseDialogOnlySetsTheNextFolder) {
  for (int i = 0; i < 50; ++i) temp.write("running/f" + std::to_string(i) + ".log", "x");
  const QString running = QString::fromStdString(temp / "running");
  temp.write("chosen/a.log", "x");
  const QString chosen = QString::fromStdString(temp / "chosen");
  auto window = newWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // The scan started by btScanClick below takes its folder from the box.
  window->cbPath->setEditText(running);

  bool scanning = false;
  bool dropTaken = true;
  QString afterDrop;
  // The browse dialog's answers are used in order; this single one is what Ctrl+O gets.
  dialogs.folderAnswers = {chosen};
  // A zero timer fires only when the event loop turns. The assertion on scanning shows that this
  // happens while the scan started below is still running.
  QTimer::singleShot(0, window.get(), [&] {
    scanning = window->IsScanning;
    dropTaken = dragAndDrop(window.get(), fileUrl(temp / "chosen"));
    afterDrop = window->ScanDir;
    // Ctrl+O is sent to the focused browse button; exactly one folder dialog must result, opened
    // during the scan.
    window->btOpenDir->setFocus();
    QTest::keyClick(window->btOpenDir, Qt::Key_O, Qt::ControlModifier);
  });
  window->btScanClick();
  settle(*window);
  ASSERT_TRUE(scanning);
  EXPECT_FALSE(dropTaken);
  EXPECT_EQ(afterDrop, running);
  // The running scan kept its folder; the chosen one waits for the next scan.
  EXPECT_EQ(window->lbFiles->count(), 50);
  EXPECT_TRUE(quintrel::testing::listedTexts(*window->lbFiles).filter(chosen).isEmpty());
  // The chosen folder replaced ScanDir and the box after the running scan had taken its own, so
  // the 50 files of "running" are all that is listed.
  EXPECT_EQ(window->ScanDir, chosen);
  EXPECT_EQ(window->cbPath->currentText(), chosen);
  // Both folders are recorded, in the order they were used.
  EXPECT_EQ(window->recentPaths(), (QStringList{running, chosen}));
  EXPECT_EQ(dialogs.callsOf(Kind::ChooseFolder).size(), 1u);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(OutsideFoldersTest, BrowseDialogSetsTheBoxAndAddsTheFolderWithoutItsSeparatorButStartsNoScan) {
  temp.write("chosen/a.log", "x");
  // The chosen path keeps its trailing separator, which the box, the tooltip and ScanDir keep too.
  const QString chosen = QString::fromStdString(temp / "chosen/");
  auto window = newWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // The first answer cancels the dialog, and the second returns the folder.
  dialogs.folderAnswers = {std::nullopt, chosen};
  window->btOpenDir->click();  // cancelled
  EXPECT_TRUE(window->ScanDir.isEmpty());
  EXPECT_TRUE(window->cbPath->currentText().isEmpty());
  EXPECT_TRUE(window->recentPaths().isEmpty());
  window->btOpenDir->click();
  EXPECT_EQ(window->cbPath->currentText(), chosen);
  EXPECT_EQ(window->cbPath->toolTip(), chosen);
  EXPECT_EQ(window->ScanDir, chosen);
  // Only the recent list stores the folder without its trailing separator.
  EXPECT_EQ(window->recentPaths(), QStringList{chosen.chopped(1)});
  settle(*window);
  // No scan ran: nothing is listed, and the viewed counter still reads zero.
  EXPECT_EQ(window->lbFiles->count(), 0);
  EXPECT_EQ(window->SBStatPanels[1]->text(), QStringLiteral("Просмотрено: 0"));
}

}  // namespace

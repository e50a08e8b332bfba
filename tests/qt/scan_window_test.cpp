// The scan in the window: refusals and their messages, status texts, hits, stop, refusals during a
// scan, the close question.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

#include "main/fmMain.h"
#include "core/scan_engine.h"
#include "widgets/rich_viewer.h"
#include "tests/platform/support/file_contents.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/qt/support/fake_dialogs.h"
#include "tests/qt/support/found_files.h"

namespace {

using namespace std::string_literals;
using quintrel::Dialogs;

// "ключ" and "КЛЮЧ" as file contents, in Windows-1251.
const std::string kKeyLower = "\xEA\xEB\xFE\xF7";
const std::string kKeyUpper = "\xCA\xCB\xDE\xD7";
using Kind = quintrel::testing::FakeDialogs::Call::Kind;

class ScanWindowTest : public ::testing::Test {
 protected:
  // A tree big enough that a scan with the key filter on is still running when the window's
  // event loop first turns.
  static void SetUpTestSuite() {
    bigTree = new quintrel::test::TempDir;
    for (int folder = 0; folder < 100; ++folder) {
      for (int file = 0; file < 200; ++file) {
        bigTree->write("d" + std::to_string(folder) + "/f" + std::to_string(file) + ".log", kKeyLower + "\n");
      }
    }
  }
  static void TearDownTestSuite() {
    delete bigTree;
    bigTree = nullptr;
  }

  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    dialogs.clear();
  }

  void setLists(const QStringList& masks, const QStringList& keys) {
    window.lbExtensions->clear();
    window.lbExtensions->addItems(masks);
    window.lbValues->clear();
    window.lbValues->addItems(keys);
  }
  QStringList statusTexts() const {
    QStringList texts;
    for (QLabel* panel : window.SBStatPanels) texts.append(panel->text());
    return texts;
  }
  // Runs action once the scan's own event loop turns.
  void duringScan(std::function<void()> action) { QTimer::singleShot(0, &window, std::move(action)); }
  void scanBigTree() {
    window.ScanDir = QString::fromStdString(bigTree->path());
    setLists({QStringLiteral("*.log")}, {QStringLiteral("ключ")});
    window.btScanClick();
  }

  static quintrel::test::TempDir* bigTree;
  quintrel::test::TempDir temp;
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  quintrel::test::TempDir appData;
  TfmMain window{dialogs, shell, appData.path()};
};

quintrel::test::TempDir* ScanWindowTest::bigTree = nullptr;

TEST_F(ScanWindowTest, MissingFolderIsRefusedAndNothingChanges) {
  for (const std::string& dir : {std::string(), temp.write("file.log", "x"), temp / "missing"}) {
    dialogs.clear();
    window.ScanDir = QString::fromStdString(dir);
    window.btScanClick();
    ASSERT_EQ(dialogs.messages().size(), 1u) << dir;
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Не найдена директория для сканирования!"));
    EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("Ошибка!"));
    EXPECT_EQ(dialogs.messages()[0].icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(window.recentPaths().isEmpty());
    EXPECT_EQ(statusTexts()[0], QStringLiteral("Статус: Ожидание..."));
  }
}

TEST_F(ScanWindowTest, EmptyListsAreRefusedAfterTheFolderJoinsTheRecentList) {
  window.ScanDir = QString::fromStdString(temp.mkdir("logs"));
  const struct {
    QStringList masks;
    QStringList keys;
    bool keyFilter;
    const char* message;
  } cases[] = {
      {{}, {QStringLiteral("x")}, true, "Не заданы типы файлов!"},
      {{QStringLiteral("*.log")}, {}, true, "Не заданы ключевые слова!"},
  };
  for (const auto& c : cases) {
    dialogs.clear();
    window.PanSettings->hide();
    setLists(c.masks, c.keys);
    window.chbKeyWords->setChecked(c.keyFilter);
    bool panelShownAtMessage = false;
    dialogs.onMessage = [&](const QString&) { panelShownAtMessage = window.PanSettings->isVisible(); };
    window.btScanClick();
    ASSERT_EQ(dialogs.messages().size(), 1u) << c.message;
    EXPECT_EQ(dialogs.messages()[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("Ошибка!"));
    EXPECT_TRUE(panelShownAtMessage) << c.message;
    EXPECT_EQ(window.recentPaths(), QStringList{window.ScanDir});
  }
}

TEST_F(ScanWindowTest, KeyValueOutsideTheCodePageIsRefusedByName) {
  window.ScanDir = QString::fromStdString(temp.mkdir("logs"));
  setLists({QStringLiteral("*.log")}, {QStringLiteral("ошибка"), QStringLiteral("日本")});
  window.btScanClick();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("日"))) << dialogs.messages()[0].text.toStdString();
  EXPECT_EQ(statusTexts()[0], QStringLiteral("Статус: Ожидание..."));
  EXPECT_FALSE(window.IsScanning);
}

TEST_F(ScanWindowTest, EveryByteOfAListFileReachesTheScan) {
  // 0x98 is the one byte without a character in the code page.
  const std::string keys = temp.write("keys.txt", "x\x98y\r\n");
  const std::string hit = temp.write("t/with.log", "a x\x98y b\n");
  temp.write("t/without.log", "a xy b\n");
  window.ScanDir = QString::fromStdString(temp / "t");
  setLists({QStringLiteral("*.log")}, {});
  dialogs.fileAnswers.push_back(QString::fromStdString(keys));
  window.mValLoadTXTClick();
  window.btScanClick();
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages()[0].text.toStdString();
  EXPECT_EQ(quintrel::testing::listedTexts(*window.lbFiles), QStringList{QString::fromStdString(hit)});

  // With the key filter off the key values are no obstacle, not even one the code page lacks.
  window.chbKeyWords->setChecked(false);
  window.lbValues->addItem(QStringLiteral("日本"));
  window.btScanClick();
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages()[0].text.toStdString();
  EXPECT_EQ(window.lbFiles->count(), 2);
}

TEST_F(ScanWindowTest, HitsAreListedInWalkOrderWithTheFirstSelected) {
  temp.write("a/one.log", "none\n");
  temp.write("a/two.log", "some " + kKeyUpper + "\n");
  temp.write("a/sub/three.log", kKeyLower + "\n");
  temp.write("a/sub/deeper/four.log", "\0"s + kKeyLower);
  temp.write("a/five.txt", kKeyLower + "\n");
  const std::string root = temp / "a";

  quintrel::ScanEngine engine;
  QStringList expected;
  engine.run({root, {"*.log"}, true, false, {kKeyLower}, 0},
             {[&](const std::string& path) { expected.append(QString::fromStdString(path)); }, [] {}});
  ASSERT_EQ(expected.size(), 2);

  window.lbFiles->appendPaths({"from an earlier scan"});
  window.ScanDir = QString::fromStdString(root);
  setLists({QStringLiteral("*.log")}, {QStringLiteral("ключ")});
  window.btScanClick();
  EXPECT_EQ(quintrel::testing::listedTexts(*window.lbFiles), expected);
  EXPECT_EQ(window.lbFiles->currentRow(), 0);
  EXPECT_EQ(statusTexts(), (QStringList{QStringLiteral("Статус: Ожидание..."), QStringLiteral("Просмотрено: 4"),
                                         QStringLiteral("Найдено: 2"), QStringLiteral("Время поиска: 0 сек")}));
  EXPECT_FALSE(window.IsScanning);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(window.PanSettings->isHidden());

  // Without the key filter an empty key list is no obstacle and every matching name is listed.
  window.chbKeyWords->setChecked(false);
  setLists({QStringLiteral("*.log")}, {});
  window.btScanClick();
  EXPECT_EQ(window.lbFiles->count(), 4);
  EXPECT_EQ(statusTexts()[2], QStringLiteral("Найдено: 4"));
}

TEST_F(ScanWindowTest, AHitWhoseNameIsNotValidUtf8OpensByItsBytes) {
  temp.write("odd/name-\xFF.log", "the " + kKeyLower + " inside\n");
  window.ScanDir = QString::fromStdString(temp / "odd");
  setLists({QStringLiteral("*.log")}, {QStringLiteral("ключ")});
  window.btScanClick();
  ASSERT_EQ(window.lbFiles->count(), 1);
  EXPECT_TRUE(window.RV->toPlainText().contains(QStringLiteral("inside"))) << window.RV->toPlainText().toStdString();
}

TEST_F(ScanWindowTest, WidestPathSetsTheHorizontalExtent) {
  const std::string longName = std::string(150, 'x') + ".log";
  temp.write("w/" + longName, "");
  temp.write("w/a.log", "");
  window.ScanDir = QString::fromStdString(temp / "w");
  window.chbKeyWords->setChecked(false);
  setLists({QStringLiteral("*.log")}, {});
  window.btScanClick();
  QTest::qWait(50);
  EXPECT_GT(window.lbFiles->horizontalScrollBar()->maximum(), 0) << window.lbFiles->horizontalScrollBar()->isVisible();
}

TEST_F(ScanWindowTest, StopWhileIdleShowsStoppedUntilTheNextScan) {
  window.lbFiles->appendPaths({"x", "y"});
  window.btStop->click();
  EXPECT_EQ(statusTexts(), (QStringList{QStringLiteral("Статус: Остановлено..."), QStringLiteral("Просмотрено: 0"),
                                         QStringLiteral("Найдено: 2"), QStringLiteral("Время поиска: 0 сек")}));
  QApplication::processEvents();
  EXPECT_EQ(statusTexts()[0], QStringLiteral("Статус: Остановлено..."));
}

TEST_F(ScanWindowTest, StopDuringAScanEndsItWithTheIdleTexts) {
  bool scanningAtStop = false;
  bool waitCursor = false;
  QStringList stoppedTexts;
  int listedAtStop = 0;
  duringScan([&] {
    scanningAtStop = window.IsScanning;
    waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    EXPECT_EQ(statusTexts()[0], QStringLiteral("Статус: Поиск..."));
    window.btStop->click();
    EXPECT_FALSE(window.IsScanning);
    stoppedTexts = statusTexts();
    listedAtStop = window.lbFiles->count();
  });
  scanBigTree();
  ASSERT_TRUE(scanningAtStop);
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(stoppedTexts[0], QStringLiteral("Статус: Остановлено..."));
  // No hit reaches the list after the stop, and the walk itself stopped: it did not examine the
  // whole tree (a stop clicked before the walk's thread got going included).
  EXPECT_EQ(window.lbFiles->count(), listedAtStop);
  const int examined = statusTexts()[1].section(QLatin1Char(' '), 1).toInt();
  EXPECT_LT(examined, 20000) << statusTexts()[1].toStdString();
  EXPECT_EQ(statusTexts()[0], QStringLiteral("Статус: Ожидание..."));
  EXPECT_EQ(statusTexts()[2], QStringLiteral("Найдено: %1").arg(listedAtStop));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ScanWindowTest, AFileChosenDuringAScanIsShownAndStaysSelected) {
  bool chosenWhileScanning = false;
  QString shownWhileScanning;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    if (window.lbFiles->count() < 2) return;
    poll.stop();
    if (!window.IsScanning) return;
    chosenWhileScanning = true;
    // The user picks the second hit, as a click does.
    window.lbFiles->setCurrentRow(1);
    shownWhileScanning = window.SBnamePanel->text();
  });
  // Hits reach the list a few times a second: on a quick or busy machine the whole scan may end
  // before a second hit is listed, and then the scan is simply run again.
  for (int attempt = 0; attempt < 5 && !chosenWhileScanning; ++attempt) {
    duringScan([&] { poll.start(); });
    scanBigTree();
  }
  ASSERT_TRUE(chosenWhileScanning);
  EXPECT_EQ(shownWhileScanning, window.lbFiles->text(1));
  EXPECT_FALSE(window.RV->toPlainText().isEmpty());
  // The scan went on to the end, and later hits left the user's choice alone.
  EXPECT_EQ(window.lbFiles->count(), 20000);
  EXPECT_EQ(window.lbFiles->currentRow(), 1);
  EXPECT_EQ(window.SBnamePanel->text(), window.lbFiles->text(1));
}

TEST_F(ScanWindowTest, F5AndF2AreRefusedDuringAScan) {
  bool scanning = false;
  duringScan([&] {
    scanning = window.IsScanning;
    window.lbFiles->setFocus();
    QTest::keyClick(window.lbFiles, Qt::Key_F2);
    QTest::keyClick(window.lbFiles, Qt::Key_F5);
    window.btScan->click();
    EXPECT_TRUE(window.PanSettings->isHidden());
    EXPECT_TRUE(window.IsScanning);
  });
  scanBigTree();
  ASSERT_TRUE(scanning);
  EXPECT_TRUE(dialogs.calls.empty());
  // The one scan ran to its end.
  EXPECT_EQ(window.lbFiles->count(), 20000);
  EXPECT_EQ(statusTexts()[1], QStringLiteral("Просмотрено: 20000"));
  EXPECT_EQ(statusTexts()[2], QStringLiteral("Найдено: 20000"));
}

TEST_F(ScanWindowTest, ScanRequestedWhileAStoppedWalkWindsDownRunsAfterIt) {
  duringScan([&] {
    window.btStopClick();
    window.btScanClick();
  });
  scanBigTree();
  EXPECT_LT(window.lbFiles->count(), 20000);
  // The deferred scan ends with its idle texts and the whole tree listed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.walkActive() && window.lbFiles->count() == 20000; }));
  EXPECT_EQ(statusTexts()[0], QStringLiteral("Статус: Ожидание..."));
}

TEST_F(ScanWindowTest, AStopAfterAScanAskedForDuringTheWindDownCancelsThatScan) {
  QString timeAtSecondStop;
  duringScan([&] {
    window.btStopClick();
    window.btScanClick();
    window.btStopClick();
    timeAtSecondStop = statusTexts()[3];
  });
  scanBigTree();
  // The stopped scan's own seconds, not its start on the system's clock.
  EXPECT_EQ(timeAtSecondStop, QStringLiteral("Время поиска: 0 сек"));
  const int listedAtStop = window.lbFiles->count();
  EXPECT_LT(listedAtStop, 20000);
  // Give a deferred scan every chance to start: none does.
  QTest::qWait(100);
  EXPECT_EQ(window.lbFiles->count(), listedAtStop);
  EXPECT_FALSE(window.walkActive());
  EXPECT_EQ(statusTexts()[0], QStringLiteral("Статус: Ожидание..."));
}

TEST_F(ScanWindowTest, AFailureWhileTheWindowWaitsForTheWalkLeavesNoScanStateBehind) {
  // Any handler that fails while the window serves its events during the walk.
  duringScan([] { throw std::runtime_error("failure during the scan"); });
  EXPECT_THROW(scanBigTree(), std::runtime_error);
  EXPECT_FALSE(window.walkActive());
  EXPECT_FALSE(window.IsScanning);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(statusTexts()[0], QStringLiteral("Статус: Ожидание..."));

  // The next scan runs, to its end.
  scanBigTree();
  EXPECT_EQ(window.lbFiles->count(), 20000);
  EXPECT_EQ(statusTexts()[1], QStringLiteral("Просмотрено: 20000"));
}

TEST_F(ScanWindowTest, CloseDuringAScanAsksFirst) {
  dialogs.questionAnswers = {false, true};
  duringScan([&] { window.close(); });
  scanBigTree();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  const auto asked = dialogs.calls[0];
  EXPECT_EQ(asked.kind, Kind::Question);
  EXPECT_EQ(asked.text, QStringLiteral("Сканирование не завершено!\r\nНастаиваете на выходе?"));
  EXPECT_EQ(asked.caption, QStringLiteral("Запрос"));
  EXPECT_EQ(asked.icon, Dialogs::Icon::Information);
  // No: the window stays and the scan runs to its end.
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.lbFiles->count(), 20000);

  duringScan([&] { window.btExit->click(); });
  scanBigTree();
  EXPECT_EQ(dialogs.callsOf(Kind::Question).size(), 2u);
  EXPECT_FALSE(window.isVisible());
  EXPECT_LT(window.lbFiles->count(), 20000);
  EXPECT_FALSE(window.IsScanning);
  EXPECT_EQ(window.recentPaths(), QStringList{QString::fromStdString(bigTree->path())});
  // The end of the program stores the folder that was being scanned.
  window.FormDestroy();
  EXPECT_NE(quintrel::test::readWholeFile(appData / "Settings.ini").find("[RecentPaths]\r\n0=~" + bigTree->path() + "\r\n"),
            std::string::npos);
}

}  // namespace

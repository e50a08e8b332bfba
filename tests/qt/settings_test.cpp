// The settings file through the real window: read at creation, written at destruction, kept
// across restarts.
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "main/fmMain.h"
#include "tests/platform/support/file_contents.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/platform/support/without_root.h"
#include "tests/qt/support/fake_dialogs.h"

namespace {

namespace fs = std::filesystem;
using quintrel::Dialogs;
using quintrel::test::readWholeFile;
using quintrel::test::TempDir;
using quintrel::test::WithoutRootPrivilege;
using Kind = quintrel::testing::FakeDialogs::Call::Kind;

// Wraps QString::fromStdString, which reads the bytes as UTF-8, so paths built by the test can be
// compared with the QStrings the window reports.
QString q(const std::string& bytes) { return QString::fromStdString(bytes); }

// Each test gets an empty appData folder for Settings.ini and Profiles, and a separate folders
// directory for recent paths. The window exists only after open(), so a test can write the
// settings file before it is read.
class SettingsTest : public ::testing::Test {
 protected:
  // Destroying the window is what writes Settings.ini. It is done here, while appData and the fake
  // dialogs that receive any write error still exist.
  void TearDown() override { window.reset(); }

  // TempDir's operator/ gives a std::string path. The file is looked for in appData, the folder
  // the window is given at construction.
  std::string settings() const { return appData / "Settings.ini"; }
  void writeSettings(const std::string& content) { appData.write("Settings.ini", content); }
  // The window reads the settings in its constructor, so writeSettings must come first. The ASSERT
  // in this void helper ends only the helper, not the calling test.
  void open() {
    window = std::make_unique<TfmMain>(dialogs, shell, appData.path());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Ends the window as the program's end does.
  void close() { window.reset(); }
  QString selectedProfile() const {
    const auto selected = window->ProfList->selectedItems();
    return selected.isEmpty() ? QStringLiteral("<none>") : selected.first()->text();
  }

  TempDir appData;
  TempDir folders;
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  std::unique_ptr<TfmMain> window;
};

// With no Settings.ini, the exit creates one with CRLF line ends: Height before Width in
// [MainForm], then [Paths] with an empty CurrProfile.
TEST_F(SettingsTest, WithoutAFileTheDefaultsApplyAndTheExitWritesThem) {
  open();
  EXPECT_EQ(window->size(), QSize(775, 520));
  EXPECT_EQ(window->Panel4->width(), 270);
  EXPECT_EQ(window->cbPath->count(), 0);
  EXPECT_EQ(window->CurrProfileFile, "");
  EXPECT_TRUE(dialogs.calls.empty());
  close();
  EXPECT_EQ(readWholeFile(settings()),
            "[MainForm]\r\nHeight=520\r\nWidth=775\r\nFilePanelWidth=270\r\n[Paths]\r\nCurrProfile=\r\n");
}

// In case 1, 600x400 is raised to 775x520. In case 2, Width=abc is rejected and becomes 775, and
// the empty FilePanelWidth gives 270. In case 3, 0x258 reads as 600, $3E8 as 1000 and +300 as 300.
// In case 4, the key's case and the spaces around it are ignored and the quoted "900" is accepted,
// but 1.5 is rejected and gives 270.
TEST_F(SettingsTest, SizesAreReadAsIntegersAndRaisedToTheMinimum) {
  struct Case {
    std::string mainForm;
    QSize size;
    int filePanel;
  };
  const Case cases[] = {
      {"Height=400\r\nWidth=600\r\n", {775, 520}, 270},
      {"Height=600\r\nWidth=abc\r\nFilePanelWidth=\r\n", {775, 600}, 270},
      {"Height=0x258\r\nWidth=$3E8\r\nFilePanelWidth=+300\r\n", {1000, 600}, 300},
      {"height = 700 \r\nWIDTH=\"900\"\r\nFilePanelWidth=1.5\r\n", {900, 700}, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mainForm);
    writeSettings("[MainForm]\r\n" + c.mainForm);
    open();
    EXPECT_EQ(window->size(), c.size);
    EXPECT_EQ(window->Panel4->width(), c.filePanel);
    // Each case closes its window, which rewrites the file. The next writeSettings overwrites it
    // again, so the cases do not affect each other.
    window.reset();
  }
}

TEST_F(SettingsTest, RecentFoldersAreReadByPositionAndPrunedWithoutTheLimitOfTen) {
  const std::string a = folders.mkdir("a"), b = folders.mkdir("b b"), c = folders.mkdir("c");
  // Keys 0, 1 and 3, with no key 2. Each value carries the "~" prefix that the second run below
  // leaves out.
  writeSettings("[RecentPaths]\r\n0=~" + a + "\r\n1=~" + b + "\r\n3=~" + c + "\r\n");
  open();
  // Key 2 is missing: entry 2 is empty and dropped, the folder under key 3 is not read.
  EXPECT_EQ(window->recentPaths(), (QStringList{q(a), q(b)}));
  window.reset();

  // Entry 0 names an existing folder but lacks the "~" prefix. Entry 1 has the prefix but its
  // folder does not exist. Neither is kept, so the list ends up empty.
  writeSettings("[RecentPaths]\r\n0=" + a + "\r\n1=~" + folders / "deleted" + "\r\n");
  open();
  EXPECT_TRUE(window->recentPaths().isEmpty());
  window.reset();

  // Fifteen entries, all read back in key order. No cap at ten is applied on reading.
  std::string fifteen = "[RecentPaths]\r\n";
  QStringList expected;
  for (int i = 0; i < 15; ++i) {
    const std::string folder = folders.mkdir("f" + std::to_string(i));
    fifteen += std::to_string(i) + "=~" + folder + "\r\n";
    expected.append(q(folder));
  }
  writeSettings(fifteen);
  open();
  EXPECT_EQ(window->recentPaths(), expected);
  // One addition takes out one entry only.
  window->AddRecentPath(q(a));
  expected.removeFirst();
  expected.append(q(a));
  EXPECT_EQ(window->recentPaths(), expected);
}

// Unknown text before and between sections (the comment, [Mine], the blank line) is kept verbatim.
// In [MainForm], Height is updated in place and the unknown Colour stays, while Width and
// FilePanelWidth are appended. The known sections are then written in the program's own order,
// [MainForm], [RecentPaths], [Paths], whatever order the file had.
TEST_F(SettingsTest, TheExitWritesInItsOrderAndKeepsWhatItDoesNotKnow) {
  const std::string logs = folders.mkdir("Logs"), trade = folders.mkdir("Data/Trade logs"), gone = folders.mkdir("gone");
  const std::string profile = appData.write("Profiles/Errors.pfl", "[Extensions]\r\n0=~*.log\r\n");
  writeSettings("; kept\r\n[Mine]\r\nx = 1\r\n\r\n[RecentPaths]\r\n0=~" + gone + "\r\n1=~" + logs +
                "\r\n[MainForm]\r\nHeight=600\r\nColour=blue\r\n");
  open();
  window->AddRecentPath(q(trade));
  // The folder disappears after the window has read it. The pruning seen in the written file
  // therefore happens at exit, and the remaining entries are renumbered from 0.
  fs::remove(gone);
  window->LoadProfile(profile);
  window->resize(800, 530);
  close();
  EXPECT_EQ(readWholeFile(settings()),
            "; kept\r\n[Mine]\r\nx = 1\r\n\r\n"
            "[MainForm]\r\nHeight=530\r\nColour=blue\r\nWidth=800\r\nFilePanelWidth=270\r\n"
            "[RecentPaths]\r\n0=~" + logs + "\r\n1=~" + trade + "\r\n"
            "[Paths]\r\nCurrProfile=" + profile + "\r\n");
}

TEST_F(SettingsTest, ARestartBringsBackSizeFilePaneFoldersAndTheCurrentProfile) {
  const std::string logs = folders.mkdir("logs");
  appData.write("Profiles/A.pfl", "[Extensions]\r\n0=~*.a\r\n");
  appData.write("Profiles/B.pfl", "[Extensions]\r\n0=~*.b\r\n[Options]\r\nKeyWords=0\r\n");
  open();
  // With no CurrProfile, the first profile in the folder is only selected. The empty extension
  // list shows it was not loaded.
  EXPECT_EQ(selectedProfile(), "A.pfl");  // selected, not loaded
  EXPECT_EQ(window->lbExtensions->count(), 0);
  window->resize(900, 650);
  // 333 for the file pane plus 7 assumed for the handle leaves the rest of the 900 width to the
  // other pane. After the restart, Panel4's width is 333.
  window->Splr->setSizes({333, 900 - 333 - 7});
  window->AddRecentPath(q(logs));
  window->LoadProfile(window->ProfilesDir() + "/B.pfl");
  close();

  open();
  EXPECT_EQ(window->size(), QSize(900, 650));
  EXPECT_EQ(window->Panel4->width(), 333);
  EXPECT_EQ(window->recentPaths(), QStringList{q(logs)});
  // B.pfl is loaded at start, not just selected. Its title, its selected extension, and
  // chbCaseSens disabled by its KeyWords=0 all come back.
  EXPECT_EQ(selectedProfile(), "B.pfl");
  EXPECT_EQ(window->GB->title(), QStringLiteral("Текущий профиль: B.pfl"));
  EXPECT_EQ(window->lbExtensions->item(0)->text(), QStringLiteral("*.b"));
  EXPECT_TRUE(window->lbExtensions->item(0)->isSelected());
  EXPECT_FALSE(window->chbCaseSens->isEnabled());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(SettingsTest, ACurrentProfileThatIsGoneOrElsewhereIsNotLoadedFromThere) {
  appData.write("Profiles/First.pfl", "[Extensions]\r\n0=~*.1\r\n");
  appData.write("Profiles/Second.pfl", "[Extensions]\r\n0=~*.2\r\n");
  writeSettings("[Paths]\r\nCurrProfile=" + appData / "Profiles/Missing.pfl" + "\r\n");
  open();
  // A CurrProfile whose file is missing falls back to selecting the first profile without loading
  // it. The editor keeps its initial state of one value, with chbKeyWords checked, and no message
  // is shown.
  EXPECT_EQ(selectedProfile(), "First.pfl");
  EXPECT_EQ(window->lbExtensions->count(), 0);
  EXPECT_EQ(window->lbValues->count(), 1);
  EXPECT_TRUE(window->chbKeyWords->isChecked());
  EXPECT_TRUE(window->chbCaseSens->isEnabled());
  EXPECT_TRUE(dialogs.messages().empty());
  // The missing path is kept as it was read, so the exit writes it back unchanged.
  EXPECT_EQ(window->CurrProfileFile, appData / "Profiles/Missing.pfl");
  window.reset();

  // A file elsewhere: the profile of that name in the folder is the one loaded.
  const std::string elsewhere = folders.write("second.PFL", "[Extensions]\r\n0=~*.elsewhere\r\n");
  writeSettings("[Paths]\r\nCurrProfile=" + elsewhere + "\r\n");
  open();
  // The file name is matched case-insensitively against the profiles folder: second.PFL selects
  // Second.pfl. The *.2 extension shows the folder's copy was loaded, not the file the path points
  // to.
  EXPECT_EQ(selectedProfile(), "Second.pfl");
  EXPECT_EQ(window->lbExtensions->item(0)->text(), QStringLiteral("*.2"));
  window.reset();

  // No profile of that name: the editor is emptied and the start says so.
  const std::string stranger = folders.write("Stranger.pfl", "[Extensions]\r\n0=~*.x\r\n");
  writeSettings("[Paths]\r\nCurrProfile=" + stranger + "\r\n");
  open();
  // One error message is shown at start, and the value list is left empty. CurrProfileFile still
  // holds the unknown path.
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Ошибка при загрузке профиля!"));
  EXPECT_EQ(window->lbValues->count(), 0);
  EXPECT_EQ(window->CurrProfileFile, stranger);
}

TEST_F(SettingsTest, AMaximisedWindowStoresItsNormalSize) {
  writeSettings("[MainForm]\r\nHeight=600\r\nWidth=900\r\n");
  open();
  window->showMaximized();
  // Waits until the window manager has both maximised the window and changed its size. Without the
  // second check, the close could run before the resize.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && window->size() != QSize(900, 600); }));
  close();
  const std::string written = readWholeFile(settings());
  // The written file holds the normal 900x600 size, not the maximised one.
  EXPECT_NE(written.find("Height=600\r\nWidth=900\r\n"), std::string::npos) << written;
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
  const std::string original = "[MainForm]\r\nHeight=600\r\n";
  writeSettings(original);
  open();
  // The folder gets 0755 and the file 0444, each for the unprivileged account. The close runs
  // inside WithoutRootPrivilege's scope because root ignores the read-only mode.
  ASSERT_EQ(::chmod(appData.path().c_str(), 0755), 0);
  WithoutRootPrivilege::handOver(settings(), 0444);
  {
    const WithoutRootPrivilege unprivileged;
    close();
  }
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const auto report = dialogs.messages()[0];
  EXPECT_EQ(report.text, q("Unable to write to " + settings() + "."));
  EXPECT_EQ(report.caption, quintrel::applicationTitle());
  EXPECT_EQ(report.icon, Dialogs::Icon::Stop);
  // The failed write leaves the file byte for byte as it was. The folder listing shows no extra
  // file was left beside it.
  EXPECT_EQ(readWholeFile(settings()), original);
  EXPECT_EQ(quintrel::test::namesIn(appData.path()), (std::vector<std::string>{"Profiles", "Settings.ini"}));
}

TEST_F(SettingsTest, ARelativeFolderIsTakenFromTheProfilesFolder) {
  appData.write("logs/a.log", "key\r\n");
  open();
  window->lbExtensions->addItem(QStringLiteral("*.log"));
  // The window starts with one value in the list, as the missing-profile test shows. Clearing it
  // makes "key" the only search value.
  window->lbValues->clear();
  window->lbValues->addItem(QStringLiteral("key"));
  window->cbPath->setEditText(QStringLiteral("../logs"));
  window->btScanClick();
  EXPECT_TRUE(dialogs.messages().empty());
  ASSERT_EQ(window->lbFiles->count(), 1);
  // The found file is listed with the relative path as entered, not an absolute one.
  EXPECT_EQ(window->lbFiles->text(0), QStringLiteral("../logs/a.log"));
  // The resolved path matches appData/logs/a.log, so "../logs" was taken from the current
  // directory, one level below appData.
  EXPECT_EQ(fs::canonical(fs::current_path() / "../logs/a.log"), fs::canonical(appData / "logs/a.log"));
}

}  // namespace

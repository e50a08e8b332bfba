// The buttons on the tab "Прочее" that add and remove the file managers' menu entry.
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "main/fmMain.h"
#include "tests/platform/support/read_file.h"
#include "tests/platform/support/scoped_env.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/qt/support/fake_dialogs.h"

namespace {

using quintrel::Dialogs;
using quintrel::test::readFile;
using quintrel::test::ScopedEnv;
using quintrel::test::TempDir;

// dataHome is declared before window, so XDG_DATA_HOME already points into tmp when the window is
// built. desktopEntry is where the menu entry is expected under that folder.
class ShellMenuWindowTest : public testing::Test {
 protected:
  // The messages shown so far as text, caption and icon; forgotten afterwards.
  std::vector<std::tuple<QString, QString, Dialogs::Icon>> takeMessages() {
    std::vector<std::tuple<QString, QString, Dialogs::Icon>> shown;
    for (const auto& call : dialogs.messages()) shown.emplace_back(call.text, call.caption, call.icon);
    // Clearing after each read lets every click be compared with only the messages that click
    // produced.
    dialogs.clear();
    return shown;
  }

  TempDir tmp;
  ScopedEnv dataHome{"XDG_DATA_HOME", tmp / "data"};
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  TfmMain window{dialogs, shell, tmp / "app"};
  std::string desktopEntry = tmp / "data/applications/morvane-quintrel-scan.desktop";
};

TEST_F(ShellMenuWindowTest, AddAddRemoveRemoveAsANewUserWould) {
  using Messages = std::vector<std::tuple<QString, QString, Dialogs::Icon>>;
  const Messages added = {{QStringLiteral("Запись в реестр добавлена!"), QStringLiteral("Сообщение!"),
                           Dialogs::Icon::Information}};
  const Messages removed = {{QStringLiteral("Запись из реестра удалена!"), QStringLiteral("Сообщение!"),
                             Dialogs::Icon::Information}};
  // Drops whatever the window's construction may have shown, so the first comparison covers only
  // the first click.
  dialogs.clear();

  window.btAddReg->click();
  EXPECT_EQ(takeMessages(), added);
  // The program beside this one under its own name, whatever this one is called.
  EXPECT_NE(readFile(desktopEntry).find("Exec=\"" + window.AppDir + "/Morvane_Quintrel\" %f\n"), std::string::npos)
      << readFile(desktopEntry);
  // A second addition over an existing entry reports the same success, and the file is still
  // there.
  window.btAddReg->click();
  EXPECT_EQ(takeMessages(), added);
  EXPECT_TRUE(std::filesystem::exists(desktopEntry));

  window.btDelReg->click();
  EXPECT_EQ(takeMessages(), removed);
  EXPECT_FALSE(std::filesystem::exists(desktopEntry));
  // Removing an entry that is already gone still reports success, not an error.
  window.btDelReg->click();
  EXPECT_EQ(takeMessages(), removed);
}

// The variable now points below a regular file, so the folder for the entry cannot be created and
// the write fails with "Not a directory".
TEST_F(ShellMenuWindowTest, AFailedAdditionShowsTheGeneralErrorReportInsteadOfTheMessage) {
  const std::string blocker = tmp.write("blocker", "a file where a folder should be");
  // This ScopedEnv takes effect after the fixture's and overrides it for the click below.
  ScopedEnv unusable("XDG_DATA_HOME", blocker + "/data");
  dialogs.clear();

  window.btAddReg->click();

  const std::vector<std::tuple<QString, QString, Dialogs::Icon>> report = {
      {QString::fromStdString("Cannot write " + blocker + "/data/applications/morvane-quintrel-scan.desktop: " +
                              "Not a directory."),
       quintrel::applicationTitle(), Dialogs::Icon::Stop}};
  // The failure gives exactly one message, a Stop report with the application title. The success
  // message is not shown.
  EXPECT_EQ(takeMessages(), report);
}

}  // namespace

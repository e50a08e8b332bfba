// Profiles in the window: the list, saving through the name box, loading by double click,
// deleting to the trash, and the messages of each failure.
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "main/fmMain.h"
#include "tests/platform/support/file_contents.h"
#include "tests/platform/support/scoped_env.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/platform/support/without_root.h"
#include "tests/qt/support/fake_dialogs.h"

namespace {

namespace fs = std::filesystem;
using quintrel::Dialogs;
using quintrel::test::namesIn;
using quintrel::test::readWholeFile;
using quintrel::test::ScopedEnv;
using quintrel::test::TempDir;
using quintrel::test::WithoutRootPrivilege;
using Kind = quintrel::testing::FakeDialogs::Call::Kind;

// Returns the text of every row, from top to bottom.
QStringList itemsOf(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts.append(list->item(row)->text());
  return texts;
}

QString selectedText(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? QStringLiteral("<none>") : selected.first()->text();
}

// A profile as a fresh save writes it: CR LF line ends, "~" before each list item, "#13#10" for a
// line break in the description, and the sections Extensions, Values, Comment, Options in that
// order.
const std::string kExample =
    "[Extensions]\r\n"
    "0=~*.log\r\n"
    "1=~*.txt\r\n"
    "[Values]\r\n"
    "0=~ERROR\r\n"
    "[Comment]\r\n"
    "ProfComment=Server logs#13#10kept for a week\r\n"
    "[Options]\r\n"
    "KeyWords=1\r\n"
    "CaseSens=0\r\n";

class ProfilesTest : public ::testing::Test {
 protected:
  // Destroys the window before the fixture's folders and the XDG_DATA_HOME override go away.
  void TearDown() override { window.reset(); }

  void open() {
    // Every window of this fixture uses appData itself, so profiles written before open() are
    // listed.
    window = std::make_unique<TfmMain>(dialogs, shell, appData.path());
    window->show();
    // The settings panel holds the profile list; it is shown so that the list's rows have
    // on-screen positions for doubleClick.
    window->PanSettings->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  std::string profile(const std::string& name) const { return appData / ("Profiles/" + name); }
  std::string writeProfile(const std::string& name, const std::string& content) {
    return appData.write("Profiles/" + name, content);
  }
  void setItems(QListWidget* list, const QStringList& items) {
    list->clear();
    list->addItems(items);
  }
  // The name must match exactly one row. That row becomes the only selected one, as a click would
  // make it.
  void selectProfile(const QString& name) {
    const auto found = window->ProfList->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    window->ProfList->setCurrentItem(found.first(), QItemSelectionModel::ClearAndSelect);
  }
  // A double click as the user makes it: on the item's row, or below the last row for nullptr.
  void doubleClick(const QString& name) {
    // The default point is 5 pixels above the viewport's bottom, below the last row of the short
    // lists used here, so the double click hits no item.
    QPoint at(10, window->ProfList->viewport()->height() - 5);
    if (!name.isEmpty()) {
      selectProfile(name);
      at = window->ProfList->visualItemRect(window->ProfList->selectedItems().first()).center();
    }
    QTest::mouseDClick(window->ProfList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // The answer is queued before the click. If the save is refused before the name is asked, the
  // answer stays queued, so a test has to clear it. std::nullopt is a cancelled dialog.
  void save(const std::optional<QString>& name) {
    dialogs.inputAnswers.push_back(name);
    window->btSaveProf->click();
  }
  // Every message must be a warning captioned "Ошибка!"; only the texts are returned for
  // comparison.
  QStringList messageTexts() const {
    QStringList texts;
    for (const auto& call : dialogs.messages()) {
      EXPECT_EQ(call.caption, QStringLiteral("Ошибка!"));
      EXPECT_EQ(call.icon, Dialogs::Icon::Warning);
      texts.append(call.text);
    }
    return texts;
  }

  TempDir appData;
  TempDir dataHome;
  // Points XDG_DATA_HOME at dataHome for the fixture's life, so deleted profiles land in
  // dataHome/Trash.
  ScopedEnv trashHome{"XDG_DATA_HOME", dataHome.path()};
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  std::unique_ptr<TfmMain> window;
};

TEST_F(ProfilesTest, ListShowsProfileFilesInCaseInsensitiveOrderAndARefreshSelectsNothing) {
  // Only files whose names end in ".pfl", in any case, are listed. Hidden files, other suffixes,
  // "x.pfl.bak" and a folder named like a profile are all left out.
  for (const char* name : {"b.pfl", "A.pfl", "c.PFL", ".hidden.pfl", "notes.txt", "x.pfl.bak"}) writeProfile(name, "");
  appData.mkdir("Profiles/folder.pfl");
  open();
  EXPECT_EQ(itemsOf(window->ProfList), (QStringList{"A.pfl", "b.pfl", "c.PFL"}));
  selectProfile("b.pfl");
  writeProfile("B2.pfl", "");
  window->refreshProfList();
  // The order ignores case: "b.pfl" sorts before "B2.pfl", and "A.pfl" before both.
  EXPECT_EQ(itemsOf(window->ProfList), (QStringList{"A.pfl", "b.pfl", "B2.pfl", "c.PFL"}));
  EXPECT_EQ(selectedText(window->ProfList), "<none>");
  EXPECT_EQ(window->selectedProfilePath(), "");
}

// A first save asks for a name with no proposal and a 255-character limit, then writes kExample
// exactly. It leaves no other file in the folder and makes the profile selected and current. It
// also selects the first mask and empties the mask box.
TEST_F(ProfilesTest, SavingWritesTheFileAndShowsTheProfileAsStored) {
  open();
  setItems(window->lbExtensions, {"*.log", "*.txt"});
  setItems(window->lbValues, {"ERROR"});
  window->ProfComment->setPlainText("Server logs\nkept for a week");
  window->edExt->setText("typed");
  save(QStringLiteral("Errors"));

  EXPECT_TRUE(dialogs.messages().empty());
  const auto asked = dialogs.callsOf(Kind::InputText);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, QStringLiteral("Имя профиля"));
  EXPECT_EQ(asked[0].text, QStringLiteral("Введите имя профиля без расширения:"));
  EXPECT_EQ(asked[0].proposal, QString());
  EXPECT_EQ(asked[0].maxLength, 255);
  EXPECT_EQ(readWholeFile(profile("Errors.pfl")), kExample);
  EXPECT_EQ(namesIn(appData / "Profiles"), std::vector<std::string>{"Errors.pfl"});
  EXPECT_EQ(itemsOf(window->ProfList), QStringList{"Errors.pfl"});
  EXPECT_EQ(selectedText(window->ProfList), "Errors.pfl");
  EXPECT_EQ(window->GB->title(), QStringLiteral("Текущий профиль: Errors.pfl"));
  EXPECT_EQ(window->CurrProfileFile, profile("Errors.pfl"));
  EXPECT_EQ(selectedText(window->lbExtensions), "*.log");
  EXPECT_EQ(window->edExt->text(), QString());

  // The next save proposes the current name and overwrites without a question.
  setItems(window->lbValues, {"", "WARN"});
  window->chbKeyWords->setChecked(false);
  window->chbCaseSens->setChecked(true);
  save(QStringLiteral("Errors"));
  EXPECT_EQ(dialogs.callsOf(Kind::InputText).back().proposal, QStringLiteral("Errors"));
  EXPECT_TRUE(dialogs.callsOf(Kind::Question).empty());
  // A save over an existing file writes Comment and Options first and the list sections last.
  EXPECT_EQ(readWholeFile(profile("Errors.pfl")),
            "[Comment]\r\nProfComment=Server logs#13#10kept for a week\r\n"
            "[Options]\r\nKeyWords=0\r\nCaseSens=1\r\n"
            "[Extensions]\r\n0=~*.log\r\n1=~*.txt\r\n"
            "[Values]\r\n0=~WARN\r\n");
  EXPECT_EQ(itemsOf(window->lbValues), QStringList{"WARN"});
  // With key words off, the case box is disabled but keeps its checked state.
  EXPECT_FALSE(window->chbCaseSens->isEnabled());
  EXPECT_TRUE(window->chbCaseSens->isChecked());
}

TEST_F(ProfilesTest, TheEncodingsOptionTakesKeyValuesOfAnyScriptAndIsStoredOnlyWhenOn) {
  open();
  setItems(window->lbExtensions, {"*.log"});
  setItems(window->lbValues, {"ERROR"});
  // Off, a key value the code page cannot hold is refused; on, it is taken; a mask never is.
  window->edValue->setText(QStringLiteral("σφάλμα"));
  window->btAddValueClick();
  EXPECT_EQ(itemsOf(window->lbValues), QStringList{"ERROR"});
  window->chbUtf->setChecked(true);
  window->btAddValueClick();
  EXPECT_EQ(itemsOf(window->lbValues), (QStringList{"ERROR", QStringLiteral("σφάλμα")}));
  window->edExt->setText(QStringLiteral("*.σ"));
  window->btAddExtClick();
  EXPECT_EQ(itemsOf(window->lbExtensions), QStringList{"*.log"});
  EXPECT_EQ(messageTexts().size(), 2);
  dialogs.clear();

  save(QStringLiteral("Utf"));
  EXPECT_TRUE(dialogs.messages().empty());
  // The code-page Values section keeps a placeholder at the same index, here 1. UtfValues holds
  // the real text under that index, and UtfEncodings=1 is written only when the option is on.
  EXPECT_EQ(readWholeFile(profile("Utf.pfl")),
            "[Extensions]\r\n0=~*.log\r\n[Values]\r\n0=~ERROR\r\n1=~??????\r\n[UtfValues]\r\n1=~σφάλμα\r\n"
            "[Comment]\r\nProfComment=\r\n[Options]\r\nKeyWords=1\r\nCaseSens=0\r\nUtfEncodings=1\r\n");
  window->chbUtf->setChecked(false);
  setItems(window->lbValues, {});
  // Loading turns the option back on and restores the real text in place of the placeholder.
  doubleClick(QStringLiteral("Utf.pfl"));
  EXPECT_TRUE(window->chbUtf->isChecked());
  EXPECT_EQ(itemsOf(window->lbValues), (QStringList{"ERROR", QStringLiteral("σφάλμα")}));

  // Off again, the key value the code page lacks cannot be saved; without it the file is the
  // same as one saved by a window without the option.
  window->chbUtf->setChecked(false);
  save(QStringLiteral("Utf"));
  // With the option off, the value the code page lacks makes the save fail with a general message.
  EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Ошибка при сохранении профиля!")});
  setItems(window->lbValues, {"ERROR"});
  save(QStringLiteral("Utf"));
  EXPECT_EQ(readWholeFile(profile("Utf.pfl")),
            "[Comment]\r\nProfComment=\r\n[Options]\r\nKeyWords=1\r\nCaseSens=0\r\n"
            "[Extensions]\r\n0=~*.log\r\n[Values]\r\n0=~ERROR\r\n");
  setItems(window->lbExtensions, {"*.log", "*.txt"});
  window->ProfComment->setPlainText("Server logs\nkept for a week");
  save(QStringLiteral("Fresh"));
  EXPECT_EQ(readWholeFile(profile("Fresh.pfl")), kExample);
}

// Without masks the save is refused before any name is asked. Each invalid name gets one message.
// A cancelled dialog writes nothing and changes no title.
TEST_F(ProfilesTest, SavingIsRefusedWithoutMasksOrWithAnInvalidNameAndCancelChangesNothing) {
  open();
  save(QStringLiteral("NoMasks"));
  EXPECT_EQ(messageTexts(), QStringList{"Необходимо задать расширения файлов!"});
  EXPECT_TRUE(dialogs.callsOf(Kind::InputText).empty());
  dialogs.inputAnswers.clear();

  setItems(window->lbExtensions, {"*.log"});
  // The names are empty or blank, or hold a separator or one of the characters * ? " < > | or ':'.
  for (const char* name : {"", "   ", "\t", "a/b", "a\\b", "x:y", "*", "a?", "\"q\"", "<", ">", "|"}) {
    dialogs.clear();
    save(QString::fromUtf8(name));
    EXPECT_EQ(messageTexts(), QStringList{"Некорректное имя профиля!"}) << name;
  }
  dialogs.clear();
  save(std::nullopt);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(fs::is_empty(appData / "Profiles"));
  EXPECT_EQ(window->GB->title(), QStringLiteral("Текущий профиль: "));

  // A leading blank belongs to the name.
  save(QStringLiteral(" x"));
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(namesIn(appData / "Profiles"), std::vector<std::string>{" x.pfl"});
  EXPECT_EQ(window->GB->title(), QStringLiteral("Текущий профиль:  x.pfl"));
}

// A new window's key-value list holds a single empty item; saving it writes no Values section and
// empties the list.
TEST_F(ProfilesTest, OnlyTheEmptyKeyValueWritesNoValuesSection) {
  open();
  setItems(window->lbExtensions, {"*.log"});
  ASSERT_EQ(itemsOf(window->lbValues), QStringList{QString()});
  save(QStringLiteral("p"));
  EXPECT_EQ(readWholeFile(profile("p.pfl")).find("[Values]"), std::string::npos);
  EXPECT_EQ(window->lbValues->count(), 0);
}

// The message names the offending character, no name is asked, and the profiles folder stays
// empty.
TEST_F(ProfilesTest, ADescriptionCharacterOutsideTheCodePageIsRefusedBeforeTheNameIsAsked) {
  open();
  setItems(window->lbExtensions, {"*.log"});
  window->ProfComment->setPlainText(QStringLiteral("готово ✓"));
  save(QStringLiteral("p"));
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("✓")));
  EXPECT_TRUE(dialogs.callsOf(Kind::InputText).empty());
  EXPECT_TRUE(fs::is_empty(appData / "Profiles"));
}

TEST_F(ProfilesTest, AFailedSaveKeepsTheOldProfileTheEditorAndNoTemporaryFile) {
  writeProfile("Work.pfl", kExample);
  open();
  doubleClick("Work.pfl");
  setItems(window->lbValues, {"unsaved"});
  const std::string folder = appData / "Profiles";
  // The data folder is left traversable and the profiles folder read-only for the unprivileged
  // user, so the save can neither replace the file nor create one beside it.
  ASSERT_EQ(::chmod(appData.path().c_str(), 0711), 0);
  WithoutRootPrivilege::handOver(folder, 0555);
  {
    const WithoutRootPrivilege unprivileged;
    save(QStringLiteral("Work"));
  }
  EXPECT_EQ(messageTexts(), QStringList{"Ошибка при сохранении профиля!"});
  EXPECT_EQ(readWholeFile(profile("Work.pfl")), kExample);
  // Only the original file is left, so any temporary file the save made is gone.
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Work.pfl"});
  EXPECT_EQ(itemsOf(window->lbValues), QStringList{"unsaved"});
  EXPECT_EQ(window->GB->title(), QStringLiteral("Текущий профиль: Work.pfl"));
}

// Section names ignore case and leading blanks, and blanks around a key and its value are dropped.
// The first character of the value " *.txt" is taken as the marker, which gives ".txt". Items load
// by index, and the value at index 5 after a gap is not loaded. CaseSens=2 counts as checked, a
// missing KeyWords counts as on, and "#13#10" becomes a line break.
TEST_F(ProfilesTest, ADoubleClickLoadsByTheReadingRules) {
  writeProfile("hand.pfl",
               " [extensions]\n 1 = *.txt\n0=~*.log\n"
               "[Values]\n0=~b\n1=~a\n5=~lost\n"
               "[Comment]\nProfComment=one#13#10two\n"
               "[Options]\nCaseSens=2\n");
  writeProfile("off.pfl", "[Extensions]\r\n0=~*.log\r\n[Options]\r\nKeyWords=0\r\n");
  open();
  window->edValue->setText("typed");

  doubleClick("hand.pfl");
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(itemsOf(window->lbExtensions), (QStringList{"*.log", ".txt"}));
  EXPECT_EQ(itemsOf(window->lbValues), (QStringList{"", "a", "b"}));
  EXPECT_EQ(selectedText(window->lbExtensions), "*.log");
  EXPECT_EQ(selectedText(window->lbValues), "");
  EXPECT_EQ(window->edValue->text(), QString());
  EXPECT_EQ(window->ProfComment->toPlainText(), QStringLiteral("one\ntwo"));
  EXPECT_TRUE(window->chbKeyWords->isChecked());
  EXPECT_TRUE(window->chbCaseSens->isChecked());
  EXPECT_TRUE(window->chbCaseSens->isEnabled());
  EXPECT_EQ(window->GB->title(), QStringLiteral("Текущий профиль: hand.pfl"));

  // KeyWords=0 unchecks key words and disables the case box; a missing CaseSens unchecks it, and a
  // missing Comment empties the description.
  doubleClick("off.pfl");
  EXPECT_FALSE(window->chbKeyWords->isChecked());
  EXPECT_FALSE(window->chbCaseSens->isChecked());
  EXPECT_FALSE(window->chbCaseSens->isEnabled());
  EXPECT_EQ(window->ProfComment->toPlainText(), QString());
  // The user's click ties the two boxes together as a load does.
  window->chbKeyWords->click();
  EXPECT_TRUE(window->chbCaseSens->isEnabled());
}

TEST_F(ProfilesTest, ADoubleClickWithoutAProfileEmptiesTheEditorAndSaysSo) {
  writeProfile("gone.pfl", kExample);
  open();
  // A refresh clears the selection, so the double click below the rows finds no profile.
  window->refreshProfList();
  doubleClick(QString());
  EXPECT_EQ(messageTexts(), QStringList{"Ошибка при загрузке профиля!"});
  EXPECT_EQ(window->lbValues->count(), 0);
  EXPECT_EQ(window->GB->title(), QStringLiteral("Текущий профиль: "));

  // A profile deleted behind the list's back cannot be loaded either; the current one stays.
  doubleClick("gone.pfl");
  dialogs.clear();
  fs::remove(profile("gone.pfl"));
  doubleClick("gone.pfl");
  EXPECT_EQ(messageTexts(), QStringList{"Ошибка при загрузке профиля!"});
  // The failed load keeps the current path, yet empties the masks.
  EXPECT_EQ(window->CurrProfileFile, profile("gone.pfl"));
  EXPECT_EQ(window->lbExtensions->count(), 0);
}

TEST_F(ProfilesTest, Byte0x98InAnItemAndTheDescriptionSurvivesALoadAndASave) {
  const std::string content =
      "[Extensions]\r\n0=~*.log\r\n[Values]\r\n0=~a\x98z\r\n[Comment]\r\nProfComment=x\x98y\r\n"
      "[Options]\r\nKeyWords=1\r\nCaseSens=0\r\n";
  writeProfile("odd.pfl", content);
  open();
  doubleClick("odd.pfl");
  save(QStringLiteral("odd"));
  EXPECT_TRUE(dialogs.messages().empty());
  // The list sections are written anew at the end; every byte is kept.
  EXPECT_EQ(readWholeFile(profile("odd.pfl")),
            "[Comment]\r\nProfComment=x\x98y\r\n[Options]\r\nKeyWords=1\r\nCaseSens=0\r\n"
            "[Extensions]\r\n0=~*.log\r\n[Values]\r\n0=~a\x98z\r\n");
}

TEST_F(ProfilesTest, DeletingProfilesInARowReloadsByTheRules) {
  for (const char* name : {"A.pfl", "B.pfl", "C.pfl"}) {
    // Each profile's only mask names its own letter, for example "*.B", so the masks show which
    // profile was loaded.
    writeProfile(name, "[Extensions]\r\n0=~*." + std::string(1, name[0]) + "\r\n");
  }
  open();
  doubleClick("B.pfl");
  setItems(window->lbValues, {"unsaved"});

  // Another profile: the current one is read again from its file.
  dialogs.questionAnswers = {true};
  selectProfile("A.pfl");
  window->btDelProf->click();
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(dialogs.callsOf(Kind::Question).size(), 1u);
  EXPECT_FALSE(fs::exists(profile("A.pfl")));
  EXPECT_TRUE(fs::exists(dataHome / "Trash/files/A.pfl"));
  EXPECT_EQ(itemsOf(window->ProfList), (QStringList{"B.pfl", "C.pfl"}));
  EXPECT_EQ(selectedText(window->ProfList), "B.pfl");
  // "B.pfl" was read again from its file, so the unsaved key value is gone.
  EXPECT_EQ(itemsOf(window->lbValues), QStringList());
  EXPECT_EQ(itemsOf(window->lbExtensions), QStringList{"*.B"});

  // The current profile: the first one left is loaded.
  dialogs.questionAnswers = {true};
  selectProfile("B.pfl");
  window->btDelProf->click();
  EXPECT_EQ(itemsOf(window->ProfList), QStringList{"C.pfl"});
  EXPECT_EQ(selectedText(window->ProfList), "C.pfl");
  EXPECT_EQ(window->GB->title(), QStringLiteral("Текущий профиль: C.pfl"));
  EXPECT_EQ(window->CurrProfileFile, profile("C.pfl"));

  // A declined question leaves everything as it was.
  dialogs.questionAnswers = {false};
  // "C.pfl" is still selected and current; declining the question shows the delete error and keeps
  // the file and the editor.
  window->btDelProf->click();
  EXPECT_EQ(messageTexts(), QStringList{"Ошибка при удалении  профиля!"});
  EXPECT_TRUE(fs::exists(profile("C.pfl")));
  EXPECT_EQ(itemsOf(window->lbExtensions), QStringList{"*.C"});

  // The only profile, current: an empty list and an empty editor, without a message.
  dialogs.clear();
  dialogs.questionAnswers = {true};
  window->btDelProf->click();
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(window->ProfList->count(), 0);
  EXPECT_EQ(window->lbExtensions->count(), 0);
  EXPECT_EQ(window->GB->title(), QStringLiteral("Текущий профиль: "));
  // The path of the deleted profile stays current, and the next save proposes "C" from it.
  EXPECT_EQ(window->CurrProfileFile, profile("C.pfl"));

  // Nothing to delete now; a save after the deletes proposes the deleted current name.
  window->btDelProf->click();
  EXPECT_EQ(messageTexts(), QStringList{"Файл профиля не найден!"});
  dialogs.clear();
  setItems(window->lbExtensions, {"*.new"});
  save(QStringLiteral("C"));
  EXPECT_EQ(dialogs.callsOf(Kind::InputText).back().proposal, QStringLiteral("C"));
  EXPECT_EQ(itemsOf(window->ProfList), QStringList{"C.pfl"});
  EXPECT_EQ(itemsOf(window->lbExtensions), QStringList{"*.new"});
}

// A file stands where the data folder's parent should be, so the Profiles folder cannot be
// created. One stop message with the application's title must name that folder's path and end with
// a period.
TEST_F(ProfilesTest, AProfilesFolderThatCannotBeMadeIsReportedAndTheWindowStillOpens) {
  const std::string blocker = appData.write("blocker", "a file where a folder should be");
  window = std::make_unique<TfmMain>(dialogs, shell, blocker + "/data");
  window->show();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const auto report = dialogs.messages()[0];
  EXPECT_EQ(report.caption, quintrel::applicationTitle());
  EXPECT_EQ(report.icon, Dialogs::Icon::Stop);
  EXPECT_TRUE(report.text.contains(QString::fromStdString(blocker + "/data/Profiles"))) << report.text.toStdString();
  EXPECT_TRUE(report.text.endsWith('.'));
  // Creation stopped there: the settings panel was not hidden.
  EXPECT_TRUE(window->PanSettings->isVisible());
  // With no Profiles folder the list stays empty.
  EXPECT_EQ(window->ProfList->count(), 0);
}

}  // namespace

/*
 * Drives the main window's two list editors, the mask list and the key-value list, through their
 * handlers and through keyboard and mouse events. Each editor has a line edit, buttons and a
 * pop-up menu. FakeDialogs stands in for message and file dialogs: each test reads back which
 * notices appeared, with what caption and icon, and open-file requests are answered from the
 * queued fileAnswers. The tests pin down that the edit box follows only selections the user makes,
 * that adding refuses duplicates that differ only in case, that text outside Windows-1251 is
 * refused, and that loading a text file replaces and sorts the list, or leaves it as it was on
 * failure.
 */
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "main/fmMain.h"
#include "tests/qt/support/fake_dialogs.h"
#include "tests/platform/support/temp_dir.h"

namespace {

using quintrel::Dialogs;
using quintrel::testing::FakeDialogs;

// Source literals are UTF-8, so converting with fromUtf8 keeps the Cyrillic and symbol characters
// intact.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList itemsOf(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts.append(list->item(row)->text());
  return texts;
}

// Returns -1 when nothing is selected. A current item that is not selected does not count.
int selectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

// A negative row leaves nothing selected. setCurrentRow both makes the row current and selects it.
void setItems(QListWidget* list, const QStringList& texts, int selected) {
  list->clear();
  list->addItems(texts);
  if (selected >= 0) list->setCurrentRow(selected);
}

class ListEditors : public ::testing::Test {
 protected:
  FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  quintrel::test::TempDir appData;
  // The window is built after dialogs, shell and appData, which it is given.
  TfmMain window{dialogs, shell, appData.path()};
  quintrel::test::TempDir dir;
};

TEST_F(ListEditors, StartWithAnEmptyMaskListAndOneEmptyKeyValue) {
  EXPECT_EQ(window.lbExtensions->count(), 0);
  // A fresh window has one empty key value and no masks.
  EXPECT_EQ(itemsOf(window.lbValues), QStringList{QString()});
  EXPECT_TRUE(window.edExt->text().isEmpty());
  EXPECT_TRUE(window.edValue->text().isEmpty());
}

TEST_F(ListEditors, EditBoxFollowsTheUsersSelectionOnly) {
  setItems(window.lbValues, {"a", "b", "c"}, 0);
  window.edValue->setText(u("typed"));

  // A selection made by the user with the keyboard shows the item.
  QTest::keyClick(window.lbValues, Qt::Key_Down);
  // Down moves the selection from "a" to "b", and the edit box shows it.
  EXPECT_EQ(window.edValue->text(), u("b"));

  // Adding selects items without touching the edit box: the equal item 'c' is selected, the
  // edit box keeps the text as typed.
  window.edValue->setText(u("C"));
  // "C" differs from "c" only in case, so nothing is added: row 2 is selected, the duplicate
  // notice appears, and the edit box keeps "C".
  window.btAddValueClick();
  EXPECT_EQ(selectedRow(window.lbValues), 2);
  EXPECT_EQ(window.edValue->text(), u("C"));
  // Clears the recorded duplicate notice, so the check below sees only what the next step shows.
  dialogs.clear();

  // The empty item empties the edit box when the user selects it.
  setItems(window.lbValues, {"", "x"}, 1);
  // Up moves from "x" to the empty item.
  QTest::keyClick(window.lbValues, Qt::Key_Up);
  EXPECT_TRUE(window.edValue->text().isEmpty());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ListEditors, RightClickOpensTheMenuAndLeavesSelectionAndEditBoxAlone) {
  window.PanSettings->show();
  window.show();
  // The right click needs a window that is on screen, so the test waits for it to be exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Editor {
    QListWidget* list;
    QLineEdit* edit;
    QMenu* menu;
  };
  for (const Editor& editor : {Editor{window.lbExtensions, window.edExt, window.extPopup},
                               Editor{window.lbValues, window.edValue, window.ValPopup}}) {
    SCOPED_TRACE(editor.list->objectName().toStdString());
    setItems(editor.list, {"a", "b", "c"}, 0);
    editor.edit->setText(u("typed"));
    const QPoint onC = editor.list->visualItemRect(editor.list->item(2)).center();
    // The right click lands on row 2, "c". The context-menu request is then sent separately to the
    // viewport.
    QTest::mouseClick(editor.list->viewport(), Qt::RightButton, Qt::NoModifier, onC);
    QContextMenuEvent request(QContextMenuEvent::Mouse, onC, editor.list->viewport()->mapToGlobal(onC));
    QApplication::sendEvent(editor.list->viewport(), &request);
    EXPECT_TRUE(editor.menu->isVisible());
    editor.menu->hide();
    // The menu opened, yet row 0 stays selected and the edit box keeps its typed text.
    EXPECT_EQ(selectedRow(editor.list), 0);
    EXPECT_EQ(editor.edit->text(), u("typed"));
  }
}

TEST_F(ListEditors, EditBoxesTakeTextOfAnyLength) {
  window.lbValues->clear();
  for (QLineEdit* edit : {window.edExt, window.edValue}) {
    // QLineEdit's default maximum length is 32767, so 100000 characters survive only if the window
    // raises it.
    const QString longText(100000, u'x');
    edit->setText(longText);
    EXPECT_EQ(edit->text().size(), longText.size()) << edit->objectName().toStdString();
  }
  // The value list was cleared above, so the long text is added as its only item.
  window.btAddValueClick();
  ASSERT_EQ(window.lbValues->count(), 1);
  EXPECT_EQ(window.lbValues->item(0)->text().size(), 100000);
}

TEST_F(ListEditors, DeleteRefreshesTheEditBoxFromTheNewSelection) {
  setItems(window.lbExtensions, {"*.a", "*.b", "*.c"}, 2);
  window.edExt->setText(u("*.c"));
  // The last item is deleted, the one before it becomes selected, and the edit box shows "*.b".
  window.btDelExtClick();
  EXPECT_EQ(itemsOf(window.lbExtensions), (QStringList{"*.a", "*.b"}));
  EXPECT_EQ(window.edExt->text(), u("*.b"));

  // A one-item list is emptied even without a selection, and so is the edit box.
  setItems(window.lbValues, {"only"}, -1);
  window.edValue->setText(u("only"));
  window.btDelValueClick();
  EXPECT_EQ(window.lbValues->count(), 0);
  EXPECT_TRUE(window.edValue->text().isEmpty());

  // Nothing selected in a longer list: nothing deleted, the edit box emptied.
  setItems(window.lbValues, {"a", "b"}, -1);
  window.edValue->setText(u("a"));
  window.btDelValueClick();
  EXPECT_EQ(itemsOf(window.lbValues), (QStringList{"a", "b"}));
  EXPECT_TRUE(window.edValue->text().isEmpty());
}

TEST_F(ListEditors, DuplicateNoticeCarriesTheApplicationTitle) {
  setItems(window.lbExtensions, {"*.log", "*.txt"}, 1);
  window.edExt->setText(u("*.LOG"));
  // "*.LOG" matches "*.log" when case is ignored. The existing item at row 0 is selected instead,
  // and the edit box keeps "*.LOG".
  window.btAddExtClick();
  EXPECT_EQ(itemsOf(window.lbExtensions), (QStringList{"*.log", "*.txt"}));
  EXPECT_EQ(selectedRow(window.lbExtensions), 0);
  const auto messages = dialogs.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, u("Такое значение уже было добавлено!"));
  // The notice's caption is the application title.
  EXPECT_EQ(messages[0].caption, u("Morvane: Quintrel v 1.0"));
  EXPECT_EQ(messages[0].icon, Dialogs::Icon::None);
  EXPECT_EQ(window.edExt->text(), u("*.LOG"));
}

TEST_F(ListEditors, TextOutsideTheCodePageIsRefused) {
  setItems(window.lbValues, {"a"}, 0);
  struct Action {
    const char* name;
    void (TfmMain::*handler)();
  };
  // Both adding and replacing are checked through member-function pointers, with the same text and
  // the same expectations.
  for (const Action& action : {Action{"add", &TfmMain::btAddValueClick},
                               Action{"replace", &TfmMain::btModValueClick}}) {
    SCOPED_TRACE(action.name);
    dialogs.clear();
    // The check mark is the character outside the code page, and the notice quotes it in
    // guillemets.
    window.edValue->setText(u("ошибка №1 ✓"));
    (window.*action.handler)();
    EXPECT_EQ(itemsOf(window.lbValues), QStringList{"a"});
    const auto messages = dialogs.messages();
  ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, u("Ошибка!"));
    EXPECT_EQ(messages[0].icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(messages[0].text.contains(u("«✓»"))) << messages[0].text.toStdString();
  }
  // Cyrillic, '№' and the other characters of the code page are fine.
  dialogs.clear();
  // Cyrillic letters including Ё, the № sign and guillemets are all in Windows-1251, so this text
  // is added with no notice.
  window.edValue->setText(u("Ёлка №5 «ё»"));
  window.btAddValueClick();
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(itemsOf(window.lbValues).contains(u("Ёлка №5 «ё»")));
}

TEST_F(ListEditors, ClearEmptiesListAndEditBox) {
  setItems(window.lbValues, {"", "a"}, 0);
  window.edValue->setText(u("a"));
  window.edExt->setText(u("*.log"));
  window.mValClearClick();
  EXPECT_EQ(window.lbValues->count(), 0);
  EXPECT_TRUE(window.edValue->text().isEmpty());
  EXPECT_EQ(window.edExt->text(), u("*.log"));
}

TEST_F(ListEditors, LoadReplacesItemsByTheLinesOfAWindows1251File) {
  // "b", an empty line, "а" (Cyrillic, 0xE0) and "A", ended by every kind of line break.
  const std::string file = dir.write("values.txt", std::string("b\r\n\r\n\xE0\rA\n"));
  setItems(window.lbValues, {"old"}, 0);
  window.edValue->setText(u("kept"));
  dialogs.fileAnswers.push_back(QString::fromStdString(file));

  window.mValLoadTXTClick();

  const auto fileDialogs = dialogs.callsOf(FakeDialogs::Call::Kind::OpenFile);
  ASSERT_EQ(fileDialogs.size(), 1u);
  EXPECT_EQ(fileDialogs[0].text, u("TXT-файл (*.txt)"));
  // The loaded lines are sorted: the empty line first, Latin before Cyrillic, case ignored. "old"
  // is gone.
  EXPECT_EQ(itemsOf(window.lbValues), (QStringList{"", "A", "b", u("а")}));
  // After loading nothing is selected, and the edit box keeps its text.
  EXPECT_EQ(selectedRow(window.lbValues), -1);
  EXPECT_EQ(window.edValue->text(), u("kept"));
}

TEST_F(ListEditors, LoadKeepsEqualLinesAndStopsAtNul) {
  // The length of 24 keeps the NUL and "*.ini" in the file. Loading stops at the NUL, so "*.ini"
  // is not listed.
  const std::string file = dir.write("masks.txt", std::string("*.log\n*.LOG\n*.txt\0*.ini\n", 24));
  dialogs.fileAnswers.push_back(QString::fromStdString(file));
  window.mExtLoadTXTClick();
  // Loading does not drop lines that differ only in case, and the sort keeps "*.log" before
  // "*.LOG".
  EXPECT_EQ(itemsOf(window.lbExtensions), (QStringList{"*.log", "*.LOG", "*.txt"}));
}

TEST_F(ListEditors, CancelledLoadStillSortsOnce) {
  setItems(window.lbExtensions, {"b", "a"}, 0);
  // A null answer stands for a cancelled file dialog.
  dialogs.fileAnswers.push_back(std::nullopt);
  window.mExtLoadTXTClick();
  EXPECT_EQ(itemsOf(window.lbExtensions), (QStringList{"a", "b"}));
  // The list is sorted anyway, and the selection follows "b" to row 1.
  EXPECT_EQ(selectedRow(window.lbExtensions), 1);
}

TEST_F(ListEditors, UnreadableFileLeavesTheListAsItWas) {
  const QString missing = QString::fromStdString(dir / "missing.txt");
  setItems(window.lbValues, {"b", "a"}, 1);
  dialogs.fileAnswers.push_back(missing);
  try {
    // Called directly, the loader throws a runtime_error whose message contains the path.
    window.LoadListFromTxt(window.lbValues);
    ADD_FAILURE() << "a missing file must fail";
  } catch (const std::runtime_error& error) {
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains(missing)) << error.what();
  }
  // Unlike a cancelled load, a failed read does not even sort.
  EXPECT_EQ(itemsOf(window.lbValues), (QStringList{"b", "a"})) << "neither replaced nor sorted";
  EXPECT_EQ(selectedRow(window.lbValues), 1);
}

TEST_F(ListEditors, MenuLoadFailureReachesTheGeneralErrorReport) {
  // A folder named like a text file is chosen, so opening it as a file fails.
  const QString folder = QString::fromStdString(dir.mkdir("folder.txt"));
  setItems(window.lbExtensions, {"*.log"}, 0);
  dialogs.fileAnswers.push_back(folder);
  ASSERT_NE(window.mExtLoadTXT, nullptr);
  // Through the menu action, the error does not escape: it ends up as a message with the Stop icon
  // that names the folder.
  window.mExtLoadTXT->trigger();
  EXPECT_EQ(itemsOf(window.lbExtensions), QStringList{"*.log"});
  const auto messages = dialogs.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, Dialogs::Icon::Stop);
  EXPECT_TRUE(messages[0].text.contains(folder)) << messages[0].text.toStdString();
}

}  // namespace

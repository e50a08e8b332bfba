/*
 * Tests the list helpers from Utils/ListHelpers directly on bare QListWidget objects, with no main
 * window. RecordingDialogs keeps every message shown and fails the test on any other kind of
 * dialog. SelectionSignals counts a list's three selection signals, and the cases that use it
 * expect zero, because the helpers change the selection without notifying the window. Table-driven
 * cases cover adding without duplicates that differ only in case, deleting with a neighbour
 * selected, and replacing. Sort tests cover a case-insensitive, order-keeping sort that follows
 * the default locale and keeps the selected item selected.
 */
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Utils/ListHelpers.h"
#include "widgets/dialogs.h"

namespace {

using quintrel::Dialogs;

struct ShownMessage {
  QWidget* parent;
  QString text;
  QString caption;
  Dialogs::Icon icon;
};

// Only message is an expected call. Every other dialog adds a test failure and returns no or
// nothing, so a helper that asked a question would fail the test.
class RecordingDialogs : public Dialogs {
 public:
  std::vector<ShownMessage> messages;

  void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) override {
    messages.push_back({parent, text, caption, icon});
  }
  bool question(QWidget*, const QString&, const QString&, Icon) override {
    ADD_FAILURE() << "unexpected question";
    return false;
  }
  std::optional<QString> openFile(QWidget*, const QString&) override {
    ADD_FAILURE() << "unexpected open-file dialog";
    return std::nullopt;
  }
  std::optional<QString> chooseFolder(QWidget*) override {
    ADD_FAILURE() << "unexpected folder dialog";
    return std::nullopt;
  }
  std::optional<QString> inputText(QWidget*, const QString&, const QString&, const QString&, int) override {
    ADD_FAILURE() << "unexpected input box";
    return std::nullopt;
  }
};

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList itemsOf(const QListWidget& list) {
  QStringList texts;
  for (int row = 0; row < list.count(); ++row) texts.append(list.item(row)->text());
  return texts;
}

// Does not clear the list, so it is used only on new, empty lists. A negative row selects nothing.
void fill(QListWidget& list, const QStringList& texts, int selectedRow) {
  list.addItems(texts);
  if (selectedRow >= 0) list.setCurrentRow(selectedRow);
}

// Records every signal through which a window could learn of a selection change.
struct SelectionSignals {
  // The spies connect when this object is built, so only signals emitted afterwards are counted.
  explicit SelectionSignals(QListWidget& list)
      : currentRow(&list, &QListWidget::currentRowChanged),
        selection(&list, &QListWidget::itemSelectionChanged),
        currentItem(&list, &QListWidget::currentItemChanged) {}
  int total() const { return currentRow.count() + selection.count() + currentItem.count(); }
  QSignalSpy currentRow, selection, currentItem;
};

const QString kDuplicateNotice = u("Такое значение уже было добавлено!");

// A selected row of -1 means no selection. notice tells whether the duplicate message must appear.
struct AddCase {
  const char* name;
  QStringList before;
  int selectedBefore;
  QString text;
  QStringList after;
  int selectedAfter;
  bool notice;
};

TEST(AddUniqueItem, AddsSortsAndRefusesEqualTexts) {
  // "Cyrillic case is ignored" starts with "z" selected. ЖУРНАЛ equals журнал, so there is a
  // notice; after sorting, Latin "z" comes first and the equal item, now at row 1, is selected. In
  // "spaces count", " *.log" is a new text, and its leading space sorts it to row 0.
  const std::vector<AddCase> cases = {
      {"new item goes to its sorted place", {"b", "c"}, -1, "a", {"a", "b", "c"}, 0, false},
      {"upper case equals lower case", {"*.log"}, -1, "*.LOG", {"*.log"}, 0, true},
      {"spaces count", {"*.log"}, 0, " *.log", {" *.log", "*.log"}, 0, false},
      {"Cyrillic case is ignored", {u("журнал"), "z"}, 1, u("ЖУРНАЛ"), {"z", u("журнал")}, 1, true},
      {"yo letters fold together", {u("ёлка")}, -1, u("Ёлка"), {u("ёлка")}, 0, true},
      {"whole text compared", {"*.log"}, -1, "*.lo", {"*.lo", "*.log"}, 0, false},
      {"a duplicate notice still sorts", {"b", "a"}, -1, "A", {"a", "b"}, 0, true},
      // 'a' and 'A' are both equal to the text; the first in list order is the one selected.
      {"first equal item wins", {"x", "a", "A"}, 0, "a", {"a", "A", "x"}, 0, true},
      {"empty text does nothing, not even sort", {"b", "a"}, 1, "", {"b", "a"}, 1, false},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    QListWidget list;
    fill(list, c.before, c.selectedBefore);
    RecordingDialogs dialogs;
    SelectionSignals spy(list);

    quintrel::AddUniqueItem(c.text, &list, dialogs);

    EXPECT_EQ(itemsOf(list), c.after);
    EXPECT_EQ(quintrel::SelectedRow(&list), c.selectedAfter);
    EXPECT_EQ(spy.total(), 0) << "selection signals are for the user's changes only";
    if (c.notice) {
      ASSERT_EQ(dialogs.messages.size(), 1u);
      EXPECT_EQ(dialogs.messages[0].text, kDuplicateNotice);
      EXPECT_EQ(dialogs.messages[0].caption, u("Morvane: Quintrel v 1.0"));
      EXPECT_EQ(dialogs.messages[0].icon, Dialogs::Icon::None);
      // A null parent is recorded for the notice.
      EXPECT_EQ(dialogs.messages[0].parent, nullptr) << "centred on the screen";
    } else {
      EXPECT_TRUE(dialogs.messages.empty());
    }
  }
}

TEST(AddUniqueItem, MovesFocusToTheListUnlessTheTextIsEmpty) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* list = new QListWidget;
  auto* edit = new QLineEdit;
  layout->addWidget(list);
  layout->addWidget(edit);
  // QApplication::focusWidget follows focus in the active window, so the test waits until the
  // window is active.
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  RecordingDialogs dialogs;

  edit->setFocus();
  // Empty text does nothing, so focus stays in the edit box.
  quintrel::AddUniqueItem(QString(), list, dialogs);
  EXPECT_EQ(QApplication::focusWidget(), edit);

  quintrel::AddUniqueItem(u("a"), list, dialogs);
  EXPECT_EQ(QApplication::focusWidget(), list);

  edit->setFocus();
  quintrel::AddUniqueItem(u("A"), list, dialogs);
  EXPECT_EQ(QApplication::focusWidget(), list) << "also after the duplicate notice";
}

struct DeleteCase {
  const char* name;
  QStringList before;
  int selectedBefore;
  QStringList after;
  int selectedAfter;
};

TEST(DeleteSelectedItem, SelectsTheNeighbour) {
  // Deleting the middle "b" selects "c", which then sits at row 1. In "no sort after deleting",
  // "a" is removed from c, a, b, and "b" at row 1 is selected, with the order kept.
  const std::vector<DeleteCase> cases = {
      {"last item: the one before it", {"a", "b", "c"}, 2, {"a", "b"}, 1},
      {"first item: the one after it", {"a", "b", "c"}, 0, {"b", "c"}, 0},
      {"middle item: the one after it", {"a", "b", "c"}, 1, {"a", "c"}, 1},
      {"nothing selected: no change", {"a", "b", "c"}, -1, {"a", "b", "c"}, -1},
      {"one selected item", {"a"}, 0, {}, -1},
      {"one item, even unselected", {"a"}, -1, {}, -1},
      {"the empty item", {"", "a"}, 0, {"a"}, 0},
      {"empty list", {}, -1, {}, -1},
      {"no sort after deleting", {"c", "a", "b"}, 1, {"c", "b"}, 1},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    QListWidget list;
    fill(list, c.before, c.selectedBefore);
    SelectionSignals spy(list);

    quintrel::DeleteSelectedItem(&list);

    EXPECT_EQ(itemsOf(list), c.after);
    EXPECT_EQ(quintrel::SelectedRow(&list), c.selectedAfter);
    EXPECT_EQ(spy.total(), 0);
  }
}

struct ReplaceCase {
  const char* name;
  QStringList before;
  int selectedBefore;
  QString text;
  QStringList after;
  int selectedAfter;
};

TEST(ReplaceSelectedItem, ReplacesSortsAndKeepsTheItemSelected) {
  // In "no duplicate test", "b" becomes "a", and the sort keeps the original "a" first, so the
  // replaced item is selected at row 1. In "the empty item gets a text", "" becomes "z" and sorts
  // after "m", to row 1.
  const std::vector<ReplaceCase> cases = {
      {"moves to its sorted place", {"a", "b", "c"}, 1, "z", {"a", "c", "z"}, 2},
      {"no duplicate test", {"a", "b", "c"}, 1, "a", {"a", "a", "c"}, 1},
      {"empty text: no change", {"b", "a"}, 0, "", {"b", "a"}, 0},
      {"nothing selected: no change, no sort", {"b", "a"}, -1, "c", {"b", "a"}, -1},
      {"the empty item gets a text", {"", "m"}, 0, "z", {"m", "z"}, 1},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    QListWidget list;
    fill(list, c.before, c.selectedBefore);
    SelectionSignals spy(list);

    quintrel::ReplaceSelectedItem(&list, c.text);

    EXPECT_EQ(itemsOf(list), c.after);
    EXPECT_EQ(quintrel::SelectedRow(&list), c.selectedAfter);
    EXPECT_EQ(spy.total(), 0);
  }
}

TEST(ReplaceSelectedItem, TheReplacedItemStaysSelectedAmongEqualTexts) {
  QListWidget list;
  fill(list, {"a", "b", "c"}, 2);
  // "c" becomes "A". The sort ignores case but keeps equal items in order, giving a, A, b, and the
  // replaced item is selected at row 1.
  quintrel::ReplaceSelectedItem(&list, u("A"));
  EXPECT_EQ(itemsOf(list), (QStringList{"a", "A", "b"}));
  ASSERT_EQ(quintrel::SelectedRow(&list), 1);
  EXPECT_EQ(list.item(1)->text(), u("A"));
}

TEST(SortListOnce, IgnoresCaseKeepsSelectionAndOrderOfEqualItems) {
  QListWidget list;
  // Row 3, the lower-case "a", is selected.
  fill(list, {"b", "A", "", "a", "B"}, 3);  // the lower-case 'a'
  SelectionSignals spy(list);

  quintrel::SortListOnce(&list);

  // Equal items keep their order: 'A' came before 'a', 'b' before 'B'. The empty item goes first.
  EXPECT_EQ(itemsOf(list), (QStringList{"", "A", "a", "b", "B"}));
  // That "a" moves to row 2 and stays selected.
  EXPECT_EQ(quintrel::SelectedRow(&list), 2);
  EXPECT_EQ(spy.total(), 0);
}

TEST(SortListOnce, WithoutSelectionSelectsNothing) {
  QListWidget list;
  fill(list, {"c", "b", "a"}, -1);
  // NoUpdate makes row 1 current without selecting it. The sort must not turn the current item
  // into a selection.
  list.setCurrentRow(1, QItemSelectionModel::NoUpdate);  // a current item is not a selection

  quintrel::SortListOnce(&list);

  EXPECT_EQ(itemsOf(list), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(quintrel::SelectedRow(&list), -1);
}

TEST(SortListOnce, FollowsTheUserLocale) {
  // In Russian order 'ё' sorts with 'е'; by code points it would come after 'я'.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QListWidget list;
  fill(list, {u("я"), u("ёж"), u("Жук"), u("еда")}, 1);

  quintrel::SortListOnce(&list);
  // The default locale is restored right after the sort, so the Russian locale does not carry into
  // later tests.
  QLocale::setDefault(saved);

  // Case is ignored, so Жук falls between ёж and я. The selected "ёж" stays selected at its new
  // row.
  EXPECT_EQ(itemsOf(list), (QStringList{u("еда"), u("ёж"), u("Жук"), u("я")}));
  EXPECT_EQ(list.item(quintrel::SelectedRow(&list))->text(), u("ёж"));
}

TEST(SetListItems, ReplacesEverythingAndSelectsNothing) {
  QListWidget list;
  fill(list, {"old", "items"}, 1);
  SelectionSignals spy(list);

  // Items are set in the given order, with the empty item and the duplicate "a" kept and no sort.
  // Then ClearList empties the list, and neither step emits a selection signal.
  quintrel::SetListItems(&list, {"b", "", "a", "a"});

  EXPECT_EQ(itemsOf(list), (QStringList{"b", "", "a", "a"}));
  EXPECT_EQ(quintrel::SelectedRow(&list), -1);
  quintrel::ClearList(&list);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(spy.total(), 0);
}

}  // namespace

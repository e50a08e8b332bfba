/*
 * Drives SingleSelectionList and FoundFileList with real mouse and key events and checks two
 * things. Exactly one item stays selected, and Ctrl+C copies nothing. checkPicks runs the same
 * scripted steps on both list types, counting itemPicked signals with a QSignalSpy and reading the
 * selected row after each step. The steps build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "widgets/found_file_list.h"
#include "widgets/single_selection_list.h"

namespace quintrel {
namespace {

TEST(SingleSelectionList, KeepsTheUsersPickAndCopiesNothing) {
  SingleSelectionList list;
  list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  // Clicks the centre of the row's rectangle on the viewport, where the list receives mouse
  // events.
  const auto clickRow = [&](int row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(list.item(row)).center());
  };
  clickRow(1, Qt::NoModifier);
  EXPECT_EQ(list.selectedItems(), QList<QListWidgetItem*>{list.item(1)});
  // Ctrl+click on the selected item and Ctrl+Space keep it selected; Ctrl+click elsewhere moves it.
  clickRow(1, Qt::ControlModifier);
  EXPECT_EQ(list.selectedItems(), QList<QListWidgetItem*>{list.item(1)});
  QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(list.selectedItems(), QList<QListWidgetItem*>{list.item(1)});
  clickRow(2, Qt::ControlModifier);
  EXPECT_EQ(list.selectedItems(), QList<QListWidgetItem*>{list.item(2)});

  // The clipboard is set first, so an unchanged "before" proves Ctrl+C wrote nothing.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

// The two list types expose the selection differently. These overloads let the template read the
// selected row the same way, with -1 for none.
int selectedRow(const SingleSelectionList& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.first());
}
int selectedRow(const FoundFileList& list) { return list.selectedRow(); }

// A click on an item is a pick even when it changes nothing; any other change of the selection is
// one pick, and a press that moves the selection is not counted twice. Lists whose right click
// picks the item for their menu, as the found-file list's does; it holds three items.
template <class List>
void checkPicks(List& list) {
  // The fixed size leaves room below the three rows, so the click at y=190 lands on empty space.
  list.resize(200, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.setFocus();
  const QSignalSpy picked(&list, &List::itemPicked);
  const auto clickRow = [&](int row, Qt::MouseButton button) {
    QTest::mouseClick(list.viewport(), button, Qt::NoModifier, list.visualRect(list.model()->index(row, 0)).center());
  };
  // Each step starts from the state the previous one left. For example, the first key down moves
  // from row 1 to row 2, and the second finds row 2 already last, so it picks nothing and stays
  // there.
  const struct {
    const char* action;
    std::function<void()> act;
    int picks;
    int selectedRow;
  } steps[] = {
      {"click on an item", [&] { clickRow(1, Qt::LeftButton); }, 1, 1},
      {"click on the selected item", [&] { clickRow(1, Qt::LeftButton); }, 1, 1},
      {"key down", [&] { QTest::keyClick(&list, Qt::Key_Down); }, 1, 2},
      {"key down on the last item", [&] { QTest::keyClick(&list, Qt::Key_Down); }, 0, 2},
      {"right click on another item", [&] { clickRow(0, Qt::RightButton); }, 1, 0},
      {"right click on the selected item", [&] { clickRow(0, Qt::RightButton); }, 0, 0},
      {"click below the items",
       [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 190)); }, 0, 0},
      {"selection by code", [&] { list.setCurrentRow(1); }, 1, 1},
      {"selection by code, signals blocked",
       [&] {
         // Blocking signals makes a selection change by code give no pick, while the selection
         // itself still moves to row 2.
         const QSignalBlocker quiet(list);
         list.setCurrentRow(2);
       },
       0, 2},
  };
  for (const auto& step : steps) {
    // Only the signals emitted during this step are counted, from the spy's running total.
    const qsizetype before = picked.count();
    step.act();
    EXPECT_EQ(picked.count() - before, step.picks) << step.action;
    EXPECT_EQ(selectedRow(list), step.selectedRow) << step.action;
  }
}

TEST(SingleSelectionList, TellsOfEveryClickAndOfEveryChangeOnce) {
  // Built with RightClick::SelectsItem so that right clicks select, as the steps expect from both
  // lists.
  SingleSelectionList list(nullptr, SingleSelectionList::RightClick::SelectsItem);
  list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  checkPicks(list);
}

TEST(FoundFileList, TellsOfEveryClickAndOfEveryChangeOnce) {
  FoundFileList list;
  // Three paths give the three rows that checkPicks expects.
  list.appendPaths({"/logs/a.log", "/logs/b.log", "/logs/c.log"});
  checkPicks(list);
}

}  // namespace
}  // namespace quintrel

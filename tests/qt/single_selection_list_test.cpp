#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "widgets/single_selection_list.h"

namespace quintrel {
namespace {

TEST(SingleSelectionList, KeepsTheUsersPickAndCopiesNothing) {
  SingleSelectionList list;
  list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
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

  QApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

}  // namespace
}  // namespace quintrel

/*
 * Keeps a QListWidget sorted and free of case-insensitive duplicates while the caller adds,
 * replaces and deletes entries. Each change runs under a QSignalBlocker. The add and replace paths
 * end in SortListOnce, which rewrites item texts in sorted order instead of moving items and
 * carries the selection along with its text.
 */
#include "Utils/ListHelpers.h"

#include <QCollator>
#include <QListWidget>
#include <QLocale>
#include <QSignalBlocker>
#include <algorithm>
#include <numeric>
#include <vector>

#include "widgets/dialogs.h"

namespace quintrel {

namespace {

void selectRow(QListWidget* list, int row) {
  // ClearAndSelect makes the row both current and the only selected one, so SelectedRow finds it
  // afterwards.
  list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

}  // namespace

bool ItemTextsEqual(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

int SelectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void AddUniqueItem(const QString& text, QListWidget* list, Dialogs& dialogs) {
  if (text.isEmpty()) return;
  int equalRow = -1;
  for (int row = 0; row < list->count() && equalRow < 0; ++row) {
    if (ItemTextsEqual(list->item(row)->text(), text)) equalRow = row;
  }
  {
    const QSignalBlocker blocker(list);
    if (equalRow < 0) {
      list->addItem(text);
      selectRow(list, list->count() - 1);
    } else {
      selectRow(list, equalRow);
    }
  }
  // The blocker's scope ends before this point, so the list's signals are not held blocked while
  // the modal notice runs.
  if (equalRow >= 0) {
    // No parent: the notice is centred on the screen rather than on the window.
    dialogs.message(nullptr, QString::fromUtf8("Такое значение уже было добавлено!"),
                    applicationTitle(), Dialogs::Icon::None);
  }
  SortListOnce(list);
  list->setFocus();
}

void DeleteSelectedItem(QListWidget* list) {
  const int count = list->count();
  if (count == 0) return;
  const QSignalBlocker blocker(list);
  if (count == 1) {
    list->clear();
    return;
  }
  const int row = SelectedRow(list);
  if (row < 0) return;
  delete list->takeItem(row);
  // With count rows before removal, row count-1 was the last, so the selection steps back one;
  // deleting row 4 of 5 selects row 3, and deleting row 2 of 5 selects the new row 2.
  selectRow(list, row < count - 1 ? row : row - 1);
}

void ReplaceSelectedItem(QListWidget* list, const QString& text) {
  const int row = SelectedRow(list);
  if (text.isEmpty() || row < 0) return;
  {
    const QSignalBlocker blocker(list);
    list->item(row)->setText(text);
  }
  SortListOnce(list);
}

void SortListOnce(QListWidget* list) {
  const int count = list->count();
  QStringList texts;
  texts.reserve(count);
  for (int row = 0; row < count; ++row) texts.append(list->item(row)->text());

  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // Sorting indices with stable_sort keeps equal-comparing texts in their old relative order;
  // order[row] names the old row whose text belongs at row.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return collator.compare(texts[a], texts[b]) < 0; });

  const int selectedBefore = SelectedRow(list);
  int selectedAfter = -1;
  const QSignalBlocker blocker(list);
  for (int row = 0; row < count; ++row) {
    const int from = order[static_cast<std::size_t>(row)];
    // Only texts are rewritten, so the item objects stay where they are. selectedAfter is the new
    // row of the previously selected text: for texts b, a, c with b selected, order is 1, 0, 2 and
    // row 1 is selected.
    if (from != row) list->item(row)->setText(texts[from]);
    if (from == selectedBefore) selectedAfter = row;
  }
  if (selectedAfter >= 0) selectRow(list, selectedAfter);
}

void SetListItems(QListWidget* list, const QStringList& texts) {
  const QSignalBlocker blocker(list);
  list->clear();
  list->addItems(texts);
}

void ClearList(QListWidget* list) {
  const QSignalBlocker blocker(list);
  list->clear();
}

}  // namespace quintrel

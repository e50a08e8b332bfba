#include "widgets/single_selection_list.h"

#include <QKeyEvent>

namespace quintrel {

SingleSelectionList::SingleSelectionList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags SingleSelectionList::selectionCommand(const QModelIndex& index,
                                                                          const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
  if (!flags.testFlag(QItemSelectionModel::Deselect) && !flags.testFlag(QItemSelectionModel::Toggle)) return flags;
  return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

void SingleSelectionList::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    event->ignore();
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace quintrel

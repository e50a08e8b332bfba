#include "widgets/single_selection_list.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace quintrel {

SingleSelectionList::SingleSelectionList(QWidget* parent, RightClick rightClick)
    : QListWidget(parent), rightClick_(rightClick) {
  setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags SingleSelectionList::selectionCommand(const QModelIndex& index,
                                                                          const QEvent* event) const {
  // A click beside the items leaves the selection alone.
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
  if (!flags.testFlag(QItemSelectionModel::Deselect) && !flags.testFlag(QItemSelectionModel::Toggle)) return flags;
  return QItemSelectionModel::ClearAndSelect;
}

void SingleSelectionList::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    event->ignore();
    return;
  }
  QListWidget::keyPressEvent(event);
}

bool SingleSelectionList::leftToTheMenu(const QMouseEvent* event) const {
  return rightClick_ == RightClick::MenuOnly && event->button() == Qt::RightButton;
}

// The pop-up menu comes with a request of its own, which these events do not carry.
void SingleSelectionList::mousePressEvent(QMouseEvent* event) {
  if (leftToTheMenu(event)) return;
  const bool onItem = itemAt(event->position().toPoint()) != nullptr;
  pressing_ = true;
  selectionChangedByPress_ = false;
  QListWidget::mousePressEvent(event);
  pressing_ = false;
  if (selectionChangedByPress_ || (onItem && event->button() == Qt::LeftButton)) emit itemPicked();
}

void SingleSelectionList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QListWidget::selectionChanged(selected, deselected);
  // A press that moves the selection counts once, as its click.
  if (pressing_)
    selectionChangedByPress_ = true;
  else
    emit itemPicked();
}

void SingleSelectionList::mouseReleaseEvent(QMouseEvent* event) {
  if (leftToTheMenu(event)) return;
  QListWidget::mouseReleaseEvent(event);
}

void SingleSelectionList::mouseDoubleClickEvent(QMouseEvent* event) {
  if (leftToTheMenu(event)) return;
  QListWidget::mouseDoubleClickEvent(event);
}

}  // namespace quintrel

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

bool SingleSelectionList::leftToTheMenu(const QMouseEvent* event) const {
  return rightClick_ == RightClick::MenuOnly && event->button() == Qt::RightButton;
}

// The pop-up menu comes with a request of its own, which these events do not carry.
void SingleSelectionList::mousePressEvent(QMouseEvent* event) {
  if (leftToTheMenu(event)) return;
  QListWidget::mousePressEvent(event);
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

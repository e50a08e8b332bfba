#pragma once
// The behaviour of a list box with one selected item at most, for any list view: the user cannot
// leave it without a selection once an item is picked (Ctrl+click and Ctrl+Space select, they do
// not deselect), Ctrl+C puts nothing on the clipboard, and every click on an item is told of, not
// only a changed selection.

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quintrel {

// What a right click on an item does besides asking for the list's pop-up menu: nothing, so that a
// menu acting on the whole list leaves the user's pick alone, or select the item, for a menu acting
// on the item clicked.
enum class RightClick { MenuOnly, SelectsItem };

template <class ListView>
class SingleSelection : public ListView {
 public:
  using RightClick = quintrel::RightClick;

 protected:
  SingleSelection(QWidget* parent, RightClick rightClick) : ListView(parent), rightClick_(rightClick) {
    this->setSelectionMode(QAbstractItemView::SingleSelection);
  }

  // An item was picked: a click on an item, the one already selected too, or any other change of
  // the selection (keys, dragging, code). Once for each pick; never while signals are blocked.
  virtual void picked() = 0;

  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override {
    // A click beside the items leaves the selection alone.
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = ListView::selectionCommand(index, event);
    if (!flags.testFlag(QItemSelectionModel::Deselect) && !flags.testFlag(QItemSelectionModel::Toggle)) return flags;
    return QItemSelectionModel::ClearAndSelect;
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      event->ignore();
      return;
    }
    ListView::keyPressEvent(event);
  }

  // The pop-up menu comes with a request of its own, which these events do not carry.
  void mousePressEvent(QMouseEvent* event) override {
    if (leftToTheMenu(event)) return;
    const bool onItem = this->indexAt(event->position().toPoint()).isValid();
    pressing_ = true;
    selectionChangedByPress_ = false;
    ListView::mousePressEvent(event);
    pressing_ = false;
    if (selectionChangedByPress_ || (onItem && event->button() == Qt::LeftButton)) picked();
  }

  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
    ListView::selectionChanged(selected, deselected);
    // A press that moves the selection counts once, as its click.
    if (pressing_)
      selectionChangedByPress_ = true;
    else
      picked();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (leftToTheMenu(event)) return;
    ListView::mouseReleaseEvent(event);
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (leftToTheMenu(event)) return;
    ListView::mouseDoubleClickEvent(event);
  }

 private:
  // Whether the list leaves this mouse event to the pop-up menu's request alone.
  bool leftToTheMenu(const QMouseEvent* event) const {
    return rightClick_ == RightClick::MenuOnly && event->button() == Qt::RightButton;
  }

  const RightClick rightClick_;
  bool pressing_ = false;
  bool selectionChangedByPress_ = false;
};

}  // namespace quintrel

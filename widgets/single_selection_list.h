#pragma once
// A list box with one selected item at most, which the user cannot leave without a selection once
// an item is picked (Ctrl+click and Ctrl+Space select, they do not deselect), which puts nothing
// on the clipboard for Ctrl+C, and which tells of every click on an item, not only of a changed
// selection.

#include <QListWidget>

namespace quintrel {

class SingleSelectionList : public QListWidget {
  Q_OBJECT
 public:
  // What a right click on an item does besides asking for the list's pop-up menu: nothing, so that
  // a menu acting on the whole list leaves the user's pick alone, or select the item, for a menu
  // acting on the item clicked.
  enum class RightClick { MenuOnly, SelectsItem };

  explicit SingleSelectionList(QWidget* parent = nullptr, RightClick rightClick = RightClick::MenuOnly);

 signals:
  // An item was picked: a click on an item, the one already selected too, or any other change of
  // the selection (keys, dragging, code). Once for each pick; never while signals are blocked.
  void itemPicked();

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Whether the list leaves this mouse event to the pop-up menu's request alone.
  bool leftToTheMenu(const QMouseEvent* event) const;

  const RightClick rightClick_;
  bool pressing_ = false;
  bool selectionChangedByPress_ = false;
};

}  // namespace quintrel

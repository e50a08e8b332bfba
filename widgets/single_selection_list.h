#pragma once
// A list box with one selected item at most, which the user cannot leave without a selection once
// an item is picked (Ctrl+click and Ctrl+Space select, they do not deselect), and which puts nothing
// on the clipboard for Ctrl+C.

#include <QListWidget>

namespace quintrel {

class SingleSelectionList : public QListWidget {
  Q_OBJECT
 public:
  explicit SingleSelectionList(QWidget* parent = nullptr);

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quintrel

#pragma once
// A list box of texts with one selected item at most (see SingleSelection).

#include <QListWidget>

#include "widgets/single_selection.h"

namespace quintrel {

class SingleSelectionList : public SingleSelection<QListWidget> {
  Q_OBJECT
 public:
  explicit SingleSelectionList(QWidget* parent = nullptr, RightClick rightClick = RightClick::MenuOnly);

 signals:
  // An item was picked (see SingleSelection::picked).
  void itemPicked();

 protected:
  void picked() override;
};

}  // namespace quintrel

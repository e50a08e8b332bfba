/*
 * Forwards each pick that SingleSelection reports as the itemPicked signal, for a list of texts.
 */
#include "widgets/single_selection_list.h"

namespace quintrel {

SingleSelectionList::SingleSelectionList(QWidget* parent, RightClick rightClick)
    : SingleSelection<QListWidget>(parent, rightClick) {}

void SingleSelectionList::picked() { emit itemPicked(); }

}  // namespace quintrel

#pragma once
// Editing helpers for the single-selection text lists of the profile editor. They work on any
// QListWidget and change the selection without emitting the list's own signals, so that handlers
// connected to the user's selection run only when the user changes it.

#include <QString>
#include <QStringList>

class QListWidget;

namespace quintrel {

class Dialogs;

// Whether two item texts count as the same value: whole texts, letter case ignored by Unicode case
// folding (Cyrillic included), spaces and everything else compared as they are.
bool ItemTextsEqual(const QString& a, const QString& b);

// Row of the selected item, or -1 when nothing is selected. A current item without a selection
// does not count.
int SelectedRow(const QListWidget* list);

// Appends text and selects it unless an equal item exists; then that item is selected and the
// duplicate notice is shown. Either way the list is sorted once and takes the keyboard focus.
// An empty text does nothing.
void AddUniqueItem(const QString& text, QListWidget* list, Dialogs& dialogs);

// Deletes the selected item and selects the item that followed it, or the one before it when the
// last item was deleted. A list of one item is emptied even when its item is not selected.
void DeleteSelectedItem(QListWidget* list);

// Gives the selected item a new text and sorts the list once, keeping that item selected.
// No duplicate test; an empty text or no selection does nothing.
void ReplaceSelectedItem(QListWidget* list, const QString& text);

// Puts the items in ascending order by the user's locale with letter case ignored. The selected
// item stays selected at its new row; items that compare equal keep their relative order.
void SortListOnce(QListWidget* list);

// Replaces all items by the given texts, leaving nothing selected.
void SetListItems(QListWidget* list, const QStringList& texts);

// Removes all items.
void ClearList(QListWidget* list);

}  // namespace quintrel

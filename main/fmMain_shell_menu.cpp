// The file managers' menu entry "Scan with Morvane_Quintrel" on every folder: adding and removing
// it from the tab "Прочее".
#include <stdexcept>

#include "main/fmMain.h"
#include "platform/shell_menu.h"

namespace {

const QString kMessageCaption = QStringLiteral("Сообщение!");

}  // namespace

void TfmMain::btAddRegClick() { AddShellMenu(); }

void TfmMain::btDelRegClick() { DeleteShellMenu(); }

void TfmMain::AddShellMenu() {
  const quintrel::ShellMenuResult added = quintrel::addShellMenu(AppDir);
  if (!added.ok) throw std::runtime_error(added.error);
  dialogs_.message(this, QStringLiteral("Запись в реестр добавлена!"), kMessageCaption,
                   quintrel::Dialogs::Icon::Information);
}

void TfmMain::DeleteShellMenu() {
  // Whether there was an entry, and whether it went, is not examined: the message always follows.
  quintrel::deleteShellMenu();
  dialogs_.message(this, QStringLiteral("Запись из реестра удалена!"), kMessageCaption,
                   quintrel::Dialogs::Icon::Information);
}

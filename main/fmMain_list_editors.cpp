// The editors of the mask list and the key-value list.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>
#include <stdexcept>
#include <string>

#include "Utils/ListHelpers.h"
#include "main/fmMain.h"
#include "core/cp1251.h"
#include "core/text_file.h"

namespace {

// The edit box shows the selected item's text, or nothing when no item is selected.
void refreshEditBox(QLineEdit* edit, const QListWidget* list) {
  const int row = quintrel::SelectedRow(list);
  edit->setText(row < 0 ? QString() : list->item(row)->text());
}

// List items end up in profile files and are searched for as Windows-1251 bytes, so a text with a
// character outside that code page is refused before it reaches a list; a key value is not while
// it is also searched for in UTF-8 and UTF-16 (anyScript).
bool acceptListText(const QString& text, quintrel::Dialogs& dialogs, QWidget* parent, bool anyScript = false) {
  const quintrel::cp1251::Encoded encoded = quintrel::cp1251::fromUtf8(text.toStdString());
  if (encoded.ok || anyScript) return true;
  const QString character = QString::fromUcs4(&encoded.unrepresentable, 1);
  dialogs.message(parent,
                  QString::fromUtf8("Значение содержит символ «%1», которого нет в кодировке "
                                    "Windows-1251!")
                      .arg(character),
                  QString::fromUtf8("Ошибка!"), quintrel::Dialogs::Icon::Warning);
  return false;
}

}  // namespace

void TfmMain::lbExtensionsClick() { refreshEditBox(edExt, lbExtensions); }

void TfmMain::lbValuesClick() { refreshEditBox(edValue, lbValues); }

void TfmMain::btAddExtClick() {
  if (!acceptListText(edExt->text(), dialogs_, this)) return;
  quintrel::AddUniqueItem(edExt->text(), lbExtensions, dialogs_);
}

void TfmMain::btAddValueClick() {
  if (!acceptListText(edValue->text(), dialogs_, this, chbUtf->isChecked())) return;
  quintrel::AddUniqueItem(edValue->text(), lbValues, dialogs_);
}

void TfmMain::btDelExtClick() {
  quintrel::DeleteSelectedItem(lbExtensions);
  lbExtensionsClick();
}

void TfmMain::btDelValueClick() {
  quintrel::DeleteSelectedItem(lbValues);
  lbValuesClick();
}

void TfmMain::btModExtClick() {
  if (!acceptListText(edExt->text(), dialogs_, this)) return;
  quintrel::ReplaceSelectedItem(lbExtensions, edExt->text());
}

void TfmMain::btModValueClick() {
  if (!acceptListText(edValue->text(), dialogs_, this, chbUtf->isChecked())) return;
  quintrel::ReplaceSelectedItem(lbValues, edValue->text());
}

void TfmMain::mExtLoadTXTClick() { LoadListFromTxt(lbExtensions); }

void TfmMain::mValLoadTXTClick() { LoadListFromTxt(lbValues); }

void TfmMain::mExtClearClick() {
  quintrel::ClearList(lbExtensions);
  edExt->clear();
}

void TfmMain::mValClearClick() {
  quintrel::ClearList(lbValues);
  edValue->clear();
}

void TfmMain::LoadListFromTxt(QListWidget* list) {
  const std::optional<QString> chosen =
      dialogs_.openFile(this, QString::fromUtf8("TXT-файл (*.txt)"));
  if (chosen) {
    const std::string path = QFile::encodeName(*chosen).toStdString();
    const quintrel::LoadedText loaded = quintrel::loadTextFile(path);
    if (!loaded.ok) {
      // Reaches the window's general error report; the list keeps its items.
      throw std::runtime_error(
          QString::fromUtf8("Не удалось прочитать файл «%1»: %2")
              .arg(*chosen, QString::fromLocal8Bit(loaded.error.c_str()))
              .toStdString());
    }
    QStringList items;
    items.reserve(static_cast<qsizetype>(loaded.lines.size()));
    for (const std::string& line : loaded.lines) {
      items.append(QString::fromStdString(quintrel::cp1251::toUtf8(line)));
    }
    quintrel::SetListItems(list, items);
  }
  if (list->count() > 0) quintrel::SortListOnce(list);
}

#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

#include "Utils/FileHelpers.h"
#include "main/fmMain.h"
#include "core/path_folder.h"
#include "core/text_file.h"
#include "platform/file_info.h"

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка!");

// The selected item of the found-file list, or nullptr.
QListWidgetItem* selectedFile(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

// The item's path as the system's bytes, kept beside its display text.
std::string pathOf(const QListWidgetItem* item) {
  const QByteArray bytes = item->data(Qt::UserRole).toByteArray();
  return (bytes.isEmpty() ? QFile::encodeName(item->text()) : bytes).toStdString();
}

// The row of item in list by identity alone (it may be gone), or -1.
int rowOf(const QListWidget* list, const QListWidgetItem* item) {
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row) == item) return row;
  }
  return -1;
}

}  // namespace

void TfmMain::mOpenFileClick() {
  const QListWidgetItem* item = selectedFile(lbFiles);
  if (!item) return;
  const std::string path = pathOf(item);
  if (quintrel::fileExists(path)) {
    shell_.open(path);
  } else {
    dialogs_.message(this, QStringLiteral("Файл не найден!"), kErrorCaption, quintrel::Dialogs::Icon::Warning);
  }
}

void TfmMain::mOpenDirClick() {
  const QListWidgetItem* item = selectedFile(lbFiles);
  if (!item) return;
  const std::string folder = quintrel::containingFolder(pathOf(item));
  if (quintrel::folderExists(folder)) {
    shell_.open(folder);
  } else {
    dialogs_.message(this, QStringLiteral("Папка не найдена!"), kErrorCaption, quintrel::Dialogs::Icon::Warning);
  }
}

void TfmMain::mDelFileClick() {
  QListWidgetItem* item = selectedFile(lbFiles);
  if (!item) return;
  const std::string path = pathOf(item);
  if (quintrel::fileExists(path)) {
    if (!quintrel::DeleteToRecycleBin(this, path, true, dialogs_)) {
      dialogs_.message(this, QStringLiteral("Не удалось удалить файл!"), kErrorCaption,
                       quintrel::Dialogs::Icon::Warning);
    } else {
      // A running scan may have added hits while the question was open; they only ever follow.
      const int row = rowOf(lbFiles, item);
      if (row >= 0) {
        {
          // The list's own signals would show a neighbour, or the gone file, as soon as the item
          // leaves; the viewer changes only below, once, and not at all when the list is empty.
          const QSignalBlocker quiet(lbFiles);
          delete lbFiles->takeItem(row);
          if (lbFiles->count() == 0) return;
          lbFiles->setCurrentRow(std::min(row, lbFiles->count() - 1), QItemSelectionModel::ClearAndSelect);
        }
        lbFiles->viewport()->update();
        lbFilesClick();
      }
    }
  }
  SBnamePanel->setText(QString::number(lbFiles->count()));
}

#include <QLabel>
#include <QPersistentModelIndex>
#include <QSignalBlocker>
#include <algorithm>

#include "Utils/FileHelpers.h"
#include "main/fmMain.h"
#include "core/path_folder.h"
#include "core/text_file.h"
#include "platform/file_info.h"

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка!");

}  // namespace

void TfmMain::mOpenFileClick() {
  const int selected = lbFiles->selectedRow();
  if (selected < 0) return;
  const std::string path = lbFiles->filePath(selected);
  if (quintrel::fileExists(path)) {
    shell_.open(path);
  } else {
    dialogs_.message(this, QStringLiteral("Файл не найден!"), kErrorCaption, quintrel::Dialogs::Icon::Warning);
  }
}

void TfmMain::mOpenDirClick() {
  const int selected = lbFiles->selectedRow();
  if (selected < 0) return;
  const std::string folder = quintrel::containingFolder(lbFiles->filePath(selected));
  if (quintrel::folderExists(folder)) {
    shell_.open(folder);
  } else {
    dialogs_.message(this, QStringLiteral("Папка не найдена!"), kErrorCaption, quintrel::Dialogs::Icon::Warning);
  }
}

void TfmMain::mDelFileClick() {
  const int selected = lbFiles->selectedRow();
  if (selected < 0) return;
  // Follows the row while the question is open: a new scan may empty the list meanwhile.
  const QPersistentModelIndex kept(lbFiles->model()->index(selected, 0));
  const std::string path = lbFiles->filePath(selected);
  if (quintrel::fileExists(path)) {
    if (!quintrel::DeleteToRecycleBin(this, path, true, dialogs_)) {
      dialogs_.message(this, QStringLiteral("Не удалось удалить файл!"), kErrorCaption,
                       quintrel::Dialogs::Icon::Warning);
    } else {
      // A running scan may have added hits while the question was open; they only ever follow.
      const int row = kept.isValid() ? kept.row() : -1;
      if (row >= 0) {
        {
          // The list's own signals would show a neighbour, or the gone file, as soon as the item
          // leaves; the viewer changes only below, once, and not at all when the list is empty.
          const QSignalBlocker quiet(lbFiles);
          lbFiles->removeRow(row);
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

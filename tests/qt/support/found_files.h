#pragma once
// Found files put into the window's list as a scan puts them there, and clicked; shared by the
// window tests and the window benchmarks.

#include <QFile>
#include <QListWidgetItem>
#include <QSignalBlocker>
#include <string>

#include "main/fmMain.h"

namespace quintrel::testing {

// Lists a found file as the scan does: its text, with its bytes beside it.
inline QListWidgetItem* listFoundFile(TfmMain& window, const std::string& path) {
  const QByteArray bytes = QByteArray::fromStdString(path);
  auto* item = new QListWidgetItem(QFile::decodeName(bytes));
  item->setData(Qt::UserRole, bytes);
  window.lbFiles->addItem(item);
  return item;
}

// Selects a listed file the way a click does.
inline void clickFoundFile(TfmMain& window, QListWidgetItem* item) {
  {
    const QSignalBlocker quiet(window.lbFiles);
    window.lbFiles->setCurrentItem(item);
  }
  window.lbFilesClick();
}

// Lists a found file and selects it the way a click does.
inline void listAndSelectFoundFile(TfmMain& window, const std::string& path) {
  clickFoundFile(window, listFoundFile(window, path));
}

}  // namespace quintrel::testing

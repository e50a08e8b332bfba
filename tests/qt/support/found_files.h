#pragma once
// Found files put into the window's list as a scan puts them there, and clicked; shared by the
// window tests and the window benchmarks.

#include <QSignalBlocker>
#include <QStringList>
#include <string>

#include "main/fmMain.h"
#include "widgets/found_file_list.h"

namespace quintrel::testing {

// Lists a found file as the scan does, by its bytes; gives its row.
inline int listFoundFile(TfmMain& window, const std::string& path) {
  window.lbFiles->appendPaths({path});
  return window.lbFiles->count() - 1;
}

// Selects a listed file the way a click does.
inline void clickFoundFile(TfmMain& window, int row) {
  {
    const QSignalBlocker quiet(window.lbFiles);
    window.lbFiles->setCurrentRow(row);
  }
  window.lbFilesClick();
}

// Lists a found file and selects it the way a click does.
inline void listAndSelectFoundFile(TfmMain& window, const std::string& path) {
  clickFoundFile(window, listFoundFile(window, path));
}

// The texts a found-file list shows, in order.
inline QStringList listedTexts(const FoundFileList& list) {
  QStringList texts;
  for (int row = 0; row < list.count(); ++row) texts.append(list.text(row));
  return texts;
}

}  // namespace quintrel::testing

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>

#include "main/fmMain.h"
#include "main/window_rules.h"
#include "widgets/rich_viewer.h"
#include "platform/file_info.h"

namespace {

// Holds the viewer's update block for as long as it lives.
class ViewerUpdate {
 public:
  explicit ViewerUpdate(quintrel::TextView& view) : view_(view) { view_.beginUpdate(); }
  ~ViewerUpdate() { view_.endUpdate(); }
  ViewerUpdate(const ViewerUpdate&) = delete;
  ViewerUpdate& operator=(const ViewerUpdate&) = delete;

 private:
  quintrel::TextView& view_;
};

// The listed path as the system's bytes, which the scan keeps with each item.
std::string filePathOf(const QListWidgetItem& item) {
  const QVariant bytes = item.data(Qt::UserRole);
  if (bytes.typeId() == QMetaType::QByteArray) return bytes.toByteArray().toStdString();
  return QFile::encodeName(item.text()).toStdString();
}

}  // namespace

void TfmMain::lbFilesClick() {
  quintrel::TextView& view = *RV;
  const QList<QListWidgetItem*> selected = lbFiles->selectedItems();
  if (selected.isEmpty()) {
    view.clearText();
    return;
  }
  const QString shownPath = selected.first()->text();
  const std::string path = filePathOf(*selected.first());
  if (!quintrel::fileExists(path)) {
    view.showHeading(QString::fromUtf8("Файл не найден!"));
    return;
  }

  const bool ownsCursor = !IsScanning;
  if (ownsCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  SBnamePanel->setText(shownPath);
  {
    ViewerUpdate update(view);
    view.loadTextFile(path);
    if (chbKeyWords->isChecked()) HighlightValues();
    GoToFirstParagraph();
  }
  if (ownsCursor) QApplication::restoreOverrideCursor();
}

void TfmMain::HighlightValues() {
  QStringList keys;
  keys.reserve(lbValues->count());
  for (int i = 0; i < lbValues->count(); ++i) keys << lbValues->item(i)->text();
  RV->highlightWords(keys, chbCaseSens->isChecked());
}

void TfmMain::GoToFirstParagraph() { RV->moveCaretToStart(); }

void TfmMain::ShowReadMe() {
  const std::string path = quintrel::readMePath(AppDir);
  if (path.empty()) return;
  quintrel::TextView& view = *RV;
  ViewerUpdate update(view);
  view.loadTextFile(path);
  GoToFirstParagraph();
}

void TfmMain::mSelAllClick() { RV->selectAllText(); }

void TfmMain::mCopyClick() { RV->copySelection(); }

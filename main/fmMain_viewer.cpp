#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <filesystem>
#include <system_error>

#include "main/fmMain.h"
#include "widgets/large_file_view.h"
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

// Shows the busy cursor for as long as it lives, on every way out of the handler that made it.
class BusyCursor {
 public:
  explicit BusyCursor(bool show) : shown_(show) {
    if (shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool shown_;
};

// The listed path as the system's bytes, which the scan keeps with each item.
std::string filePathOf(const QListWidgetItem& item) {
  const QVariant bytes = item.data(Qt::UserRole);
  if (bytes.typeId() == QMetaType::QByteArray) return bytes.toByteArray().toStdString();
  return QFile::encodeName(item.text()).toStdString();
}

bool isLargeFile(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size > quintrel::LargeFileView::kMinFileBytes;
}

}  // namespace

void TfmMain::showInLargeView(bool large) {
  quintrel::TextView& wanted = large ? static_cast<quintrel::TextView&>(*RVLarge) : *RV;
  quintrel::TextView& aside = large ? static_cast<quintrel::TextView&>(*RV) : *RVLarge;
  // A large file stops being indexed at once, and a long document gives its memory back.
  aside.clearText();
  SBnameNote->setVisible(large);
  if (shownView_ == &wanted) return;
  const bool hadFocus = aside.viewWidget()->hasFocus();
  wanted.viewWidget()->show();
  aside.viewWidget()->hide();
  if (hadFocus) wanted.viewWidget()->setFocus();
  shownView_ = &wanted;
}

void TfmMain::updateLargeFileNote() {
  const quintrel::LargeTextFile::Progress progress = RVLarge->progress();
  QString note = QStringLiteral("Только чтение: файл слишком велик для правки");
  const QLocale russian(QLocale::Russian);
  if (progress.complete) {
    note += QStringLiteral(" · строк: %1").arg(russian.toString(static_cast<qulonglong>(progress.lines)));
  } else {
    const std::uint64_t percent = progress.fileBytes == 0 ? 0 : progress.indexedBytes * 100 / progress.fileBytes;
    note += QStringLiteral(" · строки считаются: %1%").arg(percent);
  }
  SBnameNote->setText(note);
}

void TfmMain::lbFilesClick() {
  const QList<QListWidgetItem*> selected = lbFiles->selectedItems();
  if (selected.isEmpty()) {
    showInLargeView(false);
    RV->clearText();
    return;
  }
  const QString shownPath = selected.first()->text();
  const std::string path = filePathOf(*selected.first());
  if (!quintrel::fileExists(path)) {
    showInLargeView(false);
    RV->showHeading(QString::fromUtf8("Файл не найден!"));
    return;
  }

  // During a scan the cursor belongs to the scan.
  const BusyCursor busy(!IsScanning);
  SBnamePanel->setText(shownPath);
  const bool large = isLargeFile(path);
  showInLargeView(large);
  quintrel::TextView& view = *shownView_;
  {
    ViewerUpdate update(view);
    view.loadTextFile(path);
    if (chbKeyWords->isChecked()) HighlightValues();
    GoToFirstParagraph();
  }
  if (large) updateLargeFileNote();
}

void TfmMain::HighlightValues() {
  QStringList keys;
  keys.reserve(lbValues->count());
  for (int i = 0; i < lbValues->count(); ++i) keys << lbValues->item(i)->text();
  shownView_->highlightWords(keys, chbCaseSens->isChecked());
}

void TfmMain::GoToFirstParagraph() { shownView_->moveCaretToStart(); }

void TfmMain::ShowReadMe() {
  const std::string path = quintrel::readMePath(AppDir);
  if (path.empty()) return;
  quintrel::TextView& view = *RV;
  ViewerUpdate update(view);
  view.loadTextFile(path);
  GoToFirstParagraph();
}

void TfmMain::mSelAllClick() { shownView_->selectAllText(); }

void TfmMain::mCopyClick() { shownView_->copySelection(); }

/*
 * Shows the file picked in the found-file list in one of two viewers, RV or RVLarge, chosen by
 * comparing the file's size with LargeFileView::kMinFileBytes, and keeps the status bar and find
 * bar in step with it. shownView_ points at the visible viewer, and the find, highlight, select
 * and copy handlers all act through it, so showInLargeView must run before a file is loaded.
 * fileShown_ and keysShown_ record whether a file was loaded and whether its key values were
 * highlighted. updateOccurrenceCounters reads both flags to choose which counters appear, so the
 * handlers that change them end by calling it. Two guards hold the viewer's update block and the
 * busy cursor until their handler returns or throws.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <filesystem>
#include <system_error>

#include "main/fmMain.h"
#include "widgets/find_bar.h"
#include "widgets/large_file_view.h"
#include "main/window_rules.h"
#include "widgets/rich_viewer.h"
#include "platform/file_info.h"

namespace {

// Holds the viewer's update block for as long as it lives.
class ViewerUpdate {
 public:
  // The destructor ends the block that the constructor began, so a throw from loading still ends
  // it.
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
  // With show false the cursor is left alone, and the destructor restores only a cursor this
  // object set, so Qt's stack of override cursors stays balanced.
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

// A size that cannot be read counts as not large. The test is strictly greater, so a file of
// exactly kMinFileBytes goes to the ordinary viewer.
bool isLargeFile(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size > quintrel::LargeFileView::kMinFileBytes;
}

}  // namespace

// The other viewer is emptied on every call, even when no switch follows. The early return leaves
// the widgets alone when the wanted viewer is already shown. Focus moves to the new viewer only if
// the hidden one held it.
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
    // Integer percent: 3,000 of 8,000 indexed bytes gives 37. An empty file gives 0 instead of
    // dividing by zero.
    const std::uint64_t percent = progress.fileBytes == 0 ? 0 : progress.indexedBytes * 100 / progress.fileBytes;
    note += QStringLiteral(" · строки считаются: %1%").arg(percent);
  }
  SBnameNote->setText(note);
}

void TfmMain::lbFilesClick() {
  const int selected = lbFiles->selectedRow();
  // The flags are cleared before loading, so if loading throws the counters stay hidden.
  fileShown_ = false;
  keysShown_ = false;
  if (selected < 0) {
    showInLargeView(false);
    RV->clearText();
    updateOccurrenceCounters();
    return;
  }
  const QString shownPath = lbFiles->text(selected);
  const std::string path = lbFiles->filePath(selected);
  // fileExists also rejects a file whose last-write year falls outside 1980 to 2107, so such a
  // file is reported as not found.
  if (!quintrel::fileExists(path)) {
    showInLargeView(false);
    RV->showHeading(QString::fromUtf8("Файл не найден!"));
    updateOccurrenceCounters();
    return;
  }

  // During a scan the cursor belongs to the scan.
  const BusyCursor busy(!IsScanning);
  SBnamePanel->setText(shownPath);
  const bool large = isLargeFile(path);
  showInLargeView(large);
  quintrel::TextView& view = *shownView_;
  {
    // The update block closes at the brace, before the large-file note and the counters are
    // refreshed.
    ViewerUpdate update(view);
    view.setEncodingDetection(chbUtf->isChecked());
    view.loadTextFile(path);
    keysShown_ = chbKeyWords->isChecked();
    if (keysShown_) HighlightValues();
    GoToFirstParagraph();
    // An open find bar goes on finding its text in the file now shown, from its top.
    if (PanFind->isVisible()) view.setFindText(PanFind->text(), PanFind->caseSensitive());
  }
  // Set only after the load and highlighting have returned.
  fileShown_ = true;
  if (large) updateLargeFileNote();
  updateOccurrenceCounters();
}

void TfmMain::showEncoding() {
  // The encoding is shown only for a loaded file while encoding detection is on.
  const bool shown = fileShown_ && chbUtf->isChecked();
  SBnameEncoding->setVisible(shown);
  if (shown) SBnameEncoding->setText(QString::fromLatin1(quintrel::encodingName(shownView_->shownEncoding())));
}

void TfmMain::updateOccurrenceCounters() {
  showEncoding();
  SBnameCount->setVisible(fileShown_ && keysShown_);
  if (fileShown_ && keysShown_)
    SBnameCount->setText(quintrel::keyOccurrenceText(shownView_->currentKeyOccurrence(), shownView_->keyOccurrenceCount()));
  // The find count is kept only while the find bar is visible; with no file shown, its label is
  // emptied.
  if (!PanFind->isVisible()) return;
  if (fileShown_)
    PanFind->showCount(shownView_->currentFindMatch(), shownView_->findMatchCount());
  else
    PanFind->LabelFindCount->clear();
}

void TfmMain::FindBarOpen() {
  if (!fileShown_) return;
  // On a bar that is already open this only refocuses and selects its text, so typing replaces it;
  // the search is set only on opening.
  if (PanFind->isHidden()) {
    PanFind->show();
    shownView_->setFindText(PanFind->text(), PanFind->caseSensitive());
    updateOccurrenceCounters();
  }
  PanFind->edFind->setFocus();
  PanFind->edFind->selectAll();
}

void TfmMain::FindBarClose() {
  PanFind->hide();
  // An empty find text clears the viewer's matches, and focus goes back to the viewer.
  shownView_->setFindText(QString(), false);
  shownView_->viewWidget()->setFocus();
  updateOccurrenceCounters();
}

void TfmMain::edFindChange() {
  if (fileShown_) {
    const BusyCursor busy(!IsScanning);
    shownView_->setFindText(PanFind->text(), PanFind->caseSensitive());
    // The first match from where the selection starts, so that a longer text keeps its place.
    if (!PanFind->text().isEmpty()) shownView_->goToFindMatch(true, true);
  }
  // Runs even without a file, so the find bar's count label is emptied.
  updateOccurrenceCounters();
}

void TfmMain::FindStep(bool forward) {
  if (!fileShown_) return;
  // The editable viewer may first append the rest of a long file.
  const BusyCursor busy(!IsScanning);
  // Find matches take precedence over key values when the bar is open with text; with neither,
  // only the counters are refreshed.
  if (PanFind->isVisible() && !PanFind->text().isEmpty())
    shownView_->goToFindMatch(forward, false);
  else if (keysShown_)
    shownView_->goToKeyOccurrence(forward);
  updateOccurrenceCounters();
}

void TfmMain::HighlightValues() {
  QStringList keys;
  keys.reserve(lbValues->count());
  // Every row of lbValues, in list order, becomes a key; letter case follows chbCaseSens.
  for (int i = 0; i < lbValues->count(); ++i) keys << lbValues->item(i)->text();
  shownView_->highlightWords(keys, chbCaseSens->isChecked());
}

void TfmMain::GoToFirstParagraph() { shownView_->moveCaretToStart(); }

// The read-me always goes to RV, not to shownView_, with encoding detection off. The flags are
// cleared, so the counters hide. An empty path leaves the viewer unchanged.
void TfmMain::ShowReadMe() {
  const std::string path = quintrel::readMePath(AppDir);
  if (path.empty()) return;
  quintrel::TextView& view = *RV;
  fileShown_ = false;
  keysShown_ = false;
  ViewerUpdate update(view);
  view.setEncodingDetection(false);
  view.loadTextFile(path);
  GoToFirstParagraph();
}

void TfmMain::mSelAllClick() { shownView_->selectAllText(); }

void TfmMain::mCopyClick() { shownView_->copySelection(); }

// The scan in the window: the checks before it starts, the walk on a worker thread, hits handed to
// the window in walk order, the status bar, stop.
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>
#include <optional>
#include <utility>

#include "main/fmMain.h"
#include "main/window_rules.h"
#include "core/cp1251.h"
#include "core/elapsed.h"
#include "core/scan_engine.h"
#include "platform/file_info.h"

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка!");

// The items of a list in Windows-1251. Fails with a message naming the first character the code
// page lacks, unless unicodeItems takes such items (in UTF-8).
std::optional<QString> itemsInCodePage(const QListWidget* list, const QString& itemRole,
                                       std::vector<std::string>& items,
                                       std::vector<std::string>* unicodeItems = nullptr) {
  items.clear();
  items.reserve(static_cast<std::size_t>(list->count()));
  if (unicodeItems) unicodeItems->clear();
  for (int i = 0; i < list->count(); ++i) {
    const QString text = list->item(i)->text();
    quintrel::cp1251::Encoded encoded = quintrel::cp1251::fromUtf8(text.toStdString());
    if (!encoded.ok && unicodeItems) {
      unicodeItems->push_back(text.toStdString());
      continue;
    }
    if (!encoded.ok) {
      const char32_t bad = encoded.unrepresentable;
      return QStringLiteral("%1 «%2» содержит символ «%3» (U+%4), которого нет в кодировке Windows-1251!")
          .arg(itemRole, text, QString::fromUcs4(&bad, 1),
               QStringLiteral("%1").arg(static_cast<unsigned>(bad), 4, 16, QLatin1Char('0')).toUpper());
    }
    items.push_back(std::move(encoded.text));
  }
  return std::nullopt;
}

QString secondsText(std::uint32_t ms) {
  return QStringLiteral("Время поиска: %1 сек").arg(quintrel::roundedSeconds(ms));
}

}  // namespace

void TfmMain::btScanClick() {
  if (IsScanning) return;
  if (walkActive_) {
    // A stopped walk is still winding down: the new scan starts as soon as it has returned.
    scanDeferred_ = true;
    return;
  }
  if (!quintrel::folderExists(scanDirPath())) {
    dialogs_.message(this, QStringLiteral("Не найдена директория для сканирования!"), kErrorCaption,
                     quintrel::Dialogs::Icon::Warning);
    return;
  }
  AddRecentPath(ScanDir);
  if (lbExtensions->count() == 0) {
    PanSettings->setVisible(true);
    dialogs_.message(this, QStringLiteral("Не заданы типы файлов!"), kErrorCaption, quintrel::Dialogs::Icon::Warning);
    return;
  }
  if (chbKeyWords->isChecked() && lbValues->count() == 0) {
    PanSettings->setVisible(true);
    dialogs_.message(this, QStringLiteral("Не заданы ключевые слова!"), kErrorCaption,
                     quintrel::Dialogs::Icon::Warning);
    return;
  }
  std::optional<QString> unencodable = itemsInCodePage(lbExtensions, QStringLiteral("Тип файлов"), scanMasks_);
  // Without the key filter the key values are not used, so none of them can stand in the way.
  scanKeys_.clear();
  scanUnicodeKeys_.clear();
  if (!unencodable && chbKeyWords->isChecked()) {
    // With the encodings on, a key value the code page cannot hold is looked for in them alone.
    unencodable = itemsInCodePage(lbValues, QStringLiteral("Ключевое значение"), scanKeys_,
                                  chbUtf->isChecked() ? &scanUnicodeKeys_ : nullptr);
  }
  if (unencodable) {
    dialogs_.message(this, *unencodable, kErrorCaption, quintrel::Dialogs::Icon::Warning);
    return;
  }

  PanSettings->hide();
  StopRequested = false;
  IsScanning = true;
  {
    // The viewer keeps showing the previous file until the first hit of this scan is shown.
    const QSignalBlocker quiet(lbFiles);
    lbFiles->clear();
  }
  setStatus(0, QStringLiteral("Статус: Поиск..."));
  setStatus(1, QStringLiteral("Просмотрено: 0"));
  setStatus(2, QStringLiteral("Найдено: 0"));
  setStatus(3, QStringLiteral("Время поиска: 0 сек"));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ScanTicks = quintrel::tickCount();
  // A scan that fails part way still ends with the idle state and texts; then the failure is
  // reported.
  std::exception_ptr failure;
  try {
    RunSearch();
  } catch (...) {
    failure = std::current_exception();
  }
  IsScanning = false;
  QApplication::restoreOverrideCursor();
  setStatus(0, QStringLiteral("Статус: Ожидание..."));
  ScanTicks = quintrel::elapsedTicks(ScanTicks, quintrel::tickCount());
  setStatus(3, secondsText(ScanTicks));
  setExaminedStatus();
  UpdateHorzExtent(lbFiles);

  if (scanDeferred_) {
    // A stop clicked before this runs cancels the scan asked for.
    QTimer::singleShot(0, this, [this] {
      guarded([this] {
        if (!scanDeferred_) return;
        scanDeferred_ = false;
        btScanClick();
      });
    });
  }
  if (failure) std::rethrow_exception(failure);
}

void TfmMain::RunSearch() {
  quintrel::ScanSettings settings;
  settings.root = scanDirPath();
  settings.masks = std::move(scanMasks_);
  settings.keyFilter = chbKeyWords->isChecked();
  settings.caseSensitive = chbCaseSens->isChecked();
  settings.keys = std::move(scanKeys_);
  settings.unicodeForms = chbUtf->isChecked();
  settings.unicodeOnlyKeys = std::move(scanUnicodeKeys_);
  {
    const std::lock_guard lock(hitsMutex_);
    pendingHits_.clear();
    dropHits_ = false;
  }
  firstHitPosted_ = false;
  sinceListed_.start();
  walkStopRequested_ = false;
  walkActive_ = true;

  QEventLoop walkLoop;
  // Every way out of here, a failure included, ends the walk and leaves no scan state behind.
  // Declared after the loop, so that the walk's thread has ended before the loop goes.
  struct WalkEnd {
    TfmMain& window;
    ~WalkEnd() {
      window.stopWalk();
      {
        const std::lock_guard lock(window.hitsMutex_);
        // The room kept for the next batch goes too.
        window.pendingHits_ = {};
      }
      window.walkActive_ = false;
    }
  } walkEnd{*this};
  std::exception_ptr walkError;
  worker_ = std::thread([this, &walkLoop, &walkError, settings = std::move(settings)] {
    quintrel::ScanEngine::Callbacks callbacks;
    callbacks.hit = [this](const std::string& path) { SearcherFindFile(path); };
    // The walk stops at its next entry once a stop was asked for, even one asked for before the
    // engine started.
    callbacks.progress = [this] {
      if (walkStopRequested_) engine_->abort();
    };
    try {
      engine_->run(settings, callbacks);
    } catch (...) {
      // Reported by the window once the walk has returned (memory running out, say).
      walkError = std::current_exception();
    }
    // Dropped unseen when the loop has already gone.
    QMetaObject::invokeMethod(&walkLoop, [&walkLoop] { walkLoop.quit(); }, Qt::QueuedConnection);
  });
  refreshTimer_->start();
  // The window goes on serving its events until the walk has returned. The loop also ends when the
  // application quits: the walk is stopped then.
  walkLoop.exec();
  stopWalk();
  drainHits();
  if (walkError) std::rethrow_exception(walkError);
}

void TfmMain::stopWalk() {
  refreshTimer_->stop();
  walkStopRequested_ = true;
  engine_->abort();
  if (worker_.joinable()) worker_.join();
}

// Runs on the walk's thread: a kept file waits until the window next lists hits; the first one of a
// scan asks for a refresh at once, so that it is shown without delay.
void TfmMain::SearcherFindFile(const std::string& path) {
  {
    const std::lock_guard lock(hitsMutex_);
    if (dropHits_) return;
    pendingHits_.push_back(path);
  }
  if (!firstHitPosted_.exchange(true)) {
    QMetaObject::invokeMethod(this, [this] { guarded([this] { SearcherProgress(); }); }, Qt::QueuedConnection);
  }
}

// Runs on the window's thread a few dozen times a second while a walk runs.
void TfmMain::SearcherProgress() {
  // The list takes the new hits the first at once, then ten times a second (a long list less
  // often), in one insertion each: few are left to list once the walk has ended. They are laid out
  // at once, so that the window is drawn once for them, not once more after the list's own layout.
  if (walkActive_ && sinceListed_.elapsed() >= quintrel::listingIntervalMs(lbFiles->count())) {
    const int listed = lbFiles->count();
    drainHits();
    if (lbFiles->count() != listed) lbFiles->doItemsLayout();
  }
  if (IsScanning) setExaminedStatus();
}

void TfmMain::drainHits() {
  listHits(takePendingHits(false));
}

std::vector<std::string> TfmMain::takePendingHits(bool dropLaterHits) {
  std::vector<std::string> batch;
  const std::lock_guard lock(hitsMutex_);
  batch.swap(pendingHits_);
  // The walk hands hits over at about the same rate: room for as many again spares it growing the
  // queue, on the thread that all the scan's other work waits for.
  pendingHits_.reserve(batch.size());
  if (dropLaterHits) dropHits_ = true;
  return batch;
}

void TfmMain::listHits(std::vector<std::string> batch) {
  if (batch.empty()) return;
  const bool firstOfScan = lbFiles->count() == 0;
  // One insertion for the whole batch rather than one per path.
  lbFiles->appendPaths(std::move(batch));
  sinceListed_.restart();
  setFoundStatus();
  if (firstOfScan) {
    {
      const QSignalBlocker quiet(lbFiles);
      lbFiles->setCurrentRow(0);
    }
    lbFilesClick();
  }
}

void TfmMain::btStopClick() {
  // While a walk is under way, running or winding down after an earlier stop, ScanTicks holds the
  // tick at which it started.
  const bool walkUnderWay = IsScanning || walkActive_;
  StopRequested = true;
  IsScanning = false;
  // The last stop wins over a scan asked for while a stopped walk winds down.
  scanDeferred_ = false;
  if (walkActive_) {
    walkStopRequested_ = true;
    engine_->abort();
    // The hits found before the click are listed; none found after it is.
    listHits(takePendingHits(true));
  }
  setStatus(0, QStringLiteral("Статус: Остановлено..."));
  setFoundStatus();
  setTimeStatus(walkUnderWay ? quintrel::elapsedTicks(ScanTicks, quintrel::tickCount()) : ScanTicks);
}

void TfmMain::UpdateHorzExtent(quintrel::FoundFileList* list) { list->fitHorizontalExtent(); }

void TfmMain::setFoundStatus() { setStatus(2, QStringLiteral("Найдено: %1").arg(lbFiles->count())); }

void TfmMain::setTimeStatus(std::uint32_t ms) { setStatus(3, secondsText(ms)); }

void TfmMain::setExaminedStatus() {
  setStatus(1, QStringLiteral("Просмотрено: %1").arg(static_cast<qulonglong>(engine_->examined())));
}

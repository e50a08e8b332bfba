// Folders from outside the window: the browse dialog, the command line and a drop from the file
// manager.
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTimer>

#include "main/fmMain.h"
#include "main/outside_rules.h"
#include "main/window_rules.h"
#include "platform/file_info.h"
#include "widgets/rich_viewer.h"

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

}  // namespace

void TfmMain::setCommandLine(QByteArrayList arguments, QByteArray startDir) {
  commandLine_ = std::move(arguments);
  startDir_ = std::move(startDir);
}

std::string TfmMain::scanDirPath() const {
  // A folder given from outside keeps its exact bytes while the box shows it: a name that is not
  // valid UTF-8 has no text that encodes back to it.
  if (ScanDir == QFile::decodeName(outsideFolder_)) return outsideFolder_.toStdString();
  return QFile::encodeName(ScanDir).toStdString();
}

void TfmMain::takeOutsideFolder(const QByteArray& path) {
  outsideFolder_ = path;
  ScanDir = QFile::decodeName(path);
  {
    const QSignalBlocker quiet(cbPath);
    cbPath->setEditText(ScanDir);
  }
  cbPath->setToolTip(ScanDir);
}

void TfmMain::btOpenDirClick() {
  const std::optional<QString> chosen = dialogs_.chooseFolder(this);
  if (!chosen) return;
  takeOutsideFolder(QFile::encodeName(*chosen));
  AddRecentPath(ScanDir);
}

void TfmMain::FormActivate() {
  if (commandLine_.isEmpty()) return;
  const QByteArray folder = quintrel::folderFromArgument(commandLine_.constFirst(), startDir_);
  if (folder.isEmpty()) return;
  takeOutsideFolder(folder);
  if (!IsScanning) btScanClick();
}

void TfmMain::WMDropFiles(const QByteArray& uriList) {
  if (IsScanning) return;
  const std::optional<QByteArray> dropped = quintrel::firstLocalPath(uriList);
  if (!dropped) return;
  const QByteArray folder = quintrel::withoutTrailingSeparator(*dropped);
  if (!quintrel::folderExists(folder.toStdString())) return;
  takeOutsideFolder(folder);
  // The scan starts once the drop has been answered, so that the file manager is not held until
  // the scan ends.
  QTimer::singleShot(0, this, [this] { guarded([this] { btScanClick(); }); });
}

bool TfmMain::dragDropFilter(QWidget* target, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  // The viewer takes dragged links and refuses everything else itself.
  if (!acceptDrops() || target->window() != this || target == RV || RV->isAncestorOf(target)) return false;
  auto* drag = static_cast<QDropEvent*>(event);
  const QMimeData* data = drag->mimeData();
  // Anything but local items (text dragged into an edit box) goes on to the control.
  if (!data->hasFormat(kUriList) || !quintrel::firstLocalPath(data->data(kUriList))) return false;
  // Taken as a copy or a link, never as a move, after which the source would remove the items.
  const Qt::DropActions offered = drag->possibleActions();
  const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                   : Qt::IgnoreAction;
  if (IsScanning || action == Qt::IgnoreAction) {
    drag->ignore();
    return true;
  }
  drag->setDropAction(action);
  drag->accept();
  if (type == QEvent::Drop) WMDropFiles(data->data(kUriList));
  return true;
}

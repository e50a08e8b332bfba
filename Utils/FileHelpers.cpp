/*
 * Checks file names against a fixed set of characters and carries out a deletion, the only shell
 * operation handled. ShellFileOperation checks the operation code and passes a non-empty path to
 * deleteOneFile. deleteOneFile asks for confirmation through Dialogs, removes the file to the
 * trash or for good, and reports a failure in a message box. DeleteToRecycleBin turns its boolean
 * into the undo flag and goes through ShellFileOperation.
 */
#include "Utils/FileHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <array>

#include "platform/trash.h"
#include "widgets/dialogs.h"

namespace quintrel {

namespace {

constexpr std::array<QChar, 9> kForbiddenNameChars = {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'};

const QString kDeletionCaption = QStringLiteral("Удаление файла");

// The path holds system bytes, so QFile::decodeName turns it into text before QFileInfo takes its
// last component for the dialogs; a path ending in /logs/a.txt shows as a.txt.
QString displayName(const std::string& path) { return QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName(); }

bool deleteOneFile(QWidget* owner, const std::string& path, std::uint16_t flags, Dialogs& dialogs) {
  const bool toTrash = (flags & kFileOpAllowUndo) != 0;
  const QString name = displayName(path);
  if (!(flags & kFileOpNoConfirmation)) {
    const QString question = toTrash ? QStringLiteral("Переместить «%1» в корзину?").arg(name)
                                     : QStringLiteral("Удалить «%1» без возможности восстановления?").arg(name);
    if (!dialogs.question(owner, question, kDeletionCaption, Dialogs::Icon::Warning)) return false;
  }
  // Either call reports success in ok and a reason in error; the reason is decoded as local 8-bit
  // text for the failure box.
  const RemovalResult result = toTrash ? moveToTrash(path) : deleteFile(path);
  if (result.ok) return true;
  const QString failure = toTrash ? QStringLiteral("Не удалось переместить «%1» в корзину:\n%2")
                                  : QStringLiteral("Не удалось удалить «%1»:\n%2");
  dialogs.message(owner, failure.arg(name, QString::fromLocal8Bit(result.error.c_str())), kDeletionCaption,
                  Dialogs::Icon::Stop);
  return false;
}

}  // namespace

bool IsValidFileName(const QString& text) {
  for (const QChar forbidden : kForbiddenNameChars) {
    if (text.contains(forbidden)) return false;
  }
  return true;
}

bool ShellFileOperation(QWidget* owner, const std::string& source, [[maybe_unused]] const std::string& target,
                        std::uint32_t operation, std::uint16_t flags, Dialogs& dialogs) {
  // Any other operation code, and an empty source, return false without a dialog, which is the
  // same result as a declined confirmation.
  if (operation != kFileOpDelete || source.empty()) return false;
  return deleteOneFile(owner, source, flags, dialogs);
}

bool DeleteToRecycleBin(QWidget* owner, const std::string& path, bool allowUndo, Dialogs& dialogs) {
  return ShellFileOperation(owner, path, std::string(), kFileOpDelete, allowUndo ? kFileOpAllowUndo : 0, dialogs);
}

}  // namespace quintrel

#include "widgets/dialogs_qt.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace quintrel {
namespace {

QMessageBox::Icon boxIcon(Dialogs::Icon icon) {
  switch (icon) {
    case Dialogs::Icon::Information:
      return QMessageBox::Information;
    case Dialogs::Icon::Warning:
      return QMessageBox::Warning;
    case Dialogs::Icon::Stop:
      return QMessageBox::Critical;
    case Dialogs::Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Message texts use CR LF line breaks; the box breaks lines at LF alone.
QString boxText(const QString& text) {
  QString result = text;
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return result;
}

int runBox(QWidget* parent, const QString& text, const QString& caption, Dialogs::Icon icon,
           QMessageBox::StandardButtons buttons) {
  QMessageBox box(boxIcon(icon), caption, boxText(text), buttons, parent);
  box.setTextFormat(Qt::PlainText);
  // The interface is Russian whatever the system's language.
  if (QAbstractButton* yes = box.button(QMessageBox::Yes)) yes->setText(QStringLiteral("Да"));
  if (QAbstractButton* no = box.button(QMessageBox::No)) no->setText(QStringLiteral("Нет"));
  return box.exec();
}

}  // namespace

void QtDialogs::message(QWidget* parent, const QString& text, const QString& caption, Icon icon) {
  runBox(parent, text, caption, icon, QMessageBox::Ok);
}

bool QtDialogs::question(QWidget* parent, const QString& text, const QString& caption, Icon icon) {
  return runBox(parent, text, caption, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& filter) {
  // Any name is accepted, as in an open dialog that does not insist on an existing file; a name
  // that cannot be read is reported when the file is loaded.
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!lastFile_.isEmpty()) dialog.selectFile(lastFile_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  lastFile_ = dialog.selectedFiles().constFirst();
  return lastFile_;
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* parent) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), lastFolder_);
  if (chosen.isEmpty()) return std::nullopt;
  lastFolder_ = chosen;
  return chosen;
}

std::optional<QString> QtDialogs::inputText(QWidget* parent, const QString& caption, const QString& prompt,
                                            const QString& proposal, int maxLength) {
  QInputDialog dialog(parent);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  dialog.setTextValue(proposal);
  dialog.setOkButtonText(QStringLiteral("OK"));
  dialog.setCancelButtonText(QStringLiteral("Отмена"));
  if (auto* edit = dialog.findChild<QLineEdit*>()) {
    edit->setMaxLength(maxLength);
    edit->selectAll();
  }
  // Centred on the screen, not on the window, at the size it takes when shown.
  QTimer::singleShot(0, &dialog, [&dialog, parent] {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
  });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

}  // namespace quintrel

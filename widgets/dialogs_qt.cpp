#include "widgets/dialogs_qt.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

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
  const QString chosen = QFileDialog::getOpenFileName(parent, QString(), lastFile_, filter);
  if (chosen.isEmpty()) return std::nullopt;
  lastFile_ = chosen;
  return chosen;
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* parent) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), lastFolder_);
  if (chosen.isEmpty()) return std::nullopt;
  lastFolder_ = chosen;
  return chosen;
}

}  // namespace quintrel

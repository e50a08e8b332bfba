// The real dialogs, answered from a timer while they are open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "tests/platform/support/temp_dir.h"
#include "widgets/dialogs_qt.h"

namespace quintrel {
namespace {

// Runs act on the modal dialog once it is open.
template <typename Dialog>
void whenOpen(std::function<void(Dialog*)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(dialog);
  });
}

QStringList buttonTexts(QMessageBox* box) {
  QStringList texts;
  for (QAbstractButton* button : box->buttons()) texts.append(button->text().remove('&'));
  texts.sort();
  return texts;
}

TEST(QtDialogs, BoxesShowTheirTextCaptionIconAndRussianButtons) {
  QtDialogs dialogs;
  QString seen;
  whenOpen<QMessageBox>([&](QMessageBox* box) {
    seen = box->windowTitle() + "|" + box->text();
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->buttons().size(), 1);
    box->accept();
  });
  dialogs.message(nullptr, QStringLiteral("Строка 1\r\nСтрока 2"), QStringLiteral("Ошибка!"), Dialogs::Icon::Warning);
  EXPECT_EQ(seen, QStringLiteral("Ошибка!|Строка 1\nСтрока 2"));

  for (const bool yes : {true, false}) {
    whenOpen<QMessageBox>([&](QMessageBox* box) {
      EXPECT_EQ(buttonTexts(box), (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
      EXPECT_EQ(box->icon(), QMessageBox::Information);
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    EXPECT_EQ(dialogs.question(nullptr, QStringLiteral("Продолжить?"), QStringLiteral("Запрос"),
                               Dialogs::Icon::Information),
              yes);
  }
}

TEST(QtDialogs, OpenFileTakesAnyNameAndOpensWithTheLastOne) {
  test::TempDir dir;
  const QString missing = QString::fromStdString(dir / "not-there.txt");
  QtDialogs dialogs;
  whenOpen<QFileDialog>([&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("TXT-файл (*.txt)")});
    dialog->selectFile(missing);
    // What the Open button does.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_EQ(dialogs.openFile(nullptr, QStringLiteral("TXT-файл (*.txt)")), std::optional<QString>(missing));

  QStringList offered;
  whenOpen<QFileDialog>([&](QFileDialog* dialog) {
    offered = dialog->selectedFiles();
    dialog->reject();
  });
  EXPECT_EQ(dialogs.openFile(nullptr, QStringLiteral("TXT-файл (*.txt)")), std::nullopt);
  EXPECT_EQ(offered, QStringList{missing});
}

TEST(QtDialogs, ChooseFolderShowsFoldersAndOpensOnTheOneConfirmedLast) {
  test::TempDir dir;
  const QString first = QString::fromStdString(dir.mkdir("first"));
  const QString second = QString::fromStdString(dir.mkdir("second"));
  QtDialogs dialogs;
  const auto confirm = [&](const QString& folder) {
    whenOpen<QFileDialog>([folder](QFileDialog* dialog) {
      EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
      dialog->setDirectory(folder);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    return dialogs.chooseFolder(nullptr);
  };
  EXPECT_EQ(confirm(first), std::optional<QString>(first));

  QString openedOn;
  whenOpen<QFileDialog>([&](QFileDialog* dialog) {
    openedOn = dialog->directory().absolutePath();
    dialog->reject();
  });
  EXPECT_EQ(dialogs.chooseFolder(nullptr), std::nullopt);
  EXPECT_EQ(openedOn, first);

  EXPECT_EQ(confirm(second), std::optional<QString>(second));
  whenOpen<QFileDialog>([&](QFileDialog* dialog) {
    openedOn = dialog->directory().absolutePath();
    dialog->reject();
  });
  dialogs.chooseFolder(nullptr);
  EXPECT_EQ(openedOn, second);
}

}  // namespace
}  // namespace quintrel

// The real dialogs, answered from a timer while they are open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "tests/platform/support/temp_dir.h"
#include "widgets/dialogs_qt.h"

namespace quintrel {
namespace {

// Runs act on the modal dialog once it is open.
template <typename Dialog>
void whenOpen(std::function<void(Dialog*)> act) {
  // The zero-delay timer fires only once an event loop runs. That loop is the modal loop of the
  // dialog call made right after whenOpen, so act finds that dialog as the active modal widget.
  // whenOpen must therefore be called before the blocking call. A failing ASSERT_NE here leaves
  // only the lambda, not the test.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(dialog);
  });
}

// Drops the '&' shortcut markers and sorts the texts, so the check ignores both accelerators and
// the order in which the style lays out the buttons.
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
  // The caption and text arrive unchanged, except that the CRLF line break reaches the box as a
  // single LF.
  EXPECT_EQ(seen, QStringLiteral("Ошибка!|Строка 1\nСтрока 2"));

  // Clicking Yes must make question return true and clicking No false, with the same two buttons
  // and icon both times.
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
    // The file does not exist, yet accepting it returns its path, so openFile takes names that are
    // not on disk.
    dialog->selectFile(missing);
    // What the Open button does.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  EXPECT_EQ(dialogs.openFile(nullptr, QStringLiteral("TXT-файл (*.txt)")), std::optional<QString>(missing));

  QStringList offered;
  // Reopened, the dialog starts with the path accepted last already selected; rejecting it then
  // gives nullopt.
  whenOpen<QFileDialog>([&](QFileDialog* dialog) {
    offered = dialog->selectedFiles();
    dialog->reject();
  });
  EXPECT_EQ(dialogs.openFile(nullptr, QStringLiteral("TXT-файл (*.txt)")), std::nullopt);
  EXPECT_EQ(offered, QStringList{missing});
}

TEST(QtDialogs, InputBoxOffersTheProposalSelectedAndReturnsWhatWasTyped) {
  QtDialogs dialogs;
  // A window in the screen's corner: the box is centred on the screen, not on the window.
  QWidget window;
  window.setGeometry(0, 0, 200, 100);
  window.show();
  whenOpen<QInputDialog>([&](QInputDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Имя профиля"));
    EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("Введите имя профиля без расширения:"));
    auto* edit = dialog->findChild<QLineEdit*>();
    EXPECT_EQ(edit->text(), QStringLiteral("Work"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Work"));
    EXPECT_EQ(edit->maxLength(), 255);
    QStringList buttons;
    for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) buttons.append(button->text());
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Отмена")}));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // qWaitFor polls while the window system places the dialog; the one-pixel Manhattan tolerance
    // absorbs rounding when odd sizes are halved to find a centre.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog->frameGeometry().center() - screenCentre).manhattanLength() <= 1; }))
        << dialog->frameGeometry().center().x() << "," << dialog->frameGeometry().center().y();
    // The leading space must come back, so the typed text is returned untrimmed.
    edit->setText(QStringLiteral(" Новый"));
    dialog->accept();
  });
  EXPECT_EQ(dialogs.inputText(&window, QStringLiteral("Имя профиля"), QStringLiteral("Введите имя профиля без расширения:"),
                              QStringLiteral("Work"), 255),
            std::optional<QString>(QStringLiteral(" Новый")));

  // Cancelling gives nullopt even with an empty label and an empty proposal.
  whenOpen<QInputDialog>([&](QInputDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(dialogs.inputText(nullptr, QStringLiteral("Имя профиля"), QString(), QString(), 255), std::nullopt);
}

TEST(QtDialogs, ChooseFolderShowsFoldersAndOpensOnTheOneConfirmedLast) {
  test::TempDir dir;
  const QString first = QString::fromStdString(dir.mkdir("first"));
  const QString second = QString::fromStdString(dir.mkdir("second"));
  QtDialogs dialogs;
  // Schedules the answer, then blocks in chooseFolder and returns what it gave.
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
  // Even a rejected dialog shows where it opened. After first was confirmed it opens there, and
  // this cancel leaves first as the remembered folder.
  whenOpen<QFileDialog>([&](QFileDialog* dialog) {
    openedOn = dialog->directory().absolutePath();
    dialog->reject();
  });
  EXPECT_EQ(dialogs.chooseFolder(nullptr), std::nullopt);
  EXPECT_EQ(openedOn, first);

  // Confirming another folder replaces the remembered one, so the next dialog opens on second.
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

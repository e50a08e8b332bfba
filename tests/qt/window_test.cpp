// The main window: its controls, shortcuts, settings-panel toggle, exit, info box, folder box,
// recent-folder list and the general error report.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

#include "main/fmMain.h"
#include "main/window_rules.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/qt/support/fake_dialogs.h"
#include "tests/qt/support/shown_text.h"
#include "widgets/rich_viewer.h"

// Lets gtest print QString values as text in failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using quintrel::Dialogs;
using Kind = quintrel::testing::FakeDialogs::Call::Kind;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show();
    window.activateWindow();
    // Key clicks and window shortcuts reach widgets only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Drops any calls made while the window was being built, so each test counts only its own.
    dialogs.clear();
  }

  QString folder(const char* relative) { return QString::fromStdString(temp.mkdir(relative)); }
  void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Keys go to the focused widget, and shortcuts are resolved from there.
    target->setFocus();
    QTest::keyClick(target, key, modifiers);
  }

  quintrel::test::TempDir temp;
  quintrel::testing::FakeDialogs dialogs;
  quintrel::testing::FakeShell shell;
  quintrel::test::TempDir appData;
  // Members are built in declaration order, so dialogs, shell and the app-data folder exist before
  // the window.
  TfmMain window{dialogs, shell, appData.path()};
};

TEST(WindowRules, FullStopIsAppendedAfterCharactersAboveTheFullStop) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Нет доступа", "Нет доступа."}, {"Файл 7", "Файл 7."},     {"Готово.", "Готово."},
      {"Ошибка!", "Ошибка!"},           {"Путь /tmp/", "Путь /tmp/."}, {"a-", "a-"},
      {"", ""},
  };
  // A stop is added after any character coded above '.' (0x2E): a letter, the digit 7 (0x37), or
  // '/' (0x2F). It is not added after '.', '!' (0x21) or '-' (0x2D), and an empty text stays
  // empty.
  for (const auto& c : cases) {
    EXPECT_EQ(quintrel::withFullStop(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
  }
}

TEST_F(WindowTest, ControlsCarryTheirNamesTextsAndHints) {
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Morvane: Quintrel v 1.0.0 [build 04.10.08]"));
  EXPECT_EQ(window.minimumSize(), QSize(775, 520));
  const struct {
    const char* name;
    const char* hint;
  } buttons[] = {
      {"btOpenDir", "Выбрать папку"},
      {"btScan", "Запустить поиск файлов"},
      {"btStop", "Остановить поиск файлов"},
      {"btSettings", "Показать / скрыть панель настроек"},
      {"btInfo", "Информация"},
      {"btExit", "Выход из программы"},
      {"btSaveProf", "Сохранить профиль"},
      {"btDelProf", "Удалить профиль"},
      {"btModExt", "Заменить текущее значение"},
      {"btAddExt", "Добавить значение"},
      {"btDelExt", "Удалить значение"},
      {"btModValue", "Заменить текущее значение"},
      {"btAddValue", "Добавить значение"},
      {"btDelValue", "Удалить значение"},
      {"btAddReg", "Добавить"},
      {"btDelReg", "Удалить"},
  };
  for (const auto& b : buttons) {
    // Buttons are looked up by object name.
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(b.name));
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
    EXPECT_EQ(button->accessibleName(), QString::fromUtf8(b.hint)) << b.name;
    EXPECT_TRUE(button->text().isEmpty()) << b.name;
    // Each button has no text, so its icon must give a real 16 by 16 pixmap.
    EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << b.name;
  }
  // Right-anchored buttons keep their distance from the panel's right edge.
  window.resize(1000, 600);
  QApplication::processEvents();
  // At width 1000 the gaps to the right edge are 6, 62 and 118, each 56 apart.
  EXPECT_EQ(window.Panel2->width() - (window.btExit->x() + window.btExit->width()), 6);
  EXPECT_EQ(window.Panel2->width() - (window.btInfo->x() + window.btInfo->width()), 62);
  EXPECT_EQ(window.Panel2->width() - (window.btSettings->x() + window.btSettings->width()), 118);

  EXPECT_EQ(window.chbKeyWords->text(), QStringLiteral("Ключевые значения"));
  EXPECT_TRUE(window.chbKeyWords->isChecked());
  EXPECT_FALSE(window.chbCaseSens->isChecked());
  EXPECT_EQ(window.GB->title(), QStringLiteral("Текущий профиль: "));
  for (const char* name : {"cbPath", "lbFiles", "RV", "lbExtensions", "lbValues", "edExt", "edValue", "ProfList",
                           "ProfComment", "PageControl1", "Splr", "SBname", "SBStat", "PanSettings", "Panel2",
                           "Panel3", "Panel4", "Label3", "Label6", "GB"}) {
    EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }
  EXPECT_FALSE(window.lbFiles->accessibleName().isEmpty());
  EXPECT_FALSE(window.RV->accessibleName().isEmpty());
  EXPECT_FALSE(window.cbPath->accessibleName().isEmpty());
}

TEST_F(WindowTest, CreationLeavesTheIdleStateAndTheFirstButtonFocused) {
  EXPECT_TRUE(window.PanSettings->isHidden());
  const QString idle[] = {QStringLiteral("Статус: Ожидание..."), QStringLiteral("Просмотрено: 0"),
                          QStringLiteral("Найдено: 0"), QStringLiteral("Время поиска: 0 сек")};
  // The four status panels start in their idle texts.
  for (int panel = 0; panel < 4; ++panel) EXPECT_EQ(window.SBStatPanels[panel]->text(), idle[panel]);
  EXPECT_EQ(window.focusWidget(), window.btOpenDir);
  // Row 0 is current when the list has values; with an empty list the check holds trivially.
  EXPECT_EQ(window.lbValues->count() > 0 ? window.lbValues->currentRow() : 0, 0);
}

TEST_F(WindowTest, ShortcutsTakeFunctionKeysWithAnyModifierAndCtrlWithShift) {
  // Shift+F2 shows the panel, and a plain F2 hides it again.
  press(window.lbFiles, Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_TRUE(window.PanSettings->isVisible());
  press(window.lbFiles, Qt::Key_F2);
  EXPECT_TRUE(window.PanSettings->isHidden());

  // F5 with modifiers starts a scan: the empty folder is refused with the scan's message.
  for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ShiftModifier),
                                          Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    dialogs.clear();
    press(window.lbFiles, Qt::Key_F5, modifiers);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Не найдена директория для сканирования!"));
  }

  dialogs.clear();
  // Ctrl+Shift+O opens the folder chooser; a plain O opens no dialog at all.
  press(window.lbFiles, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dialogs.callsOf(Kind::ChooseFolder).size(), 1u);
  dialogs.clear();
  press(window.lbFiles, Qt::Key_O);
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(WindowTest, CtrlCopiesOnlyFromTheViewer) {
  // A path is selected in the list and text is selected in the viewer, so either one could be
  // copied.
  window.lbFiles->appendPaths({"/var/log/selected.log"});
  window.lbFiles->setCurrentRow(0);
  window.RV->setPlainText(QStringLiteral("строка для копирования"));
  window.RV->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("прежнее"));
  // Neither the shortcut nor the list itself copies the selected path.
  press(window.lbFiles, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("прежнее"));
  // In the viewer the same keys copy its selection.
  press(window.RV, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("строка для копирования"));
}

TEST_F(WindowTest, KeysGoOnToTheFocusedControl) {
  press(window.lbFiles, Qt::Key_F2);
  ASSERT_TRUE(window.PanSettings->isVisible());
  window.edExt->setFocus();
  QTest::keyClicks(window.edExt, QStringLiteral("log"));
  // Ctrl+Backspace still reaches the line edit and deletes the typed word, while the Ctrl+O below
  // still opens the folder chooser from the same edit.
  QTest::keyClick(window.edExt, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_TRUE(window.edExt->text().isEmpty());
  QTest::keyClick(window.edExt, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(dialogs.callsOf(Kind::ChooseFolder).size(), 1u);
}

TEST_F(WindowTest, ExitWithoutAScanClosesWithoutAQuestion) {
  // With no scan running, closing asks nothing.
  window.btExit->click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(WindowTest, InfoBoxHasSixLines) {
  window.btInfo->click();
  ASSERT_EQ(dialogs.messages().size(), 1u);
  const auto box = dialogs.messages()[0];
  EXPECT_EQ(box.caption, QStringLiteral("Инфо"));
  EXPECT_EQ(box.icon, Dialogs::Icon::Information);
  const QString rule(49, u'-');
  const QString start = QStringLiteral("Morvane: Quintrel v 1.0b\r\n") + rule +
                        QStringLiteral("\r\nПрограмма для поиска ключевых слов\r\nв текстовых файлах.\r\n") + rule +
                        QStringLiteral("\r\n");
  EXPECT_TRUE(box.text.startsWith(start));
  // Split on \r\n into six pieces: the title, a rule, two description lines, a rule, and a last
  // line with no break after it, which must not be empty.
  const QStringList lines = box.text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 6);
  EXPECT_FALSE(lines[5].isEmpty());
}

// Markup in a name or a typed text is shown as it is: no label, status panel or hint formats it or
// loads what it points to.
TEST_F(WindowTest, LabelsAndTheFolderHintShowMarkupAsText) {
  const QString markup = QStringLiteral("<b>x</b><img src=\"/tmp/x.png\">");
  // Every label in the window is given the markup and must read back exactly as set.
  for (QLabel* label : window.findChildren<QLabel*>()) {
    label->setText(markup);
    EXPECT_EQ(quintrel::testing::shownText(label), markup) << label->objectName().toStdString();
  }

  window.cbPath->setEditText(markup);
  // Sends the hover event that shows the box's hint. The visible hint is then found among the
  // top-level widgets by the object name Qt gives its tooltip label.
  QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), window.cbPath->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(window.cbPath, &hover);
  QLabel* shownTip = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QStringLiteral("qtooltip_label") && widget->isVisible())
      shownTip = qobject_cast<QLabel*>(widget);
  }
  ASSERT_NE(shownTip, nullptr);
  EXPECT_EQ(quintrel::testing::shownText(shownTip), markup);
}

TEST_F(WindowTest, UnhandledErrorIsReportedAndTheWindowGoesOn) {
  // guarded catches the exception and reports it, with a stop added since the text ends in a
  // letter.
  window.guarded([] { throw std::runtime_error("Не удалось записать файл"); });
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Не удалось записать файл."));
  EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("Morvane: Quintrel v 1.0"));
  EXPECT_EQ(dialogs.messages()[0].icon, Dialogs::Icon::Stop);
  window.btInfo->click();
  // A second message proves the window still handles clicks after the report.
  EXPECT_EQ(dialogs.messages().size(), 2u);
}

TEST_F(WindowTest, FolderBoxSetsScanDirAndHintAsTypedOrPicked) {
  window.cbPath->setFocus();
  // The typed text, spaces included, becomes ScanDir and the hint as is.
  QTest::keyClicks(window.cbPath, QStringLiteral(" /no such "));
  EXPECT_EQ(window.ScanDir, QStringLiteral(" /no such "));
  EXPECT_EQ(window.cbPath->toolTip(), QStringLiteral(" /no such "));

  const QString a = folder("a");
  const QString b = folder("b");
  window.AddRecentPath(a);
  window.AddRecentPath(b);
  // Entries keep their adding order, so index 0 is the first folder added, a.
  window.cbPath->setCurrentIndex(0);
  EXPECT_EQ(window.ScanDir, a);
  EXPECT_EQ(window.cbPath->toolTip(), a);

  // Enter keeps a typed folder that differs from a listed one only in letter case: on this
  // system that is another folder.
  window.cbPath->clearEditText();
  // folder("a") ends in 'a', so this is the same path ending in 'A'.
  const QString otherCase = a.left(a.size() - 1) + a.right(1).toUpper();
  QTest::keyClicks(window.cbPath, otherCase);
  QTest::keyClick(window.cbPath, Qt::Key_Return);
  EXPECT_EQ(window.cbPath->currentText(), otherCase);
  EXPECT_EQ(window.ScanDir, otherCase);
}

TEST_F(WindowTest, RecentListRules) {
  const QString logs = folder("logs");
  folder("LOGS");
  window.cbPath->setEditText(QStringLiteral("typed"));

  window.AddRecentPath(logs + u'/');
  // The trailing slash is dropped before the path is listed.
  EXPECT_EQ(window.recentPaths(), QStringList{logs});
  // Adding never changes the box's text or ScanDir.
  EXPECT_EQ(window.cbPath->currentText(), QStringLiteral("typed"));
  EXPECT_EQ(window.ScanDir, QStringLiteral("typed"));

  // LOGS exists as its own folder, yet a path differing only in letter case counts as listed.
  window.AddRecentPath(QString::fromStdString(temp / "LOGS/"));  // same text, other letter case
  EXPECT_EQ(window.recentPaths(), QStringList{logs});

  QStringList ten;
  for (int i = 0; i < 9; ++i) ten.append(folder(("f" + std::to_string(i)).c_str()));
  for (const QString& path : ten) window.AddRecentPath(path);
  ten.prepend(logs);
  // Ten entries, oldest first, newest last.
  EXPECT_EQ(window.recentPaths(), ten);
  window.AddRecentPath(ten[3]);  // listed already: keeps its place
  EXPECT_EQ(window.recentPaths(), ten);

  const QString eleventh = folder("eleventh");
  // An eleventh folder pushes out the oldest, keeping ten.
  window.AddRecentPath(eleventh);
  QStringList expected = ten.mid(1);
  expected.append(eleventh);
  EXPECT_EQ(window.recentPaths(), expected);

  // A missing folder adds nothing but still prunes folders that vanished.
  QDir(expected[2]).removeRecursively();
  window.AddRecentPath(QString::fromStdString(temp / "missing"));
  expected.removeAt(2);
  // The missing folder is not added, and the folder removed above is pruned from the list.
  EXPECT_EQ(window.recentPaths(), expected);
}

TEST_F(WindowTest, TwelveFoldersReadFromSettingsStayTwelveAfterOneAddition) {
  QStringList twelve;
  for (int i = 0; i < 12; ++i) twelve.append(folder(("r" + std::to_string(i)).c_str()));
  window.setRecentPaths(twelve);
  const QString added = folder("added");
  // Adding drops only the oldest entry, so a list of twelve read from settings is not cut down to
  // ten.
  window.AddRecentPath(added);
  QStringList expected = twelve.mid(1);
  expected.append(added);
  EXPECT_EQ(window.recentPaths(), expected);
}

}  // namespace

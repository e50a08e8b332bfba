/*
 * Builds the find bar's row of controls, turns their signals and key presses into the bar's own
 * three signals, and formats the match counter. Whoever owns the bar reacts to searchChanged by
 * reading text() and caseSensitive(), runs the search, and hands the result back through
 * showCount. The bar filters the key presses of its parts, so Esc closes it from any of them while
 * Enter steps only from the text box. The counter's text comes from the static countText, so it
 * can be built without a bar.
 */
#include "widgets/find_bar.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

namespace quintrel {

namespace {

template <typename Control>
Control* control(QWidget* parent, const char* name, const QString& accessibleName, const QString& hint) {
  // The parent owns the new control. The same hint serves as tooltip and accessible description.
  auto* made = new Control(parent);
  made->setObjectName(QString::fromLatin1(name));
  made->setAccessibleName(accessibleName);
  made->setAccessibleDescription(hint);
  made->setToolTip(hint);
  return made;
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PanFind"));
  setAccessibleName(QStringLiteral("Поиск в файле"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);

  edFind = control<QLineEdit>(this, "edFind", QStringLiteral("Найти в файле"),
                              QStringLiteral("Текст для поиска в показанном файле: Enter или F3 — следующее совпадение, "
                                             "Shift+Enter или Shift+F3 — предыдущее, Esc — закрыть"));
  edFind->setClearButtonEnabled(true);
  chbFindCase = control<QCheckBox>(this, "chbFindCase", QStringLiteral("Учитывать регистр"),
                                   QStringLiteral("Различать прописные и строчные буквы при поиске в файле"));
  chbFindCase->setText(QStringLiteral("Учитывать регистр"));
  btFindPrev = control<QToolButton>(this, "btFindPrev", QStringLiteral("Предыдущее совпадение"),
                                    QStringLiteral("Перейти к предыдущему совпадению (Shift+F3)"));
  btFindPrev->setArrowType(Qt::UpArrow);
  btFindNext = control<QToolButton>(this, "btFindNext", QStringLiteral("Следующее совпадение"),
                                    QStringLiteral("Перейти к следующему совпадению (F3)"));
  btFindNext->setArrowType(Qt::DownArrow);
  LabelFindCount = control<QLabel>(this, "LabelFindCount", QString(),
                                   QStringLiteral("Номер выбранного совпадения и число всех совпадений в файле"));
  // Its accessible name is the count it shows, as for the status bars' panels.
  LabelFindCount->setTextFormat(Qt::PlainText);
  // Wide enough for seven digits on each side and the ellipsis, so the row does not shift as the
  // count grows.
  LabelFindCount->setMinimumWidth(LabelFindCount->fontMetrics().horizontalAdvance(QStringLiteral("0000000 из 0000000…")));
  btFindClose = control<QToolButton>(this, "btFindClose", QStringLiteral("Закрыть поиск"),
                                     QStringLiteral("Закрыть панель поиска (Esc)"));
  btFindClose->setText(QStringLiteral("✕"));

  // Stretch 1 gives the text box all spare width in the row.
  row->addWidget(edFind, 1);
  row->addWidget(chbFindCase);
  row->addWidget(btFindPrev);
  row->addWidget(btFindNext);
  row->addWidget(LabelFindCount);
  row->addWidget(btFindClose);

  connect(edFind, &QLineEdit::textChanged, this, &FindBar::searchChanged);
  connect(chbFindCase, &QCheckBox::toggled, this, &FindBar::searchChanged);
  connect(btFindPrev, &QToolButton::clicked, this, [this] { emit stepRequested(false); });
  connect(btFindNext, &QToolButton::clicked, this, [this] { emit stepRequested(true); });
  connect(btFindClose, &QToolButton::clicked, this, &FindBar::closeRequested);
  // Every part except the counter label reports its keys to the bar, so Esc closes it wherever
  // focus sits.
  for (QWidget* part : {static_cast<QWidget*>(edFind), static_cast<QWidget*>(chbFindCase),
                        static_cast<QWidget*>(btFindPrev), static_cast<QWidget*>(btFindNext),
                        static_cast<QWidget*>(btFindClose)})
    part->installEventFilter(this);
}

QString FindBar::text() const { return edFind->text(); }

bool FindBar::caseSensitive() const { return chbFindCase->isChecked(); }

QString FindBar::countText(std::optional<std::size_t> current, OccurrenceCount count) {
  // With nothing found, a finished count says not found and one under way says searching.
  if (count.found == 0) return count.complete ? QStringLiteral("Не найдено") : QStringLiteral("Поиск…");
  const QLocale russian(QLocale::Russian);
  // The shown number is one-based; none chosen shows 0. For current 2 and 41 found: "3 из 41",
  // plus "…" while the count is incomplete. The Russian locale formats both numbers.
  const QString text = QStringLiteral("%1 из %2").arg(russian.toString(static_cast<qulonglong>(current ? *current + 1 : 0)),
                                                      russian.toString(static_cast<qulonglong>(count.found)));
  return count.complete ? text : text + u'…';
}

void FindBar::showCount(std::optional<std::size_t> current, OccurrenceCount count) {
  // An empty search text blanks the counter whatever count is passed.
  LabelFindCount->setText(edFind->text().isEmpty() ? QString() : countText(current, count));
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      emit closeRequested();
      // Returning true keeps the key from the control itself.
      return true;
    }
    if (watched == edFind && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      // Shift+Enter steps backwards, any other Enter or Return forwards.
      emit stepRequested(!key->modifiers().testFlag(Qt::ShiftModifier));
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace quintrel

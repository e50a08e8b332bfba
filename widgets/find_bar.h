#pragma once
// The bar under the viewer that finds a text in the shown file: the text box, the letter-case
// check box, the previous and next buttons, the match counter and a close button.

#include <QFrame>
#include <QString>
#include <cstddef>
#include <optional>

#include "widgets/text_find.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace quintrel {

class FindBar : public QFrame {
  Q_OBJECT
 public:
  explicit FindBar(QWidget* parent = nullptr);

  QString text() const;
  bool caseSensitive() const;
  // The counter as "3 из 41" for the current match (nothing: none chosen yet), "Не найдено", or
  // a count still under way.
  void showCount(std::optional<std::size_t> current, OccurrenceCount count);
  static QString countText(std::optional<std::size_t> current, OccurrenceCount count);

  QLineEdit* edFind = nullptr;
  QCheckBox* chbFindCase = nullptr;
  QToolButton* btFindPrev = nullptr;
  QToolButton* btFindNext = nullptr;
  QLabel* LabelFindCount = nullptr;
  QToolButton* btFindClose = nullptr;

 signals:
  // The text or the letter-case option has changed.
  void searchChanged();
  // Enter, the next button (forward); Shift+Enter, the previous button.
  void stepRequested(bool forward);
  // Esc inside the bar, or its close button.
  void closeRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quintrel

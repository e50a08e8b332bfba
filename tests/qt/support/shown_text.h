#pragma once
// What a label shows, as a screen reader reads it: markup in a rich-text label is rendered away,
// a plain-text label gives its text as it is.

#include <QAccessible>
#include <QLabel>
#include <QString>

namespace quintrel::testing {

inline QString shownText(QLabel* label) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

}  // namespace quintrel::testing

#include "widgets/viewer_style.h"

#include <QStringList>

namespace quintrel {

QFont viewerFont(int pointSize, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(pointSize);
  font.setBold(bold);
  return font;
}

}  // namespace quintrel

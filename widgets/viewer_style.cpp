/*
 * Builds the viewers' shared font and paints the frame of a find match.
 */
#include "widgets/viewer_style.h"

#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QStringList>

namespace quintrel {

QFont viewerFont(int pointSize, bool bold) {
  QFont font;
  // Families are tried in this order, and the sans-serif hint stands in when none is installed.
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(pointSize);
  font.setBold(bold);
  return font;
}

void drawFindMark(QPainter& painter, const QRectF& box) {
  // Saved and restored so the caller's pen, brush and render hints come back.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor(0, 90, 220), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box.adjusted(1, 1, -1, -1));
  painter.restore();
}

}  // namespace quintrel

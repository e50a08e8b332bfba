#pragma once
// The look the viewers share: their font in a size and weight, and the mark of a find match.

#include <QFont>

class QPainter;
class QRectF;

namespace quintrel {

QFont viewerFont(int pointSize, bool bold);

// A match of the find text: a frame around its box, so that the key-value highlight under it
// stays visible.
void drawFindMark(QPainter& painter, const QRectF& box);

}  // namespace quintrel

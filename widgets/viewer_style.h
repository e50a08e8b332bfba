#pragma once
// The look the viewers share: their font in a size and weight.

#include <QFont>

namespace quintrel {

QFont viewerFont(int pointSize, bool bold);

}  // namespace quintrel

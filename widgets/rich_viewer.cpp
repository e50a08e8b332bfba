#include "widgets/rich_viewer.h"

namespace quintrel {

RichViewer::RichViewer(QWidget* parent) : QPlainTextEdit(parent) { setLineWrapMode(NoWrap); }

}  // namespace quintrel

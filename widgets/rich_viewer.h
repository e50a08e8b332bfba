#pragma once
// The editable text viewer that shows a found file with its key values highlighted.

#include <QPlainTextEdit>

namespace quintrel {

class RichViewer : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit RichViewer(QWidget* parent = nullptr);
};

}  // namespace quintrel

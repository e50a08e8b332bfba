#pragma once
// The real modal dialogs: message boxes centred over their parent, the open-file dialog and the
// browse-for-folder dialog, each file dialog remembering its last choice, and the input box.

#include "widgets/dialogs.h"

namespace quintrel {

class QtDialogs : public Dialogs {
 public:
  void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
  bool question(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
  std::optional<QString> openFile(QWidget* parent, const QString& filter) override;
  std::optional<QString> chooseFolder(QWidget* parent) override;
  std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& prompt,
                                   const QString& proposal, int maxLength) override;

 private:
  QString lastFile_;
  QString lastFolder_;
};

}  // namespace quintrel

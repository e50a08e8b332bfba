#pragma once
// The window's modal dialogs and shell services behind one seam, so that tests replace them and
// never block on a real modal dialog.

#include <QString>
#include <optional>

class QWidget;

namespace quintrel {

// The application's title: it names the program and captions the general error report and the
// plain notices.
inline QString applicationTitle() { return QStringLiteral("Morvane: Quintrel v 1.0"); }

class Dialogs {
 public:
  enum class Icon { None, Information, Warning, Stop };

  virtual ~Dialogs() = default;
  // A modal box with one OK button.
  virtual void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) = 0;
  // A modal box with Yes and No; true for Yes.
  virtual bool question(QWidget* parent, const QString& text, const QString& caption, Icon icon) = 0;
  // The open-file dialog: the chosen file (system path as text), or nothing when cancelled.
  virtual std::optional<QString> openFile(QWidget* parent, const QString& filter) = 0;
  // The browse-for-folder dialog: the chosen folder, or nothing when cancelled.
  virtual std::optional<QString> chooseFolder(QWidget* parent) = 0;
  // A one-line input box with OK and Cancel, centred on the screen, opening with proposal filled
  // in and selected and taking at most maxLength characters: the text entered, or nothing when
  // cancelled.
  virtual std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& prompt,
                                           const QString& proposal, int maxLength) = 0;
};

}  // namespace quintrel

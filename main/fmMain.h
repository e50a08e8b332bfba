#pragma once
#include <QMainWindow>

// The tool's one main window.
class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfmMain(QWidget* parent = nullptr);
};

#pragma once
// Dialogs and shell services for benchmarks of the window: no box is ever shown (a message goes to
// standard error, a question is answered No) and nothing is opened; and the clock they read.

#include <QString>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "widgets/dialogs.h"
#include "widgets/shell_services.h"

namespace quintrel::bench {

class SilentDialogs : public Dialogs {
 public:
  void message(QWidget*, const QString& text, const QString&, Icon) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
  }
  bool question(QWidget*, const QString&, const QString&, Icon) override { return false; }
  std::optional<QString> openFile(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> chooseFolder(QWidget*) override { return std::nullopt; }
  std::optional<QString> inputText(QWidget*, const QString&, const QString&, const QString&, int) override {
    return std::nullopt;
  }
};

class NoShell : public ShellServices {
 public:
  void open(const std::string&) override {}
};

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace quintrel::bench

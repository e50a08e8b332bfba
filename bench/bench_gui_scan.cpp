// Drives the real window offscreen over a folder and prints the wall time of its scan in seconds.
// Usage: bench_gui_scan FOLDER [-m MASK]... [-k VALUE]... [--no-keywords] [--case]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "bench/window_seams.h"
#include "main/fmMain.h"

using quintrel::bench::NoShell;
using quintrel::bench::SilentDialogs;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [-m MASK]... [-k VALUE]... [--no-keywords] [--case]\n", argv[0]);
    return 2;
  }
  SilentDialogs dialogs;
  NoShell shell;
  // Profiles and settings of their own, so that the run neither reads nor leaves any.
  QTemporaryDir appData;
  TfmMain window(dialogs, shell, QFile::encodeName(appData.path()).toStdString());
  window.show();
  window.lbExtensions->clear();
  window.lbValues->clear();
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-m") && i + 1 < argc) {
      window.lbExtensions->addItem(QString::fromLocal8Bit(argv[++i]));
    } else if (!std::strcmp(argv[i], "-k") && i + 1 < argc) {
      window.lbValues->addItem(QString::fromLocal8Bit(argv[++i]));
    } else if (!std::strcmp(argv[i], "--no-keywords")) {
      window.chbKeyWords->setChecked(false);
    } else if (!std::strcmp(argv[i], "--case")) {
      window.chbCaseSens->setChecked(true);
    }
  }
  window.ScanDir = QString::fromLocal8Bit(argv[1]);
  QElapsedTimer timer;
  timer.start();
  window.btScanClick();
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  std::printf("%.3f\n", seconds);
  std::fprintf(stderr, "hits %d\n", window.lbFiles->count());
  return 0;
}

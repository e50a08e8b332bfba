// Drives the real window offscreen over a folder and prints the wall time of its scan in seconds;
// on standard error the processor time of the scan, all threads and the window's own thread, which
// a busy machine blurs far less than the wall time.
// Usage: bench_gui_scan FOLDER [-m MASK]... [-k VALUE]... [--no-keywords] [--case]
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "bench/window_seams.h"
#include "main/fmMain.h"

using quintrel::bench::NoShell;
using quintrel::bench::SilentDialogs;

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// User and system time of the whole process so far.
double processSeconds() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadSeconds() {
  timespec t {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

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
  // The window is drawn and idle before the scan button is pressed, as it is for a user; its first
  // drawing is no part of the scan.
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
  const double processBefore = processSeconds();
  const double windowBefore = threadSeconds();
  QElapsedTimer timer;
  timer.start();
  window.btScanClick();
  const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  std::printf("%.3f\n", wall);
  std::fprintf(stderr, "hits %d\ncpu %.3f window-thread %.3f\n", window.lbFiles->count(),
               processSeconds() - processBefore, threadSeconds() - windowBefore);
  return 0;
}

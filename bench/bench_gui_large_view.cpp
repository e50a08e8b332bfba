// The read-only view of large files in the real window: time from the click on a found file to its
// first screen drawn with highlights, time until every line is indexed, time to reach the end and
// to jump anywhere, and peak memory.
// Usage: bench_gui_large_view make PATH MEGABYTES LINES OCCURRENCES   (writes a log to measure)
//        bench_gui_large_view show PATH                               (prints key=value lines)
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "bench/window_seams.h"
#include "tests/qt/support/found_files.h"
#include "main/fmMain.h"
#include "widgets/large_file_view.h"

namespace {

using quintrel::bench::NoShell;
using quintrel::bench::SilentDialogs;
using quintrel::bench::secondsSince;

// A log of about `megabytes` in `lines` lines, `occurrences` of which hold "error" as a word; many
// others hold "errors" or "myerror", which are not highlighted.
int makeLog(const char* path, long long megabytes, long long lines, long long occurrences) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  const long long bytesPerLine = megabytes * 1024 * 1024 / lines;
  const long long every = lines / occurrences;
  std::mt19937 random(42);
  std::string buffer;
  buffer.reserve(1 << 22);
  for (long long line = 0; line < lines; ++line) {
    std::string text = "2024-05-01 12:" + std::to_string(line / 60 % 60) + ":" + std::to_string(line % 60) + " w" +
                       std::to_string(random() % 16) + "\t";
    text += line % every == 3 ? "disk error code " : line % 3 ? "errors in myerror " : "request done ";
    while (static_cast<long long>(text.size()) + 2 < bytesPerLine) text += static_cast<char>('a' + random() % 26);
    buffer += text;
    buffer += "\r\n";
    if (buffer.size() > (1 << 22) - 4096) {
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}

long peakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

int show(const std::string& path) {
  SilentDialogs dialogs;
  NoShell shell;
  QTemporaryDir appData;
  TfmMain window(dialogs, shell, QFile::encodeName(appData.path()).toStdString());
  window.resize(1000, 700);
  window.show();
  window.lbValues->clear();
  window.lbValues->addItems({QStringLiteral("error"), QStringLiteral("disk error")});
  window.chbKeyWords->setChecked(true);
  QApplication::processEvents();
  quintrel::LargeFileView& view = *window.RVLarge;

  const int row = quintrel::testing::listFoundFile(window, path);
  const auto clicked = std::chrono::steady_clock::now();
  quintrel::testing::clickFoundFile(window, row);
  view.viewport()->repaint();
  const double firstView = secondsSince(clicked);
  int highlightedLines = 0;
  for (const auto& line : view.shownLines(view.firstVisibleLine(), view.visibleLineCount()))
    highlightedLines += line.highlights.empty() ? 0 : 1;

  while (!view.progress().complete || view.progress().lines == 0) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double indexed = secondsSince(clicked);
  // The view hears of the last lines through a queued notice: let it arrive before going to the end.
  const auto lastTop = [&view] {
    const std::uint64_t lines = view.progress().lines, page = static_cast<std::uint64_t>(view.visibleLineCount());
    return lines > page ? lines - page : 0;
  };
  while (static_cast<std::uint64_t>(view.verticalScrollBar()->maximum()) < lastTop())
    QApplication::processEvents(QEventLoop::AllEvents, 5);

  const auto endAsked = std::chrono::steady_clock::now();
  view.setFocus();
  QKeyEvent toEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(&view, &toEnd);
  view.viewport()->repaint();
  const double reachEnd = secondsSince(endAsked);
  const bool atEnd = view.firstVisibleLine() + view.visibleLineCount() >= view.progress().lines;

  // Jumps to places spread over the whole file, each drawn.
  std::mt19937 random(7);
  const int jumps = 200;
  double slowestJump = 0;
  const auto jumpsStart = std::chrono::steady_clock::now();
  for (int jump = 0; jump < jumps; ++jump) {
    const auto start = std::chrono::steady_clock::now();
    view.verticalScrollBar()->setValue(static_cast<int>(random() % static_cast<unsigned>(view.verticalScrollBar()->maximum() + 1)));
    view.viewport()->repaint();
    slowestJump = std::max(slowestJump, secondsSince(start));
  }
  const double meanJump = secondsSince(jumpsStart) / jumps;

  const auto progress = view.progress();
  std::printf("bytes=%llu\nlines=%llu\nfirst_view_s=%.4f\nhighlighted_lines_on_first_screen=%d\n",
              static_cast<unsigned long long>(progress.fileBytes), static_cast<unsigned long long>(progress.lines),
              firstView, highlightedLines);
  std::printf("indexed_s=%.3f\nindex_mb_per_s=%.0f\nreach_end_s=%.4f\nat_end=%d\n", indexed,
              static_cast<double>(progress.fileBytes) / 1048576.0 / indexed, reachEnd, atEnd ? 1 : 0);
  std::printf("mean_jump_s=%.4f\nslowest_jump_s=%.4f\npeak_rss_mb=%ld\n", meanJump, slowestJump, peakRssMegabytes());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && !std::strcmp(argv[1], "make"))
    return makeLog(argv[2], std::atoll(argv[3]), std::atoll(argv[4]), std::atoll(argv[5]));
  if (argc != 3 || std::strcmp(argv[1], "show") != 0) {
    std::fprintf(stderr, "usage: %s make PATH MEGABYTES LINES OCCURRENCES | show PATH\n", argv[0]);
    return 2;
  }
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return show(argv[2]);
}

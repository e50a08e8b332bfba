// Time from choosing a log to the drawn viewer, and until the whole file is in the viewer, with and
// without highlighting, and peak memory.
// Usage: bench_gui_viewer [5|50]   (megabytes; the files are made under bench/data on first use)
// Each size runs in its own process so that its peak memory is its own.
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "widgets/rich_viewer.h"

namespace {

// A log of about `megabytes` with `lines` lines, `occurrences` of which hold "error" as a word;
// the others hold "errors" and "myerror", which are not highlighted.
std::string makeLog(int megabytes, int lines, int occurrences) {
  const std::filesystem::path dir = std::filesystem::path(__FILE__).parent_path() / "data";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / ("viewer_" + std::to_string(megabytes) + "mb.log")).string();
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  std::mt19937 random(42);
  const long long bytesPerLine = static_cast<long long>(megabytes) * 1024 * 1024 / lines;
  const int every = lines / occurrences;
  for (int line = 0; line < lines; ++line) {
    std::string text = "2024-05-01 12:00:" + std::to_string(line % 60) + " worker\t" + std::to_string(random() % 1000);
    text += line % every == 0 ? " disk ERROR: " : " errors myerror ";
    while (static_cast<long long>(text.size()) + 2 < bytesPerLine) text += static_cast<char>('a' + random() % 26);
    out << text << "\r\n";
  }
  return path;
}

long peakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

struct Timing {
  double wall = 1e9;
  double cpu = 1e9;  // steadier than the wall clock on a busy machine
};

struct Run {
  Timing drawn;  // the first view drawn
  Timing whole;  // the whole file appended and highlighted
};

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Run show(quintrel::RichViewer& viewer, const std::string& path, bool highlight) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  viewer.beginUpdate();
  viewer.clearText();
  viewer.loadTextFile(path);
  if (highlight) viewer.highlightWords({QStringLiteral("error"), QStringLiteral("disk error")}, false);
  viewer.moveCaretToStart();
  viewer.endUpdate();
  viewer.viewport()->repaint();
  QApplication::processEvents();
  const Timing drawn{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                     cpuSeconds() - cpuStart};
  viewer.finishLoading();
  const Timing whole{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                     cpuSeconds() - cpuStart};
  return {drawn, whole};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 5;
  const int lines = megabytes >= 50 ? 1'000'000 : 65'000;
  const int occurrences = megabytes >= 50 ? 10'000 : 1'000;
  const std::string path = makeLog(megabytes, lines, occurrences);

  quintrel::RichViewer viewer;
  viewer.resize(900, 600);
  viewer.show();
  QApplication::processEvents();

  // Best of five for each, alternating, after one warm-up run.
  show(viewer, path, true);
  Run plain{};
  Run highlighted{};
  const auto keepBest = [](Run& best, const Run& run) {
    for (auto [kept, got] : {std::pair{&best.drawn, &run.drawn}, std::pair{&best.whole, &run.whole}}) {
      kept->wall = std::min(kept->wall, got->wall);
      kept->cpu = std::min(kept->cpu, got->cpu);
    }
  };
  for (int round = 0; round < 5; ++round) {
    keepBest(plain, show(viewer, path, false));
    keepBest(highlighted, show(viewer, path, true));
  }
  const auto report = [](const char* what, const Timing& without, const Timing& with) {
    std::printf("  %s: wall %.3f s plain, %.3f s highlighted (+%.1f%%); cpu %.3f s plain, %.3f s highlighted (+%.1f%%)\n",
                what, without.wall, with.wall, 100.0 * (with.wall - without.wall) / without.wall, without.cpu, with.cpu,
                100.0 * (with.cpu - without.cpu) / without.cpu);
  };
  std::printf("%d MB, %d lines, %d occurrences, best of 5:\n", megabytes, lines, occurrences);
  report("click to drawn view", plain.drawn, highlighted.drawn);
  report("whole file in view ", plain.whole, highlighted.whole);
  std::printf("  peak memory %ld MB\n", peakRssMegabytes());
  return 0;
}

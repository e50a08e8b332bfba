// Finding in the read-only view of a large log, in the real window: the first view with the key
// values' count started, the count's completion, F3 from random places, and a find-bar search (the
// first match shown, then every match counted), against one plain read-and-decode pass over the
// same file as the peer.
// A file of at most 8 MB goes to the editable viewer instead: F3 from random places and a find-bar
// search there.
// Usage: bench_gui_find make PATH MEGABYTES OCCURRENCES   (writes a log to measure)
//        bench_gui_find show PATH                         (prints key=value lines)
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/window_seams.h"
#include "tests/qt/support/found_files.h"
#include "core/cp1251.h"
#include "main/fmMain.h"
#include "widgets/find_bar.h"
#include "widgets/large_file_view.h"
#include "widgets/rich_viewer.h"
#include "widgets/viewer_text.h"

namespace {

using quintrel::bench::NoShell;
using quintrel::bench::SilentDialogs;
using quintrel::bench::secondsSince;

// A log of about `megabytes` in lines of about 100 bytes, `occurrences` of which hold "disk error"
// as words; the others hold "errors" or "myerror", which are not highlighted, and every 50th a
// Cyrillic "Сбой".
int makeLog(const char* path, long long megabytes, long long occurrences) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  const long long lines = megabytes * 1024 * 1024 / 100;
  const long long every = lines / occurrences;
  const std::string failure = quintrel::cp1251::fromUtf8(" Сбой диска ").text;
  std::mt19937 random(42);
  std::string buffer;
  for (long long line = 0; line < lines; ++line) {
    std::string text = "2024-05-01 12:" + std::to_string(line / 60 % 60) + ":" + std::to_string(line % 60) + " w" +
                       std::to_string(random() % 16) + "\t";
    const bool occurrence = line % every == every / 2 && line / every < occurrences;
    text += occurrence ? "disk error code " : line % 3 ? "errors in myerror " : "request done ";
    if (line % 50 == 7) text += failure;
    while (text.size() < 98) text += static_cast<char>('a' + random() % 26);
    buffer += text + "\r\n";
    if (buffer.size() > (1 << 22)) {
      std::fwrite(buffer.data(), 1, buffer.size(), out);
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}

// The peer: the whole file read and decoded once, as any count of it must at least do.
double readAndDecode(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const std::optional<quintrel::ViewerText> text = quintrel::readViewerText(path);
  const double seconds = secondsSince(start);
  std::printf("peer_chars=%lld\n", text ? static_cast<long long>(text->text.size()) : -1LL);
  return seconds;
}

void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

void click(QWidget* widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

void waitFor(const std::function<bool()>& done) {
  while (!done()) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The editable viewer: the file shown whole, then F3 from random carets and a find-bar search.
int showEditable(TfmMain& window, int row) {
  quintrel::RichViewer& view = *window.RV;
  const auto clicked = std::chrono::steady_clock::now();
  quintrel::testing::clickFoundFile(window, row);
  view.viewport()->repaint();
  const double firstView = secondsSince(clicked);
  view.finishLoading();
  const double whole = secondsSince(clicked);
  view.setFocus();
  std::mt19937 random(7);
  const int steps = 200;
  double slowest = 0;
  double total = 0;
  const int size = view.document()->characterCount();
  for (int step = 0; step < steps; ++step) {
    QTextCursor caret(view.document());
    caret.setPosition(static_cast<int>(random() % static_cast<unsigned>(size)));
    view.setTextCursor(caret);
    const auto start = std::chrono::steady_clock::now();
    pressKey(&view, Qt::Key_F3, step % 2 ? Qt::ShiftModifier : Qt::NoModifier);
    view.viewport()->repaint();
    const double seconds = secondsSince(start);
    slowest = std::max(slowest, seconds);
    total += seconds;
  }
  pressKey(&view, Qt::Key_F, Qt::ControlModifier);
  view.moveCaretToStart();
  const auto typed = std::chrono::steady_clock::now();
  window.PanFind->edFind->setText(QStringLiteral("disk error"));
  view.viewport()->repaint();
  const double found = secondsSince(typed);
  std::printf("view=editable\nfirst_view_s=%.4f\nwhole_file_shown_s=%.3f\nkey_occurrences=%zu\n", firstView, whole,
              view.keyOccurrenceCount().found);
  std::printf("f3_steps=%d\nf3_mean_s=%.5f\nf3_slowest_s=%.5f\n", steps, total / steps, slowest);
  std::printf("find_latin_counted_and_first_match_shown_s=%.4f\nfind_latin_matches=%zu\n", found,
              view.findMatchCount().found);
  return 0;
}

int show(const std::string& path) {
  SilentDialogs dialogs;
  NoShell shell;
  QTemporaryDir appData;
  TfmMain window(dialogs, shell, QFile::encodeName(appData.path()).toStdString());
  window.resize(1000, 700);
  window.show();
  window.lbValues->clear();
  window.lbValues->addItems({QStringLiteral("error")});
  window.chbKeyWords->setChecked(true);
  QApplication::processEvents();
  quintrel::LargeFileView& view = *window.RVLarge;

  // Twice, so that both the tool and the peer read the file from the page cache.
  readAndDecode(path);
  const double peer = readAndDecode(path);

  const int row = quintrel::testing::listFoundFile(window, path);
  if (QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).size() <= static_cast<qint64>(quintrel::LargeFileView::kMinFileBytes))
    return showEditable(window, row);
  const auto clicked = std::chrono::steady_clock::now();
  quintrel::testing::clickFoundFile(window, row);
  view.viewport()->repaint();
  const double firstView = secondsSince(clicked);

  // Shift+F3 at once, while the count is still under way: wrapping to the last occurrence must
  // wait for the count's end. The window is blocked only until the key's handler returns.
  view.setFocus();
  const auto firstStepAsked = std::chrono::steady_clock::now();
  pressKey(&view, Qt::Key_F3, Qt::ShiftModifier);
  const double firstStepBlocked = secondsSince(firstStepAsked);
  waitFor([&] { return view.currentKeyOccurrence().has_value(); });
  view.viewport()->repaint();
  const double firstStep = secondsSince(firstStepAsked);
  const auto firstStepLine = view.selection().first.line;

  waitFor([&] { return view.keyOccurrenceCount().complete; });
  const double counted = secondsSince(clicked);
  const std::size_t occurrences = view.keyOccurrenceCount().found;

  // F3 and Shift+F3 from a caret put by a click at random places.
  std::mt19937 random(7);
  const int steps = 200;
  std::vector<double> times;
  for (int step = 0; step < steps; ++step) {
    view.verticalScrollBar()->setValue(static_cast<int>(random() % static_cast<unsigned>(view.verticalScrollBar()->maximum() + 1)));
    click(view.viewport(), QPoint(60, 60));
    const auto start = std::chrono::steady_clock::now();
    pressKey(&view, Qt::Key_F3, step % 2 ? Qt::ShiftModifier : Qt::NoModifier);
    view.viewport()->repaint();
    times.push_back(secondsSince(start));
  }
  std::sort(times.begin(), times.end());

  // The find bar, the caret at the start: the first match shown, then every match counted.
  view.moveCaretToStart();
  pressKey(&view, Qt::Key_F, Qt::ControlModifier);
  const auto find = [&](const QString& text, bool caseSensitive, const char* name) {
    window.PanFind->chbFindCase->setChecked(caseSensitive);
    view.moveCaretToStart();
    const auto typed = std::chrono::steady_clock::now();
    window.PanFind->edFind->setText(text);
    const double blocked = secondsSince(typed);
    waitFor([&] { return view.currentFindMatch().has_value() || view.findMatchCount().complete; });
    view.viewport()->repaint();
    const double shown = secondsSince(typed);
    waitFor([&] { return view.findMatchCount().complete; });
    const double all = secondsSince(typed);
    std::printf("find_%s_window_blocked_s=%.4f\nfind_%s_first_match_shown_s=%.4f\nfind_%s_all_counted_s=%.3f\n"
                "find_%s_matches=%zu\nfind_%s_ratio_to_peer=%.2f\n",
                name, blocked, name, shown, name, all, name, view.findMatchCount().found, name, all / peer);
    window.PanFind->edFind->clear();
  };

  std::printf("bytes=%llu\nlines=%llu\npeer_read_decode_s=%.3f\n", static_cast<unsigned long long>(view.progress().fileBytes),
              static_cast<unsigned long long>(view.progress().lines), peer);
  std::printf("first_view_s=%.4f\nfirst_shift_f3_window_blocked_s=%.4f\nfirst_shift_f3_shown_s=%.4f\n"
              "first_shift_f3_line=%llu\n",
              firstView, firstStepBlocked, firstStep, static_cast<unsigned long long>(firstStepLine));
  std::printf("key_count_complete_s=%.3f\nkey_occurrences=%zu\nkey_count_ratio_to_peer=%.2f\n", counted, occurrences,
              counted / peer);
  std::printf("f3_steps=%d\nf3_median_s=%.5f\nf3_p95_s=%.5f\nf3_slowest_s=%.5f\n", steps, times[steps / 2],
              times[steps * 95 / 100], times.back());
  find(QStringLiteral("disk error"), false, "latin");
  find(QStringLiteral("сбой"), false, "cyrillic_any_case");
  find(QStringLiteral("Сбой"), true, "cyrillic_match_case");
  find(QStringLiteral("nowhere in the file"), false, "absent");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && !std::strcmp(argv[1], "make")) return makeLog(argv[2], std::atoll(argv[3]), std::atoll(argv[4]));
  if (argc != 3 || std::strcmp(argv[1], "show") != 0) {
    std::fprintf(stderr, "usage: %s make PATH MEGABYTES OCCURRENCES | show PATH\n", argv[0]);
    return 2;
  }
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return show(argv[2]);
}

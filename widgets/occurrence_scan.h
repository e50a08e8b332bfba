#pragma once
// Finds every occurrence of something in a large file on a thread of its own: the file is read in
// blocks, decoded as the viewer decodes it, and a finder is run over its complete lines, so that a
// count and a jump to any occurrence do not wait for the view to read the file.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/large_text_file.h"
#include "core/text_encoding.h"
#include "widgets/text_find.h"
#include "widgets/word_highlights.h"

namespace quintrel {

// An occurrence in a file of lines: its line, its first column and its length, in characters.
struct LineRange {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::uint64_t length = 0;
  TextPoint start() const { return {line, column}; }
  TextPoint end() const { return {line, column + length}; }
  friend bool operator==(const LineRange&, const LineRange&) = default;
};

class OccurrenceScan {
 public:
  // The occurrences in a text of whole lines joined by '\n', sorted by their start.
  using Finder = std::function<std::vector<TextRange>(const QString& lines)>;

  // The file is read and searched in blocks: the first of this many bytes, so that the first
  // occurrences are known at once, each next one twice as large, up to kBlockBytes.
  static constexpr std::uint64_t kFirstBlockBytes = std::uint64_t{256} << 10;
  static constexpr std::uint64_t kBlockBytes = std::uint64_t{4} << 20;
  // At most this many occurrences are kept for jumping to them (about 24 MB); any more are only
  // counted.
  static constexpr std::size_t kMaxKept = std::size_t{1} << 20;

  // onProgress runs on the scan's thread when occurrences have been found, at most about ten times
  // a second, and once more when the scan ends.
  explicit OccurrenceScan(std::function<void()> onProgress = {});
  ~OccurrenceScan();
  OccurrenceScan(const OccurrenceScan&) = delete;
  OccurrenceScan& operator=(const OccurrenceScan&) = delete;

  // Stops any scan under way and searches the file from its start. Only the first maxColumns
  // characters of a line are searched, and only occurrences that start before that are kept, as
  // the view draws no more of a line. The file must stay open until the scan is stopped. The file
  // is decoded from the encoding given, as the view decodes it.
  void start(const LargeTextFile& file, Finder finder, std::uint64_t maxColumns,
             TextEncoding encoding = TextEncoding::Cp1251);
  // Stops the scan at once and forgets what it found.
  void stop();

  OccurrenceCount count() const;
  struct Step {
    bool decided = false;  // the scan has gone far enough to tell
    std::optional<std::pair<std::size_t, LineRange>> found;  // the occurrence and its index
  };
  // The occurrence to go to from the selection [from, to), as stepIndex tells among those kept;
  // waits at most `wait` while the scan has not yet gone far enough to tell which one it is.
  Step step(TextPoint from, TextPoint to, bool forward, std::chrono::milliseconds wait) const;

 private:
  void run(const LargeTextFile& file, const Finder& finder, std::uint64_t maxColumns, TextEncoding encoding);
  // Adds what one search of whole lines found; firstLine: the line its text starts with. Returns
  // the line that follows them.
  std::uint64_t addFound(const QString& lines, const std::vector<TextRange>& ranges, std::uint64_t firstLine,
                std::uint64_t maxColumns);

  std::function<void()> onProgress_;
  mutable std::mutex mutex_;
  mutable std::condition_variable progressed_;  // with mutex_
  std::vector<LineRange> found_;                // guarded by mutex_, sorted, at most kMaxKept
  std::size_t total_ = 0;                       // guarded by mutex_: occurrences found, kept or not
  std::uint64_t searchedLines_ = 0;             // guarded by mutex_: lines searched to their end
  bool running_ = false;                        // guarded by mutex_
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace quintrel

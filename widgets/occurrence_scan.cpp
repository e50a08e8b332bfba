/*
 * Scans a file on a worker thread: run reads it in growing blocks, decodes them, passes only
 * complete lines to the finder, and addFound turns each match's offset into a line and column.
 * start stops any earlier scan before it launches run. stop sets stopping_, wakes waiters, joins
 * the thread and clears the shared results. count and step read found_, total_, searchedLines_ and
 * running_ under mutex_, and step waits on progressed_ until the scan has gone far enough or its
 * time runs out.
 */
#include "widgets/occurrence_scan.h"

#include <chrono>

#include "widgets/viewer_text.h"

namespace quintrel {

namespace {

// Shortest gap between onProgress_ calls; waiters in step are still woken after every block.
constexpr std::chrono::milliseconds kProgressInterval{100};

}  // namespace

OccurrenceScan::OccurrenceScan(std::function<void()> onProgress) : onProgress_(std::move(onProgress)) {}

OccurrenceScan::~OccurrenceScan() { stop(); }

void OccurrenceScan::start(const LargeTextFile& file, Finder finder, std::uint64_t maxColumns,
                           TextEncoding encoding) {
  // Joins any earlier thread first, since assigning to a joinable std::thread terminates, and
  // empties found_ for the new scan.
  stop();
  {
    const std::lock_guard lock(mutex_);
    running_ = true;
  }
  thread_ = std::thread(
      [this, &file, finder = std::move(finder), maxColumns, encoding] { run(file, finder, maxColumns, encoding); });
}

void OccurrenceScan::stop() {
  stopping_ = true;
  progressed_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Cleared only after the join, so the next run is not stopped at once.
  stopping_ = false;
  const std::lock_guard lock(mutex_);
  found_.clear();
  total_ = 0;
  searchedLines_ = 0;
  running_ = false;
}

OccurrenceCount OccurrenceScan::count() const {
  const std::lock_guard lock(mutex_);
  return {total_, !running_};
}

OccurrenceScan::Step OccurrenceScan::step(TextPoint from, TextPoint to, bool forward,
                                          std::chrono::milliseconds wait) const {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(mutex_);
  for (;;) {
    const std::optional<std::size_t> index = stepIndex(found_, from, to, forward, [](const LineRange& range) { return range.start(); });
    // A forward hit that starts before `to`, or a backward one that starts at or after `from`,
    // means stepIndex wrapped round the list, which is only final once nothing more can be found.
    const bool wrapped = index && (forward ? found_[*index].start() < to : !(found_[*index].start() < from));
    // Found in order: a later occurrence found is the next one; an earlier one is the previous one
    // once the scan has passed the selection's start.
    const bool decided = !running_ || stopping_ || found_.size() == kMaxKept ||
                         (index && !wrapped && (forward || searchedLines_ > from.line));
    if (decided) {
      if (!index) return {true, std::nullopt};
      return {true, std::pair{*index, found_[*index]}};
    }
    // On timeout the default Step, with decided false, tells the caller to ask again.
    if (progressed_.wait_until(lock, deadline) == std::cv_status::timeout) return {};
  }
}

std::uint64_t OccurrenceScan::addFound(const QString& lines, const std::vector<TextRange>& ranges,
                                       std::uint64_t firstLine, std::uint64_t maxColumns) {
  const QStringView text(lines);
  std::vector<LineRange> added;
  added.reserve(ranges.size());
  std::uint64_t line = firstLine;
  qsizetype lineStart = 0;
  // Counts the line breaks before `until` not counted yet.
  const auto countBreaks = [&](qsizetype until) {
    for (qsizetype at; (at = text.indexOf(u'\n', lineStart)) >= 0 && at < until;) {
      ++line;
      lineStart = at + 1;
    }
  };
  for (const TextRange& range : ranges) {
    countBreaks(range.start);
    // Column counts from the last line break before the match: for "ab\ncd" and a start of 4, one
    // break is counted, so the line is firstLine+1 and the column 1.
    const auto column = static_cast<std::uint64_t>(range.start - lineStart);
    if (column < maxColumns) added.push_back({line, column, static_cast<std::uint64_t>(range.length)});
  }
  countBreaks(text.size());
  const std::lock_guard lock(mutex_);
  total_ += added.size();
  // total_ already counts every match; only as many are appended as keep found_ within kMaxKept.
  added.resize(std::min(added.size(), kMaxKept - found_.size()));
  found_.insert(found_.end(), added.begin(), added.end());
  searchedLines_ = line;
  return line;
}

void OccurrenceScan::run(const LargeTextFile& file, const Finder& finder, std::uint64_t maxColumns,
                         TextEncoding encoding) {
  ViewerTextDecoder decoder(encoding);
  // Decoded text from the start of line pendingLine on, not yet searched.
  QString pending;
  std::uint64_t pendingLine = 0;
  // The line that pending ends with is longer than what is searched of it: the rest is skipped.
  bool skippingRest = false;
  const auto keptColumns = static_cast<qsizetype>(std::min<std::uint64_t>(maxColumns + 1, kBlockBytes));
  std::uint64_t offset = 0;
  std::uint64_t blockBytes = kFirstBlockBytes;
  auto lastNotice = std::chrono::steady_clock::now();
  bool atEnd = false;
  while (!atEnd && !stopping_) {
    const qsizetype kept = pending.size();
    pending.reserve(kept + static_cast<qsizetype>(blockBytes));
    std::uint64_t got = 0;
    file.readBytes(offset, offset + blockBytes, [&](std::string_view bytes) {
      decoder.decode(bytes, pending);
      got += bytes.size();
    });
    offset += got;
    // A short read marks the end of the file.
    atEnd = got < blockBytes;
    blockBytes = std::min(blockBytes * 2, kBlockBytes);
    // Newly decoded text up to the next break still belongs to the cut line and is dropped; with
    // no break, skipping goes on into the next block.
    if (skippingRest) {
      const qsizetype lineEnd = pending.indexOf(u'\n', kept);
      pending.remove(kept, (lineEnd < 0 ? pending.size() : lineEnd) - kept);
      skippingRest = lineEnd < 0;
    }
    // Complete lines are searched; the line not yet ended waits for the next block.
    const qsizetype searchEnd = atEnd ? pending.size() : pending.lastIndexOf(u'\n') + 1;
    if (searchEnd > 0) {
      QString rest = pending.mid(searchEnd);
      pending.truncate(searchEnd);
      const QString lines = std::exchange(pending, std::move(rest));
      pendingLine = addFound(lines, finder(lines), pendingLine, maxColumns);
    }
    if (!atEnd && pending.size() > keptColumns) {
      pending.truncate(keptColumns);
      skippingRest = true;
    }
    if (std::chrono::steady_clock::now() - lastNotice >= kProgressInterval) {
      lastNotice = std::chrono::steady_clock::now();
      progressed_.notify_all();
      if (onProgress_) onProgress_();
    }
    progressed_.notify_all();
  }
  {
    const std::lock_guard lock(mutex_);
    // During a stop, running_ is left for stop to reset and no final notice is sent.
    if (stopping_) return;
    running_ = false;
  }
  progressed_.notify_all();
  if (onProgress_) onProgress_();
}

}  // namespace quintrel

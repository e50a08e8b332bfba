#pragma once
// A text file shown from a sparse line index that a thread of its own builds in the background
// (helped by more threads over the first pass of a large file), so that any part of a file of any
// size can be read at once while memory stays small. The thread follows the file after reaching its
// end: growth is indexed as it comes, and a file that shrinks is indexed again from its start.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/read_only_file.h"
#include "core/line_index.h"

namespace quintrel {

// A position in the text: a line and a column counted in bytes.
struct TextPoint {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  friend auto operator<=>(const TextPoint&, const TextPoint&) = default;
};

class LargeTextFile {
 public:
  struct Progress {
    std::uint64_t lines = 0;         // lines known to the index
    std::uint64_t indexedBytes = 0;
    std::uint64_t fileBytes = 0;     // the file's size when last looked at
    std::uint64_t longestLine = 0;   // bytes
    bool complete = false;           // the whole file, as it was then, is indexed
    friend bool operator==(const Progress&, const Progress&) = default;
  };

  // How often a file indexed to its end is looked at again.
  static constexpr std::chrono::milliseconds kFollowInterval{500};

  // onChange runs on the indexing thread whenever the index has grown or started again, at most
  // about twenty times a second, and once more when it reaches the file's end.
  explicit LargeTextFile(std::function<void()> onChange = {});
  ~LargeTextFile();
  LargeTextFile(const LargeTextFile&) = delete;
  LargeTextFile& operator=(const LargeTextFile&) = delete;

  // Opens the file at path (system bytes), indexes its first block at once, so that its start can
  // be shown without waiting, and the rest in the background; false when it cannot be opened.
  bool open(const std::string& path);
  // Stops the indexing at once and forgets the file.
  void close();
  bool isOpen() const { return reader_.isOpen(); }

  Progress progress() const;
  // The lines first .. first + count - 1 among those indexed, each cut after maxBytes.
  std::vector<LineText> lines(std::uint64_t first, std::uint64_t count, std::size_t maxBytes) const;
  // The offset of a position: its line's start plus the column, at most the line's end; past the
  // last indexed line, the end of the file.
  std::uint64_t offsetOf(const TextPoint& point) const;
  // Hands the bytes [from, to) to sink block by block; false when the file ends sooner or a read
  // fails (what was read has been handed over).
  bool readBytes(std::uint64_t from, std::uint64_t to, const std::function<void(std::string_view)>& sink) const;

 private:
  enum class Step { Indexed, AtEnd };
  // Indexes the next block of the file, up to the offset until at most, or starts again when the
  // file has been cut short.
  Step indexNextBlock(std::vector<char>& block, std::uint64_t until = UINT64_MAX);
  void indexInBackground();
  // Indexes the file as it is now in pieces on threads of their own, this thread taking the first
  // piece, when it is large enough and the machine has the processors for it. What cannot be
  // joined to the index (a piece that could not be read to its end, a file cut short meanwhile) is
  // left to the block-by-block indexing that follows.
  void indexInPieces(std::vector<char>& block, const std::function<void()>& noteProgress);
  // Where the pieces of [from, to) begin, each at a line start, followed by to; just from and to
  // when the range is not worth splitting.
  std::vector<std::uint64_t> pieceBounds(std::uint64_t from, std::uint64_t to) const;
  // The index of [from, to) of the file, from a line start; nothing when it could not be read to
  // its end or the file is being closed.
  std::optional<LineIndex> indexPiece(std::uint64_t from, std::uint64_t to) const;
  // Waits up to the interval or until close; false when closing.
  bool waitUnlessClosing(std::chrono::milliseconds interval);
  ReadAt readAt() const;

  std::function<void()> onChange_;
  ReadOnlyFile reader_;
  mutable std::mutex mutex_;
  LineIndex index_;                // guarded by mutex_
  std::uint64_t fileBytes_ = 0;    // guarded by mutex_
  std::uint64_t restarts_ = 0;     // guarded by mutex_: how often the index started again
  std::condition_variable wake_;   // with mutex_
  std::atomic<bool> closing_{false};
  std::thread indexer_;
};

}  // namespace quintrel

#include "core/key_file_check.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/read_only_file.h"

namespace quintrel {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

}  // namespace

KeyFileVerdict checkFileForKeys(const std::string& path, KeyMatcher::Stream& stream, bool normalize,
                                KeyFileBuffers& buffers, const std::atomic<bool>& abort, bool byStart) {
  // Only a regular file opens, so a FIFO that took a file's place since the walk listed it cannot
  // hang us.
  ReadOnlyFile file;
  if (!file.open(path)) return KeyFileVerdict::Unreadable;
  // The text is what the file holds when it is opened: once that much is read, no further read
  // asks for the end. A size of 0 may hide content (files of the kernel's pseudo file systems),
  // so such a file is read until the end.
  const std::uint64_t size = file.size();
  std::uint64_t readSoFar = 0;

  if (!byStart) stream.reset();
  if (normalize) buffers.normalizer.reset();
  buffers.block.resize(kBlockSize);
  bool utf16 = false;
  for (;;) {
    if (abort.load(std::memory_order_relaxed)) return KeyFileVerdict::Aborted;
    const std::int64_t got = file.read(buffers.block.data(), buffers.block.size());
    if (got < 0) return KeyFileVerdict::Unreadable;
    const char* data = buffers.block.data();
    std::size_t usable = static_cast<std::size_t>(got);
    std::size_t markBytes = 0;
    if (byStart && readSoFar == 0) {
      const std::string_view start(data, usable);
      const FileStart kind = fileStartOf(start);
      stream.reset(kind);
      utf16 = kind == FileStart::Utf16Le || kind == FileStart::Utf16Be;
      if (utf16) {
        buffers.transcoder.reset(kind == FileStart::Utf16Be);
        markBytes = byteOrderMarkLength(start);
      }
    }
    readSoFar += static_cast<std::uint64_t>(got);
    const bool atEnd = got == 0 || (size > 0 && readSoFar >= size);
    bool textEnds = atEnd;
    if (utf16) {
      const std::size_t room = Utf16ToUtf8::roomFor(usable) + 3;
      if (buffers.transcoded.size() < room) buffers.transcoded.resize(room);
      char* out = buffers.transcoded.data();
      usable = buffers.transcoder.feed(data + markBytes, usable - markBytes, out);
      if (atEnd) {
        std::string rest;
        buffers.transcoder.finish(rest);
        std::memcpy(out + usable, rest.data(), rest.size());
        usable += rest.size();
      }
      data = out;
    } else {
      const auto* nul = static_cast<const char*>(std::memchr(data, 0, usable));
      if (nul) usable = static_cast<std::size_t>(nul - data);
      textEnds = atEnd || nul != nullptr;
    }
    if (normalize) {
      buffers.normalized.clear();
      buffers.normalizer.feed(data, usable, buffers.normalized);
      if (textEnds) buffers.normalizer.finish(buffers.normalized);
      if (stream.feed(buffers.normalized.data(), buffers.normalized.size())) return KeyFileVerdict::Hit;
    } else if (usable > 0 && stream.feed(data, usable)) {
      return KeyFileVerdict::Hit;
    }
    if (textEnds) return KeyFileVerdict::Miss;
  }
}

}  // namespace quintrel

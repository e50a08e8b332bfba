#pragma once
// The key-value filter on one file: is any key value in it before its first NUL byte.

#include <atomic>
#include <string>
#include <vector>

#include "core/key_matcher.h"
#include "core/text_encoding.h"

namespace quintrel {

enum class KeyFileVerdict { Hit, Miss, Unreadable, Aborted };

// Buffers one thread reuses from file to file.
struct KeyFileBuffers {
  std::vector<char> block;
  std::string normalized;
  LineBreakNormalizer normalizer;
  std::vector<char> transcoded;
  Utf16ToUtf8 transcoder;
};

// Reads the regular file at path block by block (never whole) and feeds the bytes before its
// first NUL to the stream, through the line-break normaliser when normalize is set. A file that
// cannot be opened or read, or is not a regular file, is Unreadable; abort is checked between
// blocks. With byStart, the stream is told what the file's first block says of its text
// (fileStartOf), and UTF-16 text is fed whole as UTF-8, without its byte-order mark: its
// characters hold zero bytes, so no NUL ends it.
KeyFileVerdict checkFileForKeys(const std::string& path, KeyMatcher::Stream& stream, bool normalize,
                                KeyFileBuffers& buffers, const std::atomic<bool>& abort, bool byStart = false);

}  // namespace quintrel

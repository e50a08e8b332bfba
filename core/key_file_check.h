#pragma once
// The key-value filter on one file: is any key value in it before its first NUL byte.

#include <atomic>
#include <string>
#include <vector>

#include "core/key_matcher.h"

namespace quintrel {

enum class KeyFileVerdict { Hit, Miss, Unreadable, Aborted };

// Buffers one thread reuses from file to file.
struct KeyFileBuffers {
  std::vector<char> block;
  std::string normalized;
  LineBreakNormalizer normalizer;
};

// Reads the regular file at path block by block (never whole) and feeds the bytes before its
// first NUL to the stream, through the line-break normaliser when normalize is set. A file that
// cannot be opened or read, or is not a regular file, is Unreadable; abort is checked between
// blocks. With byStart, the stream is told what the file's first block says of its text
// (fileStartOf); UTF-16 text is fed whole and as it is, since its characters hold zero bytes.
KeyFileVerdict checkFileForKeys(const std::string& path, KeyMatcher::Stream& stream, bool normalize,
                                KeyFileBuffers& buffers, const std::atomic<bool>& abort, bool byStart = false);

}  // namespace quintrel

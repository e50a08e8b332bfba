/*
 * Reads whole files into memory and splits the bytes into lines or joins lines back into text.
 * loadTextFile is readFileBytes followed by splitTextLines. Failures carry the system's reason
 * text, and readFileBytes also reports whether the path was missing.
 */
#include "core/text_file.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/read_only_file.h"

namespace quintrel {

TextLines splitTextLines(std::string_view text) {
  // Nothing after the first NUL byte belongs to the text.
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  }
  TextLines lines;
  std::size_t lineStart = 0;
  // The loop stops once lineStart reaches the end, so empty text gives no lines and a final break
  // adds none.
  while (lineStart < text.size()) {
    const std::size_t lineBreak = text.find_first_of("\r\n", lineStart);
    if (lineBreak == std::string_view::npos) {
      lines.emplace_back(text.substr(lineStart));
      break;
    }
    lines.emplace_back(text.substr(lineStart, lineBreak - lineStart));
    // Example: "a\r\n\nb" gives "a", "" and "b", because CR LF is one break and the LF after it is
    // another.
    const bool crLf = text[lineBreak] == '\r' && lineBreak + 1 < text.size() && text[lineBreak + 1] == '\n';
    lineStart = lineBreak + (crLf ? 2 : 1);
  }
  return lines;
}

std::string joinTextLines(const TextLines& lines) {
  std::size_t size = 0;
  // Each line adds two bytes for its CR LF.
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

namespace {

FileBytes failure(std::string reason) {
  FileBytes result;
  result.error = std::move(reason);
  return result;
}

}  // namespace

FileBytes readFileBytes(const std::string& path) {
  ReadOnlyFile file;
  if (!file.open(path)) {
    FileBytes result = failure(file.error());
    // missing is set only when opening fails.
    result.missing = file.missing();
    return result;
  }
  try {
    // One buffer of the file's size plus one byte, so that reaching the end needs no regrowth;
    // a file that has grown since it was opened grows the buffer as it is read.
    constexpr std::size_t kGrowth = 64 * 1024;
    FileBytes result;
    std::string& content = result.bytes;
    // The extra byte means a read that has taken in the whole file still has room, so the next
    // read returns 0 without a resize.
    content.assign(static_cast<std::size_t>(file.size()) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
      // A full buffer means the file has grown, so it grows by 64 KiB.
      if (filled == content.size()) content.resize(content.size() + kGrowth);
      const std::int64_t got = file.read(content.data() + filled, content.size() - filled);
      // A read error drops whatever bytes were already read.
      if (got < 0) return failure(file.error());
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    result.ok = true;
    return result;
  } catch (const std::bad_alloc&) {
    // An allocation failure is reported with the system's out-of-memory text.
    return failure(std::strerror(ENOMEM));
  } catch (const std::length_error&) {
    return failure(std::strerror(ENOMEM));
  }
}

LoadedText loadTextFile(const std::string& path) {
  FileBytes file = readFileBytes(path);
  LoadedText result;
  result.ok = file.ok;
  result.error = std::move(file.error);
  if (file.ok) result.lines = splitTextLines(file.bytes);
  return result;
}

}  // namespace quintrel

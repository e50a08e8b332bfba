/*
 * Splits text into lines on CR, LF or CRLF, and joins lines back with CRLF after each line.
 */
#include "platform/text_file.h"

#include <cstring>

namespace quintrel {

TextLines splitTextLines(std::string_view text) {
  // Nothing after the first NUL byte belongs to the text.
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  }
  TextLines lines;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    const std::size_t lineBreak = text.find_first_of("\r\n", lineStart);
    if (lineBreak == std::string_view::npos) {
      lines.emplace_back(text.substr(lineStart));
      break;
    }
    lines.emplace_back(text.substr(lineStart, lineBreak - lineStart));
    // Only a CR directly followed by LF is one break, so "a\r\rb" gives "a", "", "b"; a final
    // break adds no empty line, so "a\n" gives just "a".
    const bool crLf = text[lineBreak] == '\r' && lineBreak + 1 < text.size() && text[lineBreak + 1] == '\n';
    lineStart = lineBreak + (crLf ? 2 : 1);
  }
  return lines;
}

std::string joinTextLines(const TextLines& lines) {
  std::size_t size = 0;
  // Two extra bytes per line for the CRLF, so the appends never reallocate.
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

}  // namespace quintrel

#pragma once
// Windows-1251 text: the code page of file contents, key values, masks and the INI files.
// Text in this code page is held as std::string of single bytes.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quintrel::cp1251 {

// The scan's fixed case table: each lower-case letter byte maps to its upper-case partner
// (a-z, the 32 basic Cyrillic letters and the fifteen further Cyrillic pairs), every other byte
// to itself. It never depends on the locale.
const std::array<unsigned char, 256>& caseTable();

inline unsigned char foldByte(unsigned char byte) { return caseTable()[byte]; }

// First position (counted from 1) of key in text, or 0 when key does not occur,
// when key is empty or when text is empty.
std::size_t findCaseSensitive(std::string_view key, std::string_view text);
// As findCaseSensitive, two bytes matching when their case-table entries are equal.
std::size_t findCaseInsensitive(std::string_view key, std::string_view text);

// Every non-overlapping occurrence of `from`, scanned left to right and compared exactly,
// replaced by `to`. An empty `from` leaves the text unchanged.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Conversion to and from Unicode. Every byte has a character, the unassigned 0x98 the control
// U+0098, so any bytes survive a round trip through Unicode text.
std::string toUtf8(std::string_view text);
std::u16string toUtf16(std::string_view text);

// Decodes the UTF-8 sequence starting at pos and advances pos past it; U+FFFD for a malformed,
// overlong, surrogate or out-of-range sequence.
char32_t nextUtf8(std::string_view utf8, std::size_t& pos);

// Result of converting Unicode text into Windows-1251.
struct Encoded {
  std::string text;          // the converted text, valid only when ok
  bool ok = true;            // false when some character has no byte in the code page
  char32_t unrepresentable = 0;  // the first such character (U+FFFD for invalid UTF-8)
};
Encoded fromUtf8(std::string_view utf8);
// The text in Windows-1251 with "?" for each character the code page lacks.
std::string fromUtf8Lossy(std::string_view utf8);
Encoded fromUtf16(std::u16string_view utf16);
// As the system's own conversion does: each character the code page lacks becomes replacement.
std::string fromUtf16Replacing(std::u16string_view utf16, char replacement = '?');

}  // namespace quintrel::cp1251

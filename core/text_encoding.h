#pragma once
// Which encoding a text file is in, as far as its bytes tell: a byte-order mark, UTF-16 text
// without one, UTF-8, else Windows-1251. Also the Unicode forms of the code page's letter pairs.

#include <cstddef>
#include <string>
#include <string_view>

namespace quintrel {

enum class TextEncoding { Cp1251, Utf8, Utf16Le, Utf16Be };

// What the start of a file alone tells of its text.
enum class FileStart {
  Plain,    // no mark: Windows-1251 or UTF-8
  Utf8Bom,  // the UTF-8 byte-order mark
  Utf16Le,  // the UTF-16 little-endian mark, or plainly UTF-16 little-endian text without one
  Utf16Be,  // the UTF-16 big-endian mark
};

// Looks at the first bytes of a file (a few hundred are enough). Text without a mark counts as
// UTF-16 little-endian when its first code units (up to 64) number at least two, none is zero,
// some are characters below U+0100 (a zero byte at an odd offset, which single-byte text never
// has before its end) and at least half of them are such characters or Cyrillic letters.
FileStart fileStartOf(std::string_view start);

// Whether bytes are valid UTF-8 holding at least one character beyond ASCII. With
// truncatedEndAllowed, a sequence cut short by the end of the bytes does not count against them.
bool isUtf8BeyondAscii(std::string_view bytes, bool truncatedEndAllowed = false);

// The encoding a text is shown in: by its start when that tells (a mark, UTF-16 text), else UTF-8
// when the bytes are valid UTF-8 beyond ASCII, else Windows-1251. bytesComplete: false when the
// bytes are only the file's first part.
TextEncoding detectTextEncoding(std::string_view bytes, bool bytesComplete = true);

// The length of the byte-order mark a file of this start begins with (0 for none).
std::size_t byteOrderMarkLength(std::string_view start);

// The name shown for an encoding: "Windows-1251", "UTF-8", "UTF-16 LE", "UTF-16 BE".
const char* encodingName(TextEncoding encoding);

// The other letter of a pair of the code page's case table, as Unicode characters ("ё" for "Ё",
// "Ѓ" for "ѓ"); 0 for a character without a partner there.
char32_t codePageCasePartner(char32_t character);

// A character in UTF-8, UTF-16 LE and UTF-16 BE (surrogate pairs beyond the basic plane).
void appendUtf8(char32_t character, std::string& out);
void appendUtf16(char32_t character, bool bigEndian, std::string& out);

}  // namespace quintrel

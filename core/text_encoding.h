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
  Plain,    // no mark, nothing beyond ASCII at its start: Windows-1251 or UTF-8
  Cp1251,   // no mark, bytes beyond ASCII at its start that are not UTF-8
  Utf8,     // no mark, valid UTF-8 beyond ASCII at its start
  Utf8Bom,  // the UTF-8 byte-order mark
  Utf16Le,  // the UTF-16 little-endian mark, or plainly UTF-16 little-endian text without one
  Utf16Be,  // the UTF-16 big-endian mark
};

// How far into a file without a mark its first byte beyond ASCII is looked for, and how many
// bytes from there tell Windows-1251 from UTF-8 (a few letters of either are enough: Windows-1251
// letters are never valid UTF-8 together).
constexpr std::size_t kEncodingSniffBytes = 4096;
constexpr std::size_t kEncodingSniffTextBytes = 64;

// Looks at the first bytes of a file. Text without a mark counts as UTF-16 little-endian when its
// first code units (up to 64) number at least two, none is zero, some are characters below U+0100
// (a zero byte at an odd offset, which single-byte text never has before its end) and at least
// half of them are such characters or Cyrillic letters. Otherwise the first bytes beyond ASCII
// among its first kEncodingSniffBytes tell Windows-1251 from UTF-8.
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

// UTF-16 text turned into UTF-8 block by block: a code unit or a surrogate pair may be split
// between two blocks; an unpaired surrogate becomes U+FFFD.
class Utf16ToUtf8 {
 public:
  // The room feed needs for a block of this many bytes.
  static constexpr std::size_t roomFor(std::size_t size) { return (size / 2 + 1) * 3 + 3; }

  void reset(bool bigEndian);
  // Writes the UTF-8 form of the next bytes to out, which has roomFor(size) bytes; returns how
  // many it wrote.
  std::size_t feed(const char* data, std::size_t size, char* out);
  void feed(const char* data, std::size_t size, std::string& out);
  // Appends what the end of the text adds (U+FFFD for a unit or a surrogate left over).
  void finish(std::string& out);

 private:
  void put(char16_t unit, char*& write);

  bool bigEndian_ = false;
  int pendingByte_ = -1;     // the first byte of a unit split between two blocks
  char16_t highSurrogate_ = 0;
};

// A character in UTF-8.
void appendUtf8(char32_t character, std::string& out);

}  // namespace quintrel

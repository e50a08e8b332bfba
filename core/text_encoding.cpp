/*
 * Guesses a text's encoding from a byte-order mark, from a UTF-16 little-endian heuristic, or from
 * whether its bytes are UTF-8, else Windows-1251. It also maps code-page case pairs to Unicode and
 * turns UTF-16 into UTF-8. Utf16ToUtf8 keeps a split byte and an unpaired high surrogate between
 * feed calls, so one text goes through reset, any number of feeds, then finish.
 */
#include "core/text_encoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/cp1251.h"

namespace quintrel {

namespace {

// Example: "ab" as 61 00 62 00 gives two units, both narrow, so the text counts as UTF-16. A unit
// with high byte 0x04 counts as Cyrillic, and any zero unit rules the text out.
bool plainUtf16Le(std::string_view start) {
  // At most 64 whole units are looked at; a final odd byte is ignored.
  const std::size_t units = std::min<std::size_t>(start.size() / 2, 64);
  if (units < 2) return false;
  std::size_t narrow = 0;
  std::size_t cyrillic = 0;
  for (std::size_t i = 0; i < units; ++i) {
    const auto low = static_cast<unsigned char>(start[2 * i]);
    const auto high = static_cast<unsigned char>(start[2 * i + 1]);
    if (low == 0 && high == 0) return false;
    if (high == 0) ++narrow;
    if (high == 0x04) ++cyrillic;
  }
  // With 10 units, 3 narrow and 2 Cyrillic, (3 + 2) * 2 = 10 >= 10, so the text counts as UTF-16.
  return narrow > 0 && (narrow + cyrillic) * 2 >= units;
}

}  // namespace

FileStart fileStartOf(std::string_view start) {
  // The marks are checked before the heuristic, which never sees text that starts with one.
  if (start.substr(0, 3) == "\xEF\xBB\xBF") return FileStart::Utf8Bom;
  if (start.substr(0, 2) == "\xFF\xFE") return FileStart::Utf16Le;
  if (start.substr(0, 2) == "\xFE\xFF") return FileStart::Utf16Be;
  if (plainUtf16Le(start)) return FileStart::Utf16Le;
  const std::string_view sniffed = start.substr(0, kEncodingSniffBytes);
  const auto beyondAscii =
      std::find_if(sniffed.begin(), sniffed.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (beyondAscii == sniffed.end()) return FileStart::Plain;
  // The window starts at the first byte beyond ASCII, for example at offset 100 for C3 A9 there.
  // Because a 64-byte cut can split a sequence, the check below lets the end be cut short.
  const std::string_view text =
      sniffed.substr(static_cast<std::size_t>(beyondAscii - sniffed.begin()), kEncodingSniffTextBytes);
  return isUtf8BeyondAscii(text, true) ? FileStart::Utf8 : FileStart::Cp1251;
}

std::size_t byteOrderMarkLength(std::string_view start) {
  if (start.substr(0, 3) == "\xEF\xBB\xBF") return 3;
  // Both UTF-16 marks are two bytes long.
  if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF") return 2;
  return 0;
}

bool isUtf8BeyondAscii(std::string_view bytes, bool truncatedEndAllowed) {
  bool beyondAscii = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Runs of ASCII are skipped eight bytes at a time.
    while (pos + 8 <= bytes.size()) {
      std::uint64_t word = 0;
      // The word is built byte by byte, so any byte with its top bit set ends the fast skip
      // whatever the host's byte order.
      for (int i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
      if (word & 0x8080808080808080ull) break;
      pos += 8;
    }
    if (pos >= bytes.size()) break;
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t at = pos;
    // A U+FFFD result counts as invalid, unless the bytes there are themselves the encoded U+FFFD.
    if (cp1251::nextUtf8(bytes, pos) == U'\uFFFD' && bytes.substr(at, 3) != "\xEF\xBF\xBD") {
      if (!truncatedEndAllowed) return false;
      // A sequence the end cut short is whole but for the bytes that did not come.
      const auto lead = static_cast<unsigned char>(bytes[at]);
      // The lead byte gives the sequence's length. A continuation byte in the lead position gives
      // 0, which makes the text invalid.
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
      // A sequence whose full length fits inside the bytes was not cut short, so it is invalid.
      if (length == 0 || at + length <= bytes.size()) return false;
      for (std::size_t i = at + 1; i < bytes.size(); ++i)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return false;
      // Text whose only byte beyond ASCII is the cut-short tail gives false.
      return beyondAscii;
    }
    beyondAscii = true;
  }
  return beyondAscii;
}

TextEncoding detectTextEncoding(std::string_view bytes, bool bytesComplete) {
  switch (fileStartOf(bytes)) {
    case FileStart::Utf8Bom:
      return TextEncoding::Utf8;
    case FileStart::Utf16Le:
      return TextEncoding::Utf16Le;
    case FileStart::Utf16Be:
      return TextEncoding::Utf16Be;
    // For these cases the sniffed start is not used. The whole text decides, and bytes that are
    // only the file's first part may end inside a sequence.
    case FileStart::Plain:
    case FileStart::Cp1251:
    case FileStart::Utf8:
      break;
  }
  // The whole text decides, not its start alone.
  return isUtf8BeyondAscii(bytes, !bytesComplete) ? TextEncoding::Utf8 : TextEncoding::Cp1251;
}

const char* encodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf16Le:
      return "UTF-16 LE";
    case TextEncoding::Utf16Be:
      return "UTF-16 BE";
    case TextEncoding::Cp1251:
      break;
  }
  // Cp1251 leaves the switch and ends here.
  return "Windows-1251";
}

char32_t codePageCasePartner(char32_t character) {
  // Built once. Each byte whose case-table entry differs from itself adds a pair in both
  // directions, and the list is sorted so that lower_bound can search it.
  static const std::vector<std::pair<char32_t, char32_t>> pairs = [] {
    std::vector<std::pair<char32_t, char32_t>> built;
    const auto& table = cp1251::caseTable();
    for (int byte = 0; byte < 256; ++byte) {
      if (table[byte] == byte) continue;
      const std::u16string lower = cp1251::toUtf16(std::string(1, static_cast<char>(byte)));
      const std::u16string upper = cp1251::toUtf16(std::string(1, static_cast<char>(table[byte])));
      built.emplace_back(lower[0], upper[0]);
      built.emplace_back(upper[0], lower[0]);
    }
    std::sort(built.begin(), built.end());
    return built;
  }();
  // The key (character, 0) finds the first pair for that character. No pair for it gives 0.
  const auto it = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(character, char32_t{0}));
  return it != pairs.end() && it->first == character ? it->second : 0;
}

void Utf16ToUtf8::reset(bool bigEndian) {
  bigEndian_ = bigEndian;
  // -1 means no byte is waiting. reset clears what a previous text left behind.
  pendingByte_ = -1;
  highSurrogate_ = 0;
}

void Utf16ToUtf8::put(char16_t unit, char*& write) {
  // encode handles only characters from U+0080 up; ASCII is written directly below.
  const auto encode = [&](char32_t c) {
    if (c < 0x800) {
      *write++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *write++ = static_cast<char>(0xE0 | (c >> 12));
      *write++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *write++ = static_cast<char>(0xF0 | (c >> 18));
      *write++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *write++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *write++ = static_cast<char>(0x80 | (c & 0x3F));
  };
  if (highSurrogate_ != 0) {
    const char16_t high = highSurrogate_;
    highSurrogate_ = 0;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      encode(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
    // A high surrogate not followed by a low one becomes U+FFFD, and the current unit is then
    // handled on its own.
    encode(0xFFFD);
  }
  if (unit < 0x80) {
    *write++ = static_cast<char>(unit);
  } else if (unit >= 0xD800 && unit <= 0xDBFF) {
    // Nothing is written until the next unit shows whether it completes the pair.
    highSurrogate_ = unit;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    encode(0xFFFD);
  } else {
    encode(unit);
  }
}

std::size_t Utf16ToUtf8::feed(const char* data, std::size_t size, char* out) {
  char* write = out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  // A byte left from the previous block joins this block's first byte to form one unit.
  if (pendingByte_ >= 0 && size > 0) {
    const unsigned first = static_cast<unsigned>(pendingByte_);
    const unsigned second = bytes[0];
    put(static_cast<char16_t>(bigEndian_ ? first << 8 | second : second << 8 | first), write);
    pendingByte_ = -1;
    i = 1;
  }
  // The index of the high byte in each byte pair: the second one in little-endian text.
  const int high = bigEndian_ ? 0 : 1;
  // Four code units of plain ASCII at a time: each one's high byte zero, its low byte below 0x80.
  const std::uint64_t notAscii = bigEndian_ ? 0x80FF80FF80FF80FFull : 0xFF80FF80FF80FF80ull;
  // In a word loaded from little-endian memory, a big-endian unit's low byte sits at bit 8.
  const int lowShift = bigEndian_ ? 8 : 0;
  for (;;) {
#if defined(__SSE2__)
    // Eight units at a time where the processor has SSE2 (every x86-64 one).
    const __m128i asciiMask = bigEndian_ ? _mm_set1_epi16(static_cast<short>(0x80FF)) : _mm_set1_epi16(static_cast<short>(0xFF80));
    // The fast paths run only while no high surrogate is waiting, since that one has to meet the
    // next unit in put.
    while (highSurrogate_ == 0 && i + 16 <= size) {
      __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      // All 16 masked bytes being zero means all eight units are ASCII.
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(units, asciiMask), _mm_setzero_si128())) != 0xFFFF) break;
      if (bigEndian_) units = _mm_srli_epi16(units, 8);
      // packus turns each unit into one byte, and the low 8 bytes hold the eight characters.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(write), _mm_packus_epi16(units, units));
      write += 8;
      i += 16;
    }
#endif
    // memcpy reads the word in host byte order, so this path is taken only on little-endian hosts.
    while (std::endian::native == std::endian::little && highSurrogate_ == 0 && i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      if (word & notAscii) break;
      for (int u = 0; u < 4; ++u) *write++ = static_cast<char>(word >> (16 * u + lowShift));
      i += 8;
    }
    // Fewer than two bytes left: a last odd byte is kept for the next block.
    if (i + 1 >= size) break;
    put(static_cast<char16_t>(static_cast<unsigned>(bytes[i + high]) << 8 | bytes[i + 1 - high]), write);
    i += 2;
  }
  if (i < size) pendingByte_ = bytes[i];
  return static_cast<std::size_t>(write - out);
}

void Utf16ToUtf8::feed(const char* data, std::size_t size, std::string& out) {
  const std::size_t oldSize = out.size();
  out.resize(oldSize + roomFor(size));
  // The string is first grown by the worst case, then cut to what was written.
  out.resize(oldSize + feed(data, size, out.data() + oldSize));
}

void Utf16ToUtf8::finish(std::string& out) {
  // A leftover byte, a leftover surrogate, or both give a single U+FFFD.
  if (pendingByte_ >= 0 || highSurrogate_ != 0) appendUtf8(0xFFFD, out);
  pendingByte_ = -1;
  highSurrogate_ = 0;
}

// Example: U+0416 gives 0xC0 | 0x10 = D0 and 0x80 | 0x16 = 96.
void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace quintrel

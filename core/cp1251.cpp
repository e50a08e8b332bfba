/*
 * Converts between Windows-1251 bytes and Unicode and searches code-page text for key values.
 * Decoding reads kUpperHalf directly, while encoding looks characters up in reverseTable, a copy
 * of the same table sorted by character and built on first use, so both directions agree.
 * fromUtf8, fromUtf8Lossy, fromUtf16 and fromUtf16Replacing all pass characters decoded by
 * nextUtf8 or eachUtf16Character through encodeChar, and differ only in what they do with a
 * character the code page lacks. The two search functions return positions counted from 1; the
 * case-insensitive one compares bytes through caseTable.
 */
#include "core/cp1251.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/text_encoding.h"

namespace quintrel::cp1251 {

namespace {

// Returned by nextUtf8 and eachUtf16Character for input they cannot decode.
constexpr char32_t kReplacement = U'\uFFFD';

// The characters of bytes 0x80-0xFF. The code page leaves 0x98 unassigned; it stands for the C1
// control U+0098, so that every byte comes back unchanged from Unicode text.
constexpr std::array<char16_t, 128> kUpperHalf = {
    // 0x80
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F',
    // 0x90
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F',
    // 0xA0
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7',
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407',
    // 0xB0
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7',
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457',
    // 0xC0-0xFF: А-Я and а-я in alphabetical order
    u'\u0410', u'\u0411', u'\u0412', u'\u0413', u'\u0414', u'\u0415', u'\u0416', u'\u0417',
    u'\u0418', u'\u0419', u'\u041A', u'\u041B', u'\u041C', u'\u041D', u'\u041E', u'\u041F',
    u'\u0420', u'\u0421', u'\u0422', u'\u0423', u'\u0424', u'\u0425', u'\u0426', u'\u0427',
    u'\u0428', u'\u0429', u'\u042A', u'\u042B', u'\u042C', u'\u042D', u'\u042E', u'\u042F',
    u'\u0430', u'\u0431', u'\u0432', u'\u0433', u'\u0434', u'\u0435', u'\u0436', u'\u0437',
    u'\u0438', u'\u0439', u'\u043A', u'\u043B', u'\u043C', u'\u043D', u'\u043E', u'\u043F',
    u'\u0440', u'\u0441', u'\u0442', u'\u0443', u'\u0444', u'\u0445', u'\u0446', u'\u0447',
    u'\u0448', u'\u0449', u'\u044A', u'\u044B', u'\u044C', u'\u044D', u'\u044E', u'\u044F',
};

// Bytes below 0x80 are their own character; the rest index kUpperHalf from 0, so byte 0xC0 reads
// entry 0x40.
char32_t decodeByte(unsigned char byte) { return byte < 0x80 ? byte : kUpperHalf[byte - 0x80]; }

// One reverse-table entry: an upper-half character and the byte that decodes to it.
struct ReverseEntry {
  char16_t character;
  unsigned char byte;
};

// The upper half sorted by character, for encoding by binary search.
const std::array<ReverseEntry, 128>& reverseTable() {
  // Built on the first call by a function-local static, whose initialisation the language makes
  // thread-safe; later calls only return it.
  static const std::array<ReverseEntry, 128> table = [] {
    std::array<ReverseEntry, 128> entries{};
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
      entries[i] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
    }
    // Sorting by character is what lets encodeChar search the table by bisection.
    std::sort(entries.begin(), entries.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.character < b.character; });
    return entries;
  }();
  return table;
}

// Appends the byte of character to out; false when the code page has none.
bool encodeChar(char32_t character, std::string& out) {
  // Characters below 0x80 are their own byte, exactly as decodeByte maps them, so they need no
  // lookup.
  if (character < 0x80) {
    out.push_back(static_cast<char>(character));
    return true;
  }
  // The table holds 16-bit characters only, so anything above U+FFFF cannot be found and is
  // refused before the search.
  if (character > 0xFFFF) return false;
  const auto& table = reverseTable();
  // lower_bound gives the first entry not below character; the equality test below rejects a
  // character that falls between two entries.
  const auto it = std::lower_bound(table.begin(), table.end(), character,
                                   [](const ReverseEntry& entry, char32_t c) { return entry.character < c; });
  if (it == table.end() || it->character != character) return false;
  out.push_back(static_cast<char>(it->byte));
  return true;
}

// A failed Encoded carries only the offending character; its text stays empty, so callers must
// test ok first.
Encoded failure(char32_t character) {
  Encoded result;
  result.ok = false;
  result.unrepresentable = character;
  return result;
}

}  // namespace

// pos must be inside utf8, as the callers' loops ensure. For D0 90 the lead gives one trailing
// byte and value 0x10; the trailing byte adds its low six bits, so (0x10 << 6) | 0x10 = U+0410.
char32_t nextUtf8(std::string_view utf8, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(utf8[pos++]);
  if (lead < 0x80) return lead;
  std::size_t trailing;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    trailing = 1, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    trailing = 2, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    trailing = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    // A stray continuation byte (0x80-0xBF) or a lead of 0xF8 or above is consumed alone and
    // yields U+FFFD.
    return kReplacement;
  }
  for (std::size_t i = 0; i < trailing; ++i) {
    if (pos >= utf8.size()) return kReplacement;
    const auto next = static_cast<unsigned char>(utf8[pos]);
    // A byte that is not a continuation ends the sequence without being consumed, so the next call
    // starts decoding at it.
    if ((next & 0xC0) != 0x80) return kReplacement;
    value = (value << 6) | (next & 0x3F);
    ++pos;
  }
  // minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, so it becomes U+FFFD rather
  // than NUL.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  return value;
}

// Built once: the identity first, then a-z, then the lower-case bytes 0xE0-0xFF, each 0x20 above
// its capital, and last the further pairs, which overwrite identity entries.
const std::array<unsigned char, 256>& caseTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<unsigned char>(i);
    for (unsigned char c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 'A');
    for (std::size_t c = 0xE0; c <= 0xFF; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
    constexpr std::pair<unsigned char, unsigned char> kFurtherCyrillic[] = {
        {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1},
        {0xBC, 0xA3}, {0xB4, 0xA5}, {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD},
    };
    // Only the lower-case entries change, so upper-case bytes and all other bytes still fold to
    // themselves.
    for (const auto& [lower, upper] : kFurtherCyrillic) t[lower] = upper;
    return t;
  }();
  return table;
}

std::size_t findCaseSensitive(std::string_view key, std::string_view text) {
  // Empty inputs return 0 before find, which would otherwise report an empty key as found at
  // position 1.
  if (key.empty() || text.empty()) return 0;
  // The library's find scans for the first byte with memchr and compares the rest with memcmp.
  const std::size_t at = text.find(key);
  // Converts to positions counted from 1: key "b" in text "abc" is found at index 1 and reported
  // as 2.
  return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t findCaseInsensitive(std::string_view key, std::string_view text) {
  // A key longer than the text cannot occur; this check also keeps lastStart below from pointing
  // before begin.
  if (key.empty() || text.empty() || key.size() > text.size()) return 0;
  const auto& table = caseTable();
  const unsigned char folded = table[static_cast<unsigned char>(key[0])];
  // The first key byte matches at most two bytes: its upper-case form and one lower-case partner.
  unsigned char partner = folded;
  // All 256 bytes are scanned because the table only maps lower case to upper case; the partner is
  // a byte that folds to the same value.
  for (std::size_t b = 0; b < 256; ++b) {
    if (b != folded && table[b] == folded) partner = static_cast<unsigned char>(b);
  }

  const char* const begin = text.data();
  // lastStart is the last place a whole key fits, so matchesAt can read key.size() bytes from any
  // candidate without passing the end.
  const char* const lastStart = begin + (text.size() - key.size());
  const auto matchesAt = [&](const char* candidate) {
    // Starts at 1 since memchr already matched the first byte in one of its case forms.
    for (std::size_t i = 1; i < key.size(); ++i) {
      if (table[static_cast<unsigned char>(candidate[i])] != table[static_cast<unsigned char>(key[i])]) return false;
    }
    return true;
  };
  const auto nextOf = [&](unsigned char byte, const char* from) -> const char* {
    // A cursor past lastStart has no room left for the key, so the search for that byte ends.
    if (from > lastStart) return nullptr;
    return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(lastStart - from) + 1));
  };

  // Two memchr cursors, one per candidate first byte; always try the nearer one.
  const char* nextFolded = nextOf(folded, begin);
  // When the first byte has no other case form, the second cursor is off and the loop runs on one
  // memchr.
  const char* nextPartner = partner == folded ? nullptr : nextOf(partner, begin);
  while (nextFolded || nextPartner) {
    // For key "ab" in "xAb": folded is 'A' and partner 'a'; the 'A' cursor finds offset 1 and the
    // 'a' cursor nothing; at offset 1 'b' and 'b' fold alike, so 2 is returned.
    const bool takeFolded = nextFolded && (!nextPartner || nextFolded < nextPartner);
    const char* candidate = takeFolded ? nextFolded : nextPartner;
    if (matchesAt(candidate)) return static_cast<std::size_t>(candidate - begin) + 1;
    // Only the cursor just tried moves on; the other still points at its own next candidate, so
    // candidates are tried in text order.
    if (takeFolded) {
      nextFolded = nextOf(folded, candidate + 1);
    } else {
      nextPartner = nextOf(partner, candidate + 1);
    }
  }
  return 0;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t copied = 0;
  // Each search resumes after the previous match, so matches never overlap: "aaa" with "aa"
  // replaced by "b" becomes "ba".
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, copied)) {
    result.append(text.substr(copied, at - copied));
    result.append(to);
    copied = at + from.size();
  }
  result.append(text.substr(copied));
  return result;
}

std::string toUtf8(std::string_view text) {
  std::string result;
  // The reserve is only a guess: bytes 0x80-0xFF take two or three UTF-8 bytes, so the string may
  // still grow.
  result.reserve(text.size() * 2);
  for (const char byte : text) appendUtf8(decodeByte(static_cast<unsigned char>(byte)), result);
  return result;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string result;
  result.reserve(text.size());
  // Every table entry is a 16-bit character, so each byte becomes exactly one UTF-16 unit and the
  // lengths match.
  for (const char byte : text) result.push_back(static_cast<char16_t>(decodeByte(static_cast<unsigned char>(byte))));
  return result;
}

Encoded fromUtf8(std::string_view utf8) {
  Encoded result;
  result.text.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t character = nextUtf8(utf8, pos);
    // Stops at the first character the code page lacks; the text converted so far is discarded.
    if (!encodeChar(character, result.text)) return failure(character);
  }
  return result;
}

std::string fromUtf8Lossy(std::string_view utf8) {
  std::string result;
  result.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    // Never fails: each character encodeChar refuses becomes one '?' and the walk goes on.
    if (!encodeChar(nextUtf8(utf8, pos), result)) result.push_back('?');
  }
  return result;
}

namespace {

// The characters of UTF-16 text one by one, a surrogate pair as one character and an unpaired
// surrogate as U+FFFD; stops early when take returns false.
template <typename Take>
void eachUtf16Character(std::u16string_view utf16, Take take) {
  for (std::size_t pos = 0; pos < utf16.size(); ++pos) {
    char32_t character = utf16[pos];
    // A high surrogate counts as a pair only when a low surrogate follows it; D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (character >= 0xD800 && character <= 0xDBFF && pos + 1 < utf16.size() && utf16[pos + 1] >= 0xDC00 &&
        utf16[pos + 1] <= 0xDFFF) {
      character = 0x10000 + ((character - 0xD800) << 10) + (utf16[pos + 1] - 0xDC00);
      ++pos;
    } else if (character >= 0xD800 && character <= 0xDFFF) {
      // A lone low surrogate, or a high one at the end or before a unit that is not a low
      // surrogate, becomes U+FFFD.
      character = kReplacement;
    }
    if (!take(character)) return;
  }
}

}  // namespace

Encoded fromUtf16(std::u16string_view utf16) {
  Encoded result;
  result.text.reserve(utf16.size());
  // Zero means nothing is missing: U+0000 is below 0x80 and always encodes, so it can never be the
  // failing character.
  char32_t missing = 0;
  eachUtf16Character(utf16, [&](char32_t character) {
    if (encodeChar(character, result.text)) return true;
    missing = character;
    return false;
  });
  return missing ? failure(missing) : result;
}

std::string fromUtf16Replacing(std::u16string_view utf16, char replacement) {
  std::string text;
  text.reserve(utf16.size());
  eachUtf16Character(utf16, [&](char32_t character) {
    // Unlike fromUtf16 it never stops; a character above U+FFFF, for example, becomes one
    // replacement byte though it took two UTF-16 units.
    if (!encodeChar(character, text)) text += replacement;
    return true;
  });
  return text;
}

}  // namespace quintrel::cp1251

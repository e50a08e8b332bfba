/*
 * Tests the Windows-1251 helpers: the 256-entry case table and foldByte, substring search with and
 * without case folding, replaceAll, and conversion to and from UTF-8 and UTF-16. Search results
 * are counted from one, with zero meaning no match. They are checked against hand-written cases,
 * against every pair of single bytes, and against a plain byte-by-byte search on random texts. The
 * conversion tests require every byte to survive a round trip and require the first character the
 * code page cannot hold to be reported.
 */
#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace quintrel::cp1251 {
namespace {

// Windows-1251 bytes of a UTF-8 literal that the code page can represent.
std::string w1251(std::string_view utf8) {
  // The check is non-fatal, so an unrepresentable literal fails the test while encoded.text is
  // still returned and the case goes on.
  const Encoded encoded = fromUtf8(utf8);
  EXPECT_TRUE(encoded.ok) << "not representable: " << utf8;
  return encoded.text;
}

// The upper-case partner of every lower-case byte, written out pair by pair.
std::vector<std::pair<int, int>> expectedCasePairs() {
  std::vector<std::pair<int, int>> pairs;
  // ASCII letters: 0x61 pairs with 0x41, and 0x7A with 0x5A.
  for (int lower = 0x61; lower <= 0x7A; ++lower) pairs.emplace_back(lower, lower - 0x20);
  // The 32 bytes 0xE0 to 0xFF pair with 0xC0 to 0xDF; for example, 0xFF pairs with 0xDF.
  for (int lower = 0xE0; lower <= 0xFF; ++lower) pairs.emplace_back(lower, lower - 0x20);
  // The 15 pairs that lie outside those two runs, each written as the lower byte and then the
  // upper byte.
  const std::vector<std::pair<int, int>> further = {
      {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1},
      {0xBC, 0xA3}, {0xB4, 0xA5}, {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD},
  };
  pairs.insert(pairs.end(), further.begin(), further.end());
  return pairs;
}

TEST(Cp1251CaseTable, MapsExactlyTheListedLowerCaseBytesToTheirPartners) {
  std::array<int, 256> expected{};
  // Starting from the identity means every byte not listed in a pair is expected to map to itself.
  for (int byte = 0; byte < 256; ++byte) expected[byte] = byte;
  for (const auto& [lower, upper] : expectedCasePairs()) expected[lower] = upper;
  // Pins the list at 73 pairs: 26 ASCII pairs, 32 from the high run and 15 listed one by one.
  ASSERT_EQ(expectedCasePairs().size(), 26u + 32u + 15u);

  const auto& table = caseTable();
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(table[byte], expected[byte]) << "byte 0x" << std::hex << byte;
    EXPECT_EQ(foldByte(static_cast<unsigned char>(byte)), expected[byte]) << "byte 0x" << std::hex << byte;
  }
}

TEST(Cp1251CaseTable, TwoSingleBytesMatchInsensitivelyOnlyWhenTheyAreOneLetterPair) {
  // The pairs that must match are each byte with itself and each listed pair in both orders.
  std::set<std::pair<int, int>> matching;
  for (int byte = 0; byte < 256; ++byte) matching.insert({byte, byte});
  for (const auto& [lower, upper] : expectedCasePairs()) {
    matching.insert({lower, upper});
    matching.insert({upper, lower});
  }
  // All 65536 ordered pairs are tried, and ASSERT stops at the first mismatch so that one bad
  // entry does not flood the output.
  for (int key = 0; key < 256; ++key) {
    for (int text = 0; text < 256; ++text) {
      const std::string keyText(1, static_cast<char>(key));
      const std::string textText(1, static_cast<char>(text));
      const std::size_t expected = matching.count({key, text}) ? 1 : 0;
      ASSERT_EQ(findCaseInsensitive(keyText, textText), expected) << std::hex << "key 0x" << key << " text 0x" << text;
      // The case-sensitive search matches only identical bytes, whatever the case table holds.
      ASSERT_EQ(findCaseSensitive(keyText, textText), key == text ? 1u : 0u) << std::hex << "key 0x" << key;
    }
  }
}

struct SearchCase {
  const char* name;
  std::string key;   // UTF-8, converted to Windows-1251 before searching
  std::string text;  // UTF-8, converted to Windows-1251 before searching
  std::size_t sensitive;
  std::size_t insensitive;
};

TEST(Cp1251Search, FindsTheFirstOccurrenceCountedFromOne) {
  // Positions count from one. For example, "ab" in "xxABab" is found case-sensitively at index 4,
  // which gives 5, and case-insensitively at index 2, which gives 3.
  const std::vector<SearchCase> cases = {
      {"same case", "ошибка", "нет ошибка", 5, 5},
      {"upper-case text", "ошибка", "Найдена ОШИБКА!", 0, 9},
      {"mixed case key", "ОшИбКа", "ошибка", 0, 1},
      {"yo pair", "ёж", "ЁЖ", 0, 1},
      {"ukrainian ye pair", "є", "Є", 0, 1},
      {"serbian dje pair", "ђ", "Ђ", 0, 1},
      {"ie does not match yo", "е", "ё", 0, 0},
      {"capital ie does not match capital yo", "Е", "Ё", 0, 0},
      {"latin a is not cyrillic a", "a", "а", 0, 0},
      {"latin capital A is not cyrillic a", "A", "а", 0, 0},
      {"brackets are not letters", "[", "{", 0, 0},
      {"empty key", "", "abc", 0, 0},
      {"empty text", "a", "", 0, 0},
      {"both empty", "", "", 0, 0},
      {"whole text", "a", "a", 1, 1},
      {"first occurrence wins", "ab", "xxABab", 5, 3},
      {"key longer than text", "abc", "ab", 0, 0},
      {"partial match at the end", "ab", "xa", 0, 0},
      {"match at the very end", "ab", "xxab", 3, 3},
      {"false starts of both cases", "ab", "aAaAb", 0, 4},
      {"repeated prefix", "aab", "aaaab", 3, 3},
      {"bytes after a NUL are searched", std::string("b"), std::string("a\0b", 3), 3, 3},
  };
  for (const auto& c : cases) {
    const std::string key = w1251(c.key);
    const std::string text = w1251(c.text);
    EXPECT_EQ(findCaseSensitive(key, text), c.sensitive) << c.name;
    EXPECT_EQ(findCaseInsensitive(key, text), c.insensitive) << c.name;
  }
}

// Reference search: it tries every start where the key still fits, compares byte by byte and folds
// both sides through foldByte when asked. It returns the start plus one.
std::size_t naiveFind(std::string_view key, std::string_view text, bool foldCase) {
  // An empty key or an empty text gives zero, as the hand-written cases expect of both real
  // searches.
  if (key.empty() || text.empty()) return 0;
  const auto same = [&](char a, char b) {
    return foldCase ? foldByte(static_cast<unsigned char>(a)) == foldByte(static_cast<unsigned char>(b)) : a == b;
  };
  // When the key is longer than the text, the condition fails at once, so no byte past the text is
  // read.
  for (std::size_t start = 0; start + key.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < key.size() && same(key[i], text[start + i])) ++i;
    if (i == key.size()) return start + 1;
  }
  return 0;
}

TEST(Cp1251Search, AgreesWithAByteByByteSearchOnRandomTexts) {
  // Eight code-page bytes, several of which form case pairs, so folded and exact searches often
  // give different answers.
  const std::string alphabet = w1251("aAbBёЁеx");
  std::mt19937 random(1251);
  const auto randomText = [&](std::size_t maxLength) {
    // The length is drawn from 0 to maxLength inclusive, so empty keys and empty texts also occur.
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string key = randomText(4);
    const std::string text = randomText(24);
    ASSERT_EQ(findCaseSensitive(key, text), naiveFind(key, text, false)) << key << " in " << text;
    ASSERT_EQ(findCaseInsensitive(key, text), naiveFind(key, text, true)) << key << " in " << text;
  }
}

TEST(Cp1251ReplaceAll, ReplacesNonOverlappingExactOccurrencesLeftToRight) {
  struct Case {
    std::string text, from, to, expected;
  };
  // Matches are taken left to right without overlap. "aa" in "aaaa" is replaced at 0 and 2, which
  // gives "bb". In "aaa" the last a is left over, which gives "ba". An empty search string leaves
  // the text unchanged.
  const std::vector<Case> cases = {
      {"one#13#10two#13#10", "#13#10", "\r\n", "one\r\ntwo\r\n"},
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "aa", "b", "ba"},
      {"ab", "a", "aa", "aab"},  // the replacement is not scanned again
      {"ABab", "ab", "x", "ABx"},
      {"abc", "", "x", "abc"},
      {"abc", "z", "x", "abc"},
      {"", "a", "x", ""},
      {"a-b-c", "-", "", "abc"},
      {"abc", "abc", "", ""},
      {std::string("a\0b", 3), std::string("\0", 1), "+", "a+b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replaceAll(c.text, c.from, c.to), c.expected) << c.text << " / " << c.from;
  }
}

TEST(Cp1251Conversion, DecodesTheCodePage) {
  EXPECT_EQ(toUtf8("\xC0\xDF\xE0\xFF\xA8\xB8\x88\xB9\xA0"), "АЯаяЁё€№\u00A0");
  EXPECT_EQ(toUtf16("\xC0\xFF\xA5\xB4\x80\x90"), u"АяҐґЂђ");
  EXPECT_EQ(toUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  // The one byte the code page leaves unassigned stands for the control character of its number.
  EXPECT_EQ(toUtf8("\x98"), "\u0098");
  EXPECT_EQ(toUtf16("\x98"), u"\u0098");
  EXPECT_EQ(toUtf8(""), "");
}

TEST(Cp1251Conversion, EveryByteSurvivesARoundTripThroughUnicode) {
  std::string allBytes;
  for (int byte = 0; byte < 256; ++byte) allBytes.push_back(static_cast<char>(byte));
  // Decoding all 256 bytes and encoding them again must give back the same 256 bytes, whichever
  // Unicode form is used.
  const Encoded viaUtf8 = fromUtf8(toUtf8(allBytes));
  ASSERT_TRUE(viaUtf8.ok);
  EXPECT_EQ(viaUtf8.text, allBytes);
  const Encoded viaUtf16 = fromUtf16(toUtf16(allBytes));
  ASSERT_TRUE(viaUtf16.ok);
  EXPECT_EQ(viaUtf16.text, allBytes);

  // Distinct bytes decode to distinct characters.
  const std::u16string decoded = toUtf16(allBytes);
  // 256 distinct UTF-16 units show that decoding is one-to-one, so no two bytes can collide on the
  // way back.
  EXPECT_EQ(std::set<char16_t>(decoded.begin(), decoded.end()).size(), allBytes.size());
}

TEST(Cp1251Conversion, ReportsTheFirstCharacterTheCodePageLacks) {
  struct Case {
    const char* name;
    std::string utf8;
    char32_t unrepresentable;
  };
  // Malformed UTF-8 is reported as U+FFFD, the same as a literal U+FFFD in the input, so the
  // reported character alone does not tell the two apart.
  const std::vector<Case> cases = {
      {"latin a umlaut", "ok ä ß", U'ä'},
      {"cjk", "日本", U'日'},
      {"outside the basic plane", "x\U0001F600", U'\U0001F600'},
      {"the replacement character itself", "\uFFFD", U'\uFFFD'},
      {"invalid lead byte", "a\xFF", U'\uFFFD'},
      {"lone continuation byte", "\x80", U'\uFFFD'},
      {"truncated sequence", "a\xD0", U'\uFFFD'},
      {"overlong slash", "\xC0\xAF", U'\uFFFD'},
      {"encoded surrogate", "\xED\xA0\x80", U'\uFFFD'},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U'\uFFFD'},
  };
  for (const auto& c : cases) {
    const Encoded encoded = fromUtf8(c.utf8);
    EXPECT_FALSE(encoded.ok) << c.name;
    EXPECT_EQ(encoded.unrepresentable, c.unrepresentable) << c.name;
  }

  // A surrogate pair is reported as the single code point it forms, not as its halves.
  const Encoded pair = fromUtf16(u"a\U0001F600");
  EXPECT_FALSE(pair.ok);
  EXPECT_EQ(pair.unrepresentable, U'\U0001F600');
  // An unpaired high surrogate is reported as U+FFFD, like malformed UTF-8.
  const std::u16string loneSurrogate = {u'a', static_cast<char16_t>(0xD800), u'b'};
  const Encoded lone = fromUtf16(loneSurrogate);
  EXPECT_FALSE(lone.ok);
  EXPECT_EQ(lone.unrepresentable, U'\uFFFD');

  const Encoded fine = fromUtf8("Привет, мир — №1");
  EXPECT_TRUE(fine.ok);
  EXPECT_EQ(fine.unrepresentable, 0u);
  // The literal is split before "1" because a hex escape takes every hex digit that follows it, so
  // "\xB91" would be read as one escape.
  EXPECT_EQ(fine.text, "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \x97 \xB9" "1");
}

}  // namespace
}  // namespace quintrel::cp1251

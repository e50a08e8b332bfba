#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mask.h"

namespace quintrel {
namespace {

struct MaskCase {
  const char* mask;  // Windows-1251
  const char* name;  // file-system bytes (UTF-8 unless the case is about other bytes)
  bool matches;
};

TEST(MaskSet, MatchesWholeNamesWithWildcardsAndWithoutCase) {
  const MaskCase cases[] = {
      {"*.*", "README", false},
      {"*.*", "a.b", true},
      {"*.txt", "ReadMe.txt", true},
      {"*.txt", "README.TXT", true},
      {"*.txt", "x.y.txt", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "txt", false},
      {"???.txt", "abc.txt", true},
      {"???.txt", "ab.txt", false},
      {"???.txt", "abcd.txt", false},
      {"*", "anything at all.bin", true},
      {"*", ".hidden", true},
      {"a*b*c", "aXXbYc", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbYcZ", false},
      {"*log*", "catalogue", true},
      {"a?c", "a?c", true},  // '?' in the mask is always a wildcard
      {"a?c", "abc", true},
      {"[ab].txt", "[ab].txt", true},  // no character classes: brackets are themselves
      {"[ab].txt", "a.txt", false},
      {"", "a", false},
      // Cyrillic: "ОШИБКА*" against a lower-case UTF-8 name, one '?' per Cyrillic letter.
      {"\xCE\xD8\xC8\xC1\xCA\xC0*", "ошибка.log", true},
      {"?.log", "ж.log", true},
      {"??.log", "ж.log", false},
      // Ё and ё are one letter; е is another.
      {"\xA8*", "ёлка.txt", true},
      {"\xE5*", "ёлка.txt", false},
      // Latin A never matches the Cyrillic look-alike.
      {"A*", "Аня.txt", false},
      {"*.txt", "отчёт.TXT", true},
      {"?.TXT", "é.txt", true},
      // Names that are not valid UTF-8: one byte is one character, read in Windows-1251.
      {"*.log", "\xFF\xFE.log", true},
      {"??.log", "\xFF\xFE.log", true},
      {"\xCE\xD8\xC8\xC1\xCA\xC0.TXT", "\xEE\xF8\xE8\xE1\xEA\xE0.txt", true},
      {"*.log", "\xC3(.log", true},  // a broken two-byte sequence
      {"*.txt", "line\nbreak.txt", true},
      {"line?break.txt", "line\nbreak.txt", true},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MaskSet({c.mask}).matches(c.name), c.matches) << "mask \"" << c.mask << "\", name \"" << c.name << '"';
  }
}

TEST(MaskSet, AnyMaskOfTheListMatches) {
  const MaskSet masks({"*.log", "*.txt"});
  EXPECT_TRUE(masks.matches("a.txt"));
  EXPECT_TRUE(masks.matches("b.LOG"));
  EXPECT_FALSE(masks.matches("c.ini"));
  EXPECT_FALSE(MaskSet({}).matches("a.txt"));
}

TEST(MaskSet, ManyStarsAgainstALongNearMissEndsQuickly) {
  // Exponential back-tracking would take ages here; the greedy match is linear per star.
  const std::string name(5000, 'a');
  EXPECT_FALSE(MaskSet({"*a*a*a*a*a*a*a*a*a*a*a*a*b"}).matches(name));
  EXPECT_TRUE(MaskSet({"*a*a*a*a*a*a*a*a*a*a*a*a*"}).matches(name));
}

TEST(MaskMatchesName, ComparesTwoCodePageTexts) {
  const MaskCase cases[] = {
      {"*.txt", "ReadMe.TXT", true},
      {"\xEE\xF8\xE8\xE1\xEA\xE0*", "\xCE\xD8\xC8\xC1\xCA\xC0.log", true},  // ошибка* / ОШИБКА.log
      {"?.log", "\xE6.log", true},
      {"\xE5.txt", "\xB8.txt", false},  // е is not ё
      {"\xB8.txt", "\xA8.TXT", true},   // ё is Ё
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(maskMatchesName(c.mask, c.name), c.matches) << "mask \"" << c.mask << "\", name \"" << c.name << '"';
  }
}

}  // namespace
}  // namespace quintrel

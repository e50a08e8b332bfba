// Key values found in UTF-8 and UTF-16 files as well: which encoding a file's start tells, and
// which files both matchers list, read through the file check as the scan reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string_view>
#include <string>
#include <vector>

#include "core/cp1251.h"
#include "core/key_file_check.h"
#include "core/key_matcher.h"
#include "core/profile_file.h"
#include "core/text_file.h"
#include "core/text_encoding.h"
#include "tests/platform/support/temp_dir.h"

namespace quintrel {
namespace {

using namespace std::string_literals;

enum class Enc { Cp1251, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Utf16LeBare };

std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string out;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// UTF-8 text in the file's encoding; the Windows-1251 form of text it cannot hold is not needed.
std::string encoded(const std::string& utf8, Enc enc) {
  const std::u16string units = [&] {
    std::u16string u;
    for (std::size_t pos = 0; pos < utf8.size();) {
      const char32_t c = cp1251::nextUtf8(utf8, pos);
      if (c >= 0x10000) {
        u += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        u += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        u += static_cast<char16_t>(c);
      }
    }
    return u;
  }();
  switch (enc) {
    case Enc::Cp1251:
      return cp1251::fromUtf8(utf8).text;
    case Enc::Utf8:
      return utf8;
    case Enc::Utf8Bom:
      return "\xEF\xBB\xBF" + utf8;
    case Enc::Utf16LeBom:
      return "\xFF\xFE" + utf16(units, false);
    case Enc::Utf16BeBom:
      return "\xFE\xFF" + utf16(units, true);
    case Enc::Utf16LeBare:
      return utf16(units, false);
  }
  return {};
}

const char* nameOf(Enc enc) {
  constexpr const char* kNames[] = {"cp1251", "utf-8", "utf-8 bom", "utf-16le bom", "utf-16be bom", "utf-16le bare"};
  return kNames[static_cast<int>(enc)];
}

constexpr Enc kAll[] = {Enc::Cp1251, Enc::Utf8, Enc::Utf8Bom, Enc::Utf16LeBom, Enc::Utf16BeBom, Enc::Utf16LeBare};

// Each matcher's verdict on a file of these bytes, read by the scan's file check.
std::vector<KeyFileVerdict> verdicts(const std::vector<std::string>& utf8Keys, bool caseSensitive,
                                     const std::string& bytes) {
  std::vector<std::string> keys;
  std::vector<std::string> unicodeOnly;
  for (const std::string& k : utf8Keys) {
    const cp1251::Encoded e = cp1251::fromUtf8(k);
    if (e.ok) keys.push_back(e.text);
    else unicodeOnly.push_back(k);
  }
  test::TempDir dir;
  const std::string path = dir.write("f.log", bytes);
  std::vector<KeyFileVerdict> result;
  KeyFileBuffers buffers;
  const std::atomic<bool> notAborted{false};
  for (const auto& matcher : {makeUnicodeKeyMatcher(keys, unicodeOnly, caseSensitive),
                              makePortableUnicodeKeyMatcher(keys, unicodeOnly, caseSensitive)}) {
    const auto stream = matcher->newStream();
    const bool normalize = keysNeedLineBreakNormalizing(keys) || keysNeedLineBreakNormalizing(unicodeOnly);
    result.push_back(checkFileForKeys(path, *stream, normalize, buffers, notAborted, true));
  }
  return result;
}

struct Case {
  const char* name;
  std::vector<std::string> keys;  // UTF-8
  std::string line;               // UTF-8; written in every encoding
  bool caseSensitive;
  bool expected;
};

TEST(UnicodeKeys, AKeyValueIsFoundInEveryEncodingByTheCodePagesLetterPairs) {
  const std::vector<Case> cases = {
      {"same letters", {"ошибка"}, "12:00 ошибка диска\r\n", true, true},
      {"case folded", {"ошибка"}, "12:00 ОШИБКА диска\r\n", false, true},
      {"case kept", {"ошибка"}, "12:00 ОШИБКА диска\r\n", true, false},
      {"mixed case folded", {"ОшИбКа"}, "12:00 оШиБкА\r\n", false, true},
      {"yo pairs with its capital", {"ёлка"}, "12:00 ЁЛКА\r\n", false, true},
      {"ye is not yo", {"елка"}, "12:00 ёлка\r\n", false, false},
      {"further pair", {"ґанок"}, "12:00 ҐАНОК\r\n", false, true},
      {"latin folded", {"Error"}, "12:00 ERROR\r\n", false, true},
      {"look-alikes differ", {"Р"}, "12:00 P\r\n", false, false},
      {"inside a longer word", {"шибк"}, "12:00 ошибка\r\n", true, true},
      {"second key value", {"нет", "диск"}, "12:00 диск\r\n", true, true},
      {"key value with a line break", {"а\r\nб"}, "12:00 а\nб\n", true, true},
      {"absent", {"ошибка"}, "12:00 всё хорошо\r\n", false, false},
  };
  for (const Case& c : cases) {
    for (const Enc enc : kAll) {
      for (const KeyFileVerdict v : verdicts(c.keys, c.caseSensitive, encoded(c.line, enc)))
        EXPECT_EQ(v, c.expected ? KeyFileVerdict::Hit : KeyFileVerdict::Miss) << c.name << " in " << nameOf(enc);
    }
  }
}

TEST(UnicodeKeys, KeyValuesTheCodePageCannotHoldAreFoundInUnicodeOnly) {
  for (const Enc enc : kAll) {
    const bool unicode = enc != Enc::Cp1251;
    const std::string bytes = enc == Enc::Cp1251 ? "12:00 ?????? ошибка" : encoded("12:00 σφάλμα 😀 ошибка", enc);
    for (const KeyFileVerdict v : verdicts({"σφάλμα"}, true, bytes))
      EXPECT_EQ(v, unicode ? KeyFileVerdict::Hit : KeyFileVerdict::Miss) << nameOf(enc);
    for (const KeyFileVerdict v : verdicts({"😀 ош"}, true, bytes))
      EXPECT_EQ(v, unicode ? KeyFileVerdict::Hit : KeyFileVerdict::Miss) << nameOf(enc);
    // Letters outside the code page have no case partners.
    for (const KeyFileVerdict v : verdicts({"ΣΦΆΛΜΑ"}, false, bytes)) EXPECT_EQ(v, KeyFileVerdict::Miss) << nameOf(enc);
  }
}

TEST(UnicodeKeys, AFormCountsOnlyWhereTheFilesStartAllowsIt) {
  const std::string errorLe = encoded("ошибка", Enc::Utf16LeBare);
  const std::string errorCp = cp1251::fromUtf8("ошибка").text;
  struct Placed {
    const char* name;
    std::string key;  // UTF-8
    std::string bytes;
    bool expected;
  };
  const std::vector<Placed> placed = {
      // The bytes of "ш" (48 04) only across two code units: U+4841 then U+2004.
      {"UTF-16 bytes across code units", "ш", "\xFF\xFE" + std::string("\x41\x48\x04\x20", 4), false},
      {"UTF-16 bytes on code units", "ш", "\xFF\xFE" + std::string("\x41\x00\x48\x04", 4), true},
      {"UTF-16 bytes in a plain file", "ошибка", "ab" + errorLe, false},
      {"code page bytes after the UTF-8 mark", "ошибка", "\xEF\xBB\xBF" + errorCp, true},
      {"code page bytes in a plain file", "ошибка", "x " + errorCp, true},
      // A file whose first bytes beyond ASCII are Windows-1251 is not searched for UTF-8; every
      // other single-byte or UTF-8 file is still searched for the Windows-1251 bytes.
      {"UTF-8 bytes where the start tells Windows-1251", "ошибка",
       cp1251::fromUtf8("ёж ").text + std::string(5000, 'x') + "ошибка", false},
      {"code page bytes where the start tells UTF-8", "ошибка", "ёж " + std::string(5000, 'x') + errorCp, true},
      {"code page bytes after a long ASCII start", "ошибка", std::string(5000, 'x') + errorCp, true},
      {"UTF-8 bytes after a long ASCII start", "ошибка", std::string(5000, 'x') + "ошибка", true},
      {"UTF-8 after a NUL", "ошибка", encoded("x\0"s "ошибка", Enc::Utf8), false},
      {"UTF-16 text is searched past its zero bytes", "ошибка", encoded("x\0"s "ошибка", Enc::Utf16LeBom), true},
  };
  for (const Placed& p : placed) {
    for (const KeyFileVerdict v : verdicts({p.key}, true, p.bytes))
      EXPECT_EQ(v, p.expected ? KeyFileVerdict::Hit : KeyFileVerdict::Miss) << p.name;
  }
}

// The definition: the file's text as Windows-1251 unless it is UTF-16, and also as UTF-8 unless its
// start tells Windows-1251 or UTF-16, cut at the first NUL unless it is UTF-16, as lines each
// followed by CR LF, holds the key value with letters folded by the code page's pairs.
std::u32string folded(const std::string& utf8) {
  std::u32string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = cp1251::nextUtf8(utf8, pos);
    const char32_t partner = codePageCasePartner(c);
    out += partner != 0 ? std::min(c, partner) : c;
  }
  return out;
}

bool definitionSays(const std::vector<std::string>& utf8Keys, bool caseSensitive, const std::string& bytes) {
  const FileStart start = fileStartOf(bytes);
  std::vector<std::string> texts;  // UTF-8
  if (start == FileStart::Utf16Le || start == FileStart::Utf16Be) {
    Utf16ToUtf8 transcoder;
    transcoder.reset(start == FileStart::Utf16Be);
    std::string text;
    const std::size_t mark = byteOrderMarkLength(bytes);
    transcoder.feed(bytes.data() + mark, bytes.size() - mark, text);
    transcoder.finish(text);
    texts.push_back(text);
  } else {
    const std::string beforeNul = bytes.substr(0, bytes.find('\0'));
    if (start != FileStart::Cp1251) texts.push_back(beforeNul);
    texts.push_back(cp1251::toUtf8(beforeNul));
  }
  for (std::string& text : texts) {
    // The lines of the text; a NUL left in UTF-16 text is kept through the split as \x01.
    std::replace(text.begin(), text.end(), '\0', '\x01');
    std::string lines;
    for (const std::string& line : splitTextLines(text)) lines += line + "\r\n";
    std::replace(lines.begin(), lines.end(), '\x01', '\0');
    text = lines;
  }
  for (const std::string& key : utf8Keys) {
    if (key.empty()) continue;
    for (const std::string& text : texts) {
      const bool found = caseSensitive ? text.find(key) != std::string::npos
                                       : folded(text).find(folded(key)) != std::u32string::npos;
      if (found) return true;
    }
  }
  return false;
}

// Random texts over letters with and without partners in the code page, in and beyond it, line
// breaks and NUL; each written in an encoding that can hold it, key values cut from the text and
// sometimes altered.
TEST(UnicodeKeys, AgreesWithTheDefinitionOnRandomFilesOfEveryEncoding) {
  std::mt19937 random(1251);
  const std::vector<std::string> alphabet = {"a", "A", "z", " ", "ё", "Ё", "е", "ж", "Ж", "р", "Р", "ѓ", "Ѓ",
                                             "σ", "Σ", "😀", "\r", "\n", "\r\n", "1"};
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> pieces;
    const std::size_t length = 1 + random() % 60;
    for (std::size_t i = 0; i < length; ++i) pieces.push_back(alphabet[random() % alphabet.size()]);
    if (random() % 8 == 0) pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(random() % pieces.size()), "\0"s);
    std::string text;
    for (const std::string& p : pieces) text += p;
    std::vector<Enc> possible = {Enc::Utf8, Enc::Utf8Bom, Enc::Utf16LeBom, Enc::Utf16BeBom, Enc::Utf16LeBare};
    if (cp1251::fromUtf8(text).ok) possible.push_back(Enc::Cp1251);
    const std::string bytes = encoded(text, possible[random() % possible.size()]);

    std::vector<std::string> keys;
    for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) {
      const std::size_t from = random() % pieces.size();
      std::string key;
      for (std::size_t i = from; i < std::min(pieces.size(), from + 1 + random() % 5); ++i) key += pieces[i];
      if (random() % 3 == 0) key += alphabet[random() % alphabet.size()];
      if (key.find('\0') == std::string::npos) keys.push_back(key);
    }
    const bool caseSensitive = random() % 2 == 0;
    const bool expected = definitionSays(keys, caseSensitive, bytes);
    for (const KeyFileVerdict v : verdicts(keys, caseSensitive, bytes)) {
      ASSERT_EQ(v, expected ? KeyFileVerdict::Hit : KeyFileVerdict::Miss)
          << "round " << round << " start " << static_cast<int>(fileStartOf(bytes)) << " case " << caseSensitive
          << " keys " << ::testing::PrintToString(keys) << " text " << ::testing::PrintToString(text);
    }
  }
}

TEST(UnicodeKeys, AKeyValueAcrossTheReadersBlocksIsFoundInUtf16) {
  std::u16string text(300 * 1024, u'x');
  text.replace(256 * 1024 / 2 - 2, 6, u"ОШИБКА");
  const std::string bytes = "\xFE\xFF" + utf16(text, true);
  for (const KeyFileVerdict v : verdicts({"ошибка"}, false, bytes)) EXPECT_EQ(v, KeyFileVerdict::Hit);
}

TEST(TextEncoding, Utf16BecomesUtf8WhereverItsBlocksAreCut) {
  // ASCII, "ж", U+1F600 as a surrogate pair, an unpaired high surrogate before ASCII, a lone low one.
  const std::u16string text = u"12:00:01 ERROR a\u0436\U0001F600\xD800" u"b and more\xDC00 end of line\r\n";
  const std::string expected = "12:00:01 ERROR a\u0436\U0001F600\uFFFDb and more\uFFFD end of line\r\n";
  for (const bool bigEndian : {false, true}) {
    const std::string bytes = utf16(text, bigEndian);
    for (std::size_t block = 1; block <= bytes.size(); ++block) {
      Utf16ToUtf8 transcoder;
      transcoder.reset(bigEndian);
      std::string out;
      for (std::size_t at = 0; at < bytes.size(); at += block)
        transcoder.feed(bytes.data() + at, std::min(block, bytes.size() - at), out);
      transcoder.finish(out);
      EXPECT_EQ(out, expected) << "blocks of " << block << (bigEndian ? " BE" : " LE");
    }
  }
  // What is left at the end, half a unit after a high surrogate here, is one U+FFFD.
  Utf16ToUtf8 cut;
  cut.reset(false);
  std::string out;
  cut.feed("a\0\x3D\xD8z", 5, out);
  cut.finish(out);
  EXPECT_EQ(out, "a\uFFFD");
}

TEST(TextEncoding, TheStartAndTheBytesTellTheEncoding) {
  struct Detected {
    const char* name;
    std::string bytes;
    TextEncoding expected;
  };
  const std::vector<Detected> cases = {
      {"ASCII", "plain text\n", TextEncoding::Cp1251},
      {"code page letters", cp1251::fromUtf8("ошибка\n").text, TextEncoding::Cp1251},
      {"UTF-8 letters", "ошибка\n", TextEncoding::Utf8},
      {"UTF-8 cut short is not UTF-8", "ok \xD0", TextEncoding::Cp1251},
      {"UTF-8 mark", "\xEF\xBB\xBFok", TextEncoding::Utf8},
      {"UTF-16 LE mark", "\xFF\xFEo\0", TextEncoding::Utf16Le},
      {"UTF-16 BE mark", "\xFE\xFF\0o", TextEncoding::Utf16Be},
      {"UTF-16 LE without a mark", encoded("2026-12-13 ошибка", Enc::Utf16LeBare), TextEncoding::Utf16Le},
      {"Cyrillic alone is not plainly UTF-16", encoded("ошибка", Enc::Utf16LeBare), TextEncoding::Cp1251},
      {"zero code units are binary", std::string("a\0\0\0b\0c\0", 8), TextEncoding::Cp1251},
      {"one code unit is too little", std::string("a\0", 2), TextEncoding::Cp1251},
  };
  for (const Detected& d : cases) EXPECT_EQ(detectTextEncoding(d.bytes), d.expected) << d.name;
  // The first part of a file may end inside a character.
  EXPECT_EQ(detectTextEncoding("ошибка \xD0", false), TextEncoding::Utf8);
  EXPECT_EQ(detectTextEncoding("ok \xD0", false), TextEncoding::Cp1251);
}

TEST(ProfileFile, TheEncodingsOptionIsStoredOnlyWhenOn) {
  Profile profile;
  profile.masks = {"*.log"};
  profile.keys = {cp1251::fromUtf8("ошибка").text, cp1251::fromUtf8Lossy("σφάλμα ош"), "disk"};
  profile.unicodeKeys = {{1, "σφάλμα ош"}};
  profile.utfEncodings = true;
  IniFile file("");
  storeProfile(file, profile);
  EXPECT_EQ(file.content(),
            "[Extensions]\r\n0=~*.log\r\n"
            "[Values]\r\n0=~\xEE\xF8\xE8\xE1\xEA\xE0\r\n1=~?????? \xEE\xF8\r\n2=~disk\r\n"
            "[UtfValues]\r\n1=~σφάλμα ош\r\n"
            "[Comment]\r\nProfComment=\r\n"
            "[Options]\r\nKeyWords=1\r\nCaseSens=0\r\nUtfEncodings=1\r\n");
  const Profile loaded = readProfile(file);
  EXPECT_TRUE(loaded.utfEncodings);
  EXPECT_EQ(loaded.keys, profile.keys);
  EXPECT_EQ(loaded.unicodeKeys, profile.unicodeKeys);

  // Saved again with the option off, the file is what a profile without the option always was:
  // the same as a file saved twice with it off.
  profile.utfEncodings = false;
  profile.keys = {"disk"};
  profile.unicodeKeys.clear();
  storeProfile(file, profile);
  IniFile fresh("");
  storeProfile(fresh, profile);
  EXPECT_EQ(fresh.content(),
            "[Extensions]\r\n0=~*.log\r\n[Values]\r\n0=~disk\r\n[Comment]\r\nProfComment=\r\n"
            "[Options]\r\nKeyWords=1\r\nCaseSens=0\r\n");
  storeProfile(fresh, profile);
  EXPECT_EQ(file.content(), fresh.content());
  EXPECT_FALSE(readProfile(file).utfEncodings);
}

}  // namespace
}  // namespace quintrel

/*
 * Tests IniFile and parseIniInteger. IniFile parses INI text held in a string, looks up sections
 * and keys ignoring letter case, and edits that text in place. The read cases cover blank
 * trimming, quote stripping, comments, duplicate names and Windows-1251 case folding. The write
 * cases check that untouched lines keep their bytes and line ends, that new lines end in CR LF,
 * and that text no line could hold raises IniFormatError.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quintrel {
namespace {

TEST(IniFile, HandEditedLinesAreReadAsThePrivateProfileFunctionsReadThem) {
  struct Case {
    std::string content;
    std::string section;
    std::string key;
    std::optional<std::string> value;
  };
  // Only the first section named A in any letter case is consulted, so j=3 in the later [a] is not
  // found. A quote is stripped only when the value starts and ends with the same quote character
  // and is at least two characters long.
  const std::vector<Case> cases = {
      {"[A]\r\nk=v\r\n", "A", "k", "v"},
      // Blanks around the name, around "=" and at the end go; blanks inside stay; LF-only lines.
      {"  [ a ]  \n \t Key Name \t=\t value  with  blanks \t\n", "A", "key name", "value  with  blanks"},
      {"[A]\r\nk=\"quoted\"\r\n", "A", "k", "quoted"},
      {"[A]\r\nk='single'\r\n", "A", "k", "single"},
      {"[A]\r\nk=\"unmatched\r\n", "A", "k", "\"unmatched"},
      {"[A]\r\nk=\"mixed'\r\n", "A", "k", "\"mixed'"},
      {"[A]\r\nk=\"\r\n", "A", "k", "\""},
      {"[A]\r\nk=\"\"\r\n", "A", "k", ""},
      {"[A]\r\nk=a \"inner\" b\r\n", "A", "k", "a \"inner\" b"},
      {"[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
      {"[A]\r\n;k=commented\r\n", "A", "k", std::nullopt},
      {"[A]\r\nbare\r\n", "A", "bare", ""},
      // The first of two names that differ only in letter case wins.
      {"[A]\r\nk=first\r\nK=second\r\n", "A", "k", "first"},
      {"[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "j", std::nullopt},
      // Keys before the first section belong to none; text after "]" is ignored.
      {"k=1\r\n[A]\r\n", "A", "k", std::nullopt},
      {"[A] trailing\r\nk=1", "A", "k", "1"},
      // Cyrillic names in Windows-1251 ("Профиль" and "ПРОФИЛЬ").
      {"[\xCF\xF0\xEE\xF4\xE8\xEB\xFC]\r\nk=1\r\n", "\xCF\xD0\xCE\xD4\xC8\xCB\xDC", "K", "1"},
      {"[A]\r\nk=1\r\n", "B", "k", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniFile(c.content).read(c.section, c.key), c.value) << c.content;
  }
}

TEST(IniFile, ValuesAndSectionsOfAnySizeAreReadWhole) {
  const std::string longValue(100000, 'x');
  std::string content = "[Big]\r\nlong=" + longValue + "\r\n";
  // Adds 5000 more keys named 0 to 4999, so the section holds 5001 names in file order.
  for (int i = 0; i < 5000; ++i) content += std::to_string(i) + "=~item\r\n";
  const IniFile file(content);
  // The section is written as Big but found as big.
  EXPECT_EQ(file.readString("big", "long", ""), longValue);
  const std::vector<std::string> names = file.keyNames("Big");
  ASSERT_EQ(names.size(), 5001u);
  EXPECT_EQ(names[0], "long");
  EXPECT_EQ(names[5000], "4999");
}

TEST(IniFile, KeyNamesComeInFileOrderWithoutCommentsOrBlankLines) {
  const IniFile file("[A]\r\nz=1\r\n; note\r\n\r\nb\r\nZ=2\r\n=nameless\r\n[B]\r\ny=1\r\n[a]\r\nx=1\r\n");
  // Only the first [A] is listed. The bare b counts, while the =nameless line and the comment do
  // not. Both z and Z appear, so names differing only in case are not merged.
  EXPECT_EQ(file.keyNames("a"), (std::vector<std::string>{"z", "b", "Z"}));
  EXPECT_TRUE(file.keyNames("C").empty());
}

TEST(IniFile, WritesChangeOnlyTheirOwnLines) {
  const std::string original =
      "; head\n"
      "[Other]\n"
      "keep = me  \n"
      "\n"
      "[Options]\r\n"
      "KeyWords = 1\r\n"
      "CaseSens=0\n"
      "; tail\n"
      "[Last]\n"
      "x=1";
  IniFile file(original);
  file.writeString("options", "keywords", "1");  // the same value: the line stays as it is
  file.writeString("OPTIONS", "casesens", "1");  // replaced in place, named as the file names it
  file.writeString("Options", "New", "v");       // appended after the section's last key
  file.writeString("Last", "y", "2");            // after a last line without a line break
  file.writeString("Fresh", "k", "");            // a new section at the end
  // The replaced line ends in CR LF even though it ended in a lone LF. "; tail" now follows New=v,
  // and x=1 gains a CR LF before y=2 is added.
  EXPECT_EQ(file.content(),
            "; head\n"
            "[Other]\n"
            "keep = me  \n"
            "\n"
            "[Options]\r\n"
            "KeyWords = 1\r\n"
            "CaseSens=1\r\n"
            "New=v\r\n"
            "; tail\n"
            "[Last]\n"
            "x=1\r\n"
            "y=2\r\n"
            "[Fresh]\r\n"
            "k=\r\n");
  // Parsing the written text again reads the new value back.
  EXPECT_EQ(IniFile(file.content()).read("Options", "CaseSens"), "1");
}

TEST(IniFile, ErasingRemovesTheFirstSectionOfThatNameWithAllItsLines) {
  IniFile file("[A]\r\nk=1\r\n; about A\r\n\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\n");
  // [A] goes together with its comment and blank line, up to the next section header, and the
  // later [a] stays.
  file.eraseSection("a");
  EXPECT_EQ(file.content(), "[B]\r\nk=2\r\n[a]\r\nk=3\r\n");
  file.eraseSection("missing");
  EXPECT_EQ(file.content(), "[B]\r\nk=2\r\n[a]\r\nk=3\r\n");
  // A section written after erasing it goes to the end of the file.
  file.eraseSection("B");
  file.writeInteger("B", "k", -7);
  EXPECT_EQ(file.content(), "[a]\r\nk=3\r\n[B]\r\nk=-7\r\n");
}

TEST(IniFile, NamesAndValuesNoLineCanHoldAreRefused) {
  IniFile file("[A]\r\nk=1\r\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
      {"A", "k", "two\r\nlines"}, {"A", "k", "lone\nLF"}, {"A", "k", "lone\rCR"}, {"A", "k=", "v"},
      {"A", ";k", "v"},           {"A", "[k", "v"},       {"A", "", "v"},         {"A]", "k", "v"},
      {"A\n", "k", "v"},
  };
  for (const auto& r : refused) {
    EXPECT_THROW(file.writeString(r.section, r.key, r.value), IniFormatError) << r.key << " " << r.value;
  }
  // After nine refused writes the text is unchanged, so a write that throws leaves no partial
  // edit.
  EXPECT_EQ(file.content(), "[A]\r\nk=1\r\n");
}

// Hexadecimal is read as 32 bits and then taken as signed, so $FFFFFFFF gives -1 while $100000000
// is refused. Decimal must fit a signed 32-bit value, so 2147483648 is refused. Leading blanks,
// trailing text and a prefix with no digits are refused as well.
TEST(ParseIniInteger, DecimalWithSignAndHexadecimalAfterDollarOrZeroX) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},
      {"520", 520},
      {"+5", 5},
      {"-12", -12},
      {"007", 7},
      {"0x258", 600},
      {"0X1f", 31},
      {"$1F4", 500},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"abc", std::nullopt},
      {"yes", std::nullopt},
      {"1.5", std::nullopt},
      {"12px", std::nullopt},
      {"0x1G", std::nullopt},
      {" 5", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseIniInteger(c.text), c.value) << c.text;

  const IniFile file("[MainForm]\r\nHeight=0x258\r\nWidth=abc\r\n");
  // 0x258 is 600, so the value in the file wins over the default of 520.
  EXPECT_EQ(file.readInteger("MainForm", "Height", 520), 600);
  // An unparsable value falls back to the default, just as a missing key does.
  EXPECT_EQ(file.readInteger("MainForm", "Width", 0), 0);
  EXPECT_EQ(file.readInteger("MainForm", "FilePanelWidth", 270), 270);
}

}  // namespace
}  // namespace quintrel

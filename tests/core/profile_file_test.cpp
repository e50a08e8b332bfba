/*
 * Checks that storeProfile writes a Profile's mask list, key list, description and two flags into
 * INI sections, and that readProfile reads them back. A helper saves the profile into an IniFile
 * built from optional existing text and returns the resulting text. Tests can therefore compare
 * the exact output, including CRLF endings, the '~' before each list item and '#13#10' for line
 * breaks. Reading is checked both on round trips and on hand-edited content. Storing an item that
 * holds a line break must throw IniFormatError.
 */
#include "core/profile_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quintrel {
namespace {

using Items = std::vector<std::string>;

// Starting from existing text shows which sections and keys a save keeps, which ones it replaces,
// and where it appends new ones.
std::string stored(const Profile& profile, const std::string& existing = {}) {
  IniFile file(existing);
  storeProfile(file, profile);
  return file.content();
}

TEST(ProfileFile, ANewFileHoldsTheSectionsInWritingOrder) {
  // The fields in order are masks, keys, description, key filter and case sensitivity, as the
  // round-trip test reads them back. The CRLF in the description is written as #13#10.
  const Profile profile{{"*.log", "*.txt"}, {"ERROR"}, "Server logs\r\nkept for a week", true, false};
  EXPECT_EQ(stored(profile),
            "[Extensions]\r\n"
            "0=~*.log\r\n"
            "1=~*.txt\r\n"
            "[Values]\r\n"
            "0=~ERROR\r\n"
            "[Comment]\r\n"
            "ProfComment=Server logs#13#10kept for a week\r\n"
            "[Options]\r\n"
            "KeyWords=1\r\n"
            "CaseSens=0\r\n");
}

TEST(ProfileFile, EmptyItemsAreLeftOutAndAnEmptyListHasNoSection) {
  // The two empty keys are dropped and numbering counts only the kept items, so "abc" is stored as
  // item 0. An empty description still writes its ProfComment key.
  const Profile profile{{}, {"", "abc", ""}, "", false, true};
  EXPECT_EQ(stored(profile),
            "[Values]\r\n"
            "0=~abc\r\n"
            "[Comment]\r\n"
            "ProfComment=\r\n"
            "[Options]\r\n"
            "KeyWords=0\r\n"
            "CaseSens=1\r\n");
}

TEST(ProfileFile, ItemsAndDescriptionsComeBackAsTheyWereSaved) {
  // A leading blank, a leading '~', quotes, '=' and non-ASCII bytes all come back intact, because
  // every stored item carries the '~' prefix that reading strips.
  const Profile saved{{" x", "~tilde", "\"quoted\""},
                      {"\xEE\xF8\xE8\xE1\xEA\xE0", "a=b", "\x98"},
                      "line 1\r\n\r\n  indented #13 and #10\r\nlast",
                      false,
                      true};
  const Profile loaded = readProfile(IniFile(stored(saved)));
  EXPECT_EQ(loaded.masks, saved.masks);
  EXPECT_EQ(loaded.keys, saved.keys);
  EXPECT_EQ(loaded.description, saved.description);
  EXPECT_FALSE(loaded.keyWords);
  EXPECT_TRUE(loaded.caseSensitive);
}

TEST(ProfileFile, ALoneCrOrLfInTheDescriptionIsStoredAsALineBreak) {
  const Profile saved{{"*.log"}, {}, "a\rb\nc\r\nd", true, false};
  const std::string content = stored(saved);
  EXPECT_NE(content.find("ProfComment=a#13#10b#13#10c#13#10d\r\n"), std::string::npos) << content;
  EXPECT_EQ(readProfile(IniFile(content)).description, "a\r\nb\r\nc\r\nd");
}

TEST(ProfileFile, SavingOverAFileKeepsWhatTheProfileDoesNotOwn) {
  const std::string existing =
      "[Mine]\r\nz=1\r\n"
      "[Extensions]\r\n0=~old\r\n1=~older\r\nnote=x\r\n"
      "[Options]\r\nKeyWords=0\r\nColour=red\r\n";
  const Profile profile{{"*.new"}, {}, "d", true, false};
  // [Mine] is untouched. [Options] stays in place: KeyWords is updated there, Colour is kept and
  // CaseSens is appended to it. [Extensions] loses its old items and its extra note and is written
  // again after it. [Values] is absent because the key list is empty.
  EXPECT_EQ(stored(profile, existing),
            "[Mine]\r\nz=1\r\n"
            "[Options]\r\nKeyWords=1\r\nColour=red\r\nCaseSens=0\r\n"
            "[Extensions]\r\n0=~*.new\r\n"
            "[Comment]\r\nProfComment=d\r\n");
}

TEST(ProfileFile, HandEditedFilesAreReadByTheReadingRules) {
  struct Case {
    std::string content;
    Items masks;
    Items keys;
    std::string description;
    bool keyWords;
    bool caseSensitive;
  };
  const std::vector<Case> cases = {
      // Nothing at all: empty lists, filter on, case off.
      {"", {}, {}, "", true, false},
      // Values without "~" lose their first character.
      {"[Extensions]\r\n0=*.log\r\n1=x\r\n", {".log", ""}, {}, "", true, false},
      // Keys 0, 1 and 5: three items, the third empty; the value under 5 is not read.
      {"[Values]\r\n0=~a\r\n1=~b\r\n5=~f\r\n", {}, {"a", "b", ""}, "", true, false},
      // Hand-written blanks and quotes.
      {"[values]\r\n 0 = ~a b \r\n1=\"~q\"\r\n", {}, {"a b", "q"}, "", true, false},
      // A typed "#13#10" reads as a line break.
      {"[Comment]\r\nProfComment=a#13#10b#13#10\r\n", {}, {}, "a\r\nb\r\n", true, false},
      {"[Options]\r\nKeyWords=yes\r\nCaseSens=2\r\n", {}, {}, "", true, true},
      {"[Options]\r\nKeyWords=0\r\nCaseSens=\r\n", {}, {}, "", false, false},
      {"[Options]\r\nKeyWords=$0\r\nCaseSens=-1\r\n", {}, {}, "", false, true},
  };
  // Each case builds a fresh IniFile, so defaults apply to every section and key that the content
  // lacks.
  for (const Case& c : cases) {
    const Profile profile = readProfile(IniFile(c.content));
    EXPECT_EQ(profile.masks, c.masks) << c.content;
    EXPECT_EQ(profile.keys, c.keys) << c.content;
    EXPECT_EQ(profile.description, c.description) << c.content;
    EXPECT_EQ(profile.keyWords, c.keyWords) << c.content;
    EXPECT_EQ(profile.caseSensitive, c.caseSensitive) << c.content;
  }
}

TEST(ProfileFile, AnItemHoldingALineBreakIsRefused) {
  IniFile file;
  // Only list items are refused this way. The description may hold line breaks because it stores
  // them as #13#10.
  EXPECT_THROW(storeProfile(file, Profile{{"*.log"}, {"two\nlines"}, "", true, false}), IniFormatError);
}

}  // namespace
}  // namespace quintrel

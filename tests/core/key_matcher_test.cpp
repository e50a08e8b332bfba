// The key-value filter's search against its definition: a key value is in a file when it occurs,
// as a substring, in the file's lines each followed by CR LF, with the text cut at the first NUL.
#include <gtest/gtest.h>

#include <random>

#include "core/cp1251.h"
#include "core/key_file_check.h"
#include "core/key_matcher.h"
#include "core/text_file.h"
#include "tests/platform/support/temp_dir.h"

namespace quintrel {
namespace {

// Reference answer: the content is split into lines and joined again, and each key is then
// searched for in the result with the code-page search. Any nonzero position is a hit, and the
// first key that hits decides.
bool definitionSays(const std::vector<std::string>& keys, const std::string& content, bool caseSensitive) {
  const std::string text = joinTextLines(splitTextLines(content));
  for (const std::string& key : keys) {
    const std::size_t at =
        caseSensitive ? cp1251::findCaseSensitive(key, text) : cp1251::findCaseInsensitive(key, text);
    if (at != 0) return true;
  }
  return false;
}

// Feeds the content to a fresh stream the way a file reader would. It cuts at the first NUL, then
// feeds blocks of blockSize bytes, passing them through LineBreakNormalizer only when the keys
// need normalizing. It returns at the first block that reports a hit.
bool matcherSays(const KeyMatcher& matcher, const std::vector<std::string>& keys, const std::string& content,
                 std::size_t blockSize) {
  const auto stream = matcher.newStream();
  stream->reset();
  const bool normalize = keysNeedLineBreakNormalizing(keys);
  LineBreakNormalizer normalizer;
  // With no NUL, find returns npos and substr keeps the whole content.
  const std::size_t nul = content.find('\0');
  const std::string text = content.substr(0, nul);
  for (std::size_t at = 0; at < text.size(); at += blockSize) {
    const std::string block = text.substr(at, blockSize);
    if (!normalize) {
      if (stream->feed(block.data(), block.size())) return true;
      continue;
    }
    std::string normalized;
    normalizer.feed(block.data(), block.size(), normalized);
    if (stream->feed(normalized.data(), normalized.size())) return true;
  }
  // Without the normalizer nothing is held back, so there is nothing left to feed.
  if (!normalize) return false;
  std::string tail;
  // finish hands over what the normalizer still holds. The "final break added" case can only hit
  // here, because its key ends in CR LF and its content has no line break.
  normalizer.finish(tail);
  return stream->feed(tail.data(), tail.size());
}

struct Case {
  const char* name;
  std::vector<std::string> keys;
  std::string content;
  bool caseSensitive;
  bool expected;
};

// Windows-1251 bytes: "ошибка", "ОШИБКА", "ё", "Ё", "е", "є", "Є".
const std::string kErrorLower = "\xEE\xF8\xE8\xE1\xEA\xE0";
const std::string kErrorUpper = "\xCE\xD8\xC8\xC1\xCA\xC0";

std::vector<Case> cases() {
  // Lone LF, lone CR and LF CR are expected to read as CR LF breaks, with LF CR counting as two of
  // them. So a key holding a bare LF never matches, and an empty key never matches either.
  return {
      {"plain hit", {"disk"}, "no disk found\r\n", false, true},
      {"absent", {"disk"}, "no dusk found\r\n", false, false},
      {"latin case folded", {"ERROR"}, "an error here", false, true},
      {"latin case kept", {"ERROR"}, "an error here", true, false},
      {"cyrillic case folded", {kErrorLower}, "x " + kErrorUpper + " y", false, true},
      {"cyrillic case kept", {kErrorLower}, "x " + kErrorUpper + " y", true, false},
      {"yo pairs", {"\xB8"}, "\xA8", false, true},
      {"ye is not yo", {"\xE5"}, "\xB8\xA8", false, false},
      {"ukrainian ye pairs", {"\xBA"}, "\xAA", false, true},
      {"latin and cyrillic look-alikes differ", {"a"}, "\xE0\xC0", false, false},
      {"empty key never matches", {""}, "anything", false, false},
      {"empty text", {"a"}, "", false, false},
      {"key after NUL is not seen", {"secret"}, std::string("abc\0secret", 10), false, false},
      {"first byte NUL", {"a"}, std::string("\0aaa", 4), false, false},
      {"second key matches", {"zzz", "beta"}, "alpha beta", false, true},
      {"key with CR LF across a lone LF", {"a\r\nb"}, "a\nb", false, true},
      {"key with CR LF across a lone CR", {"a\r\nb"}, "a\rb", false, true},
      {"final break added", {"end\r\n"}, "the end", false, true},
      {"LF CR is two breaks", {"a\r\n\r\nb"}, "a\n\rb", false, true},
      {"lone LF is not kept", {"a\nb"}, "a\nb", false, false},
      {"key is the whole text", {"abc"}, "abc", true, true},
  };
}

TEST(KeyMatcher, AgreesWithDefinitionOnCases) {
  for (const Case& c : cases()) {
    ASSERT_EQ(definitionSays(c.keys, c.content, c.caseSensitive), c.expected) << c.name;
    // Both the fast and the portable matcher are checked. Each is fed in blocks of 1 byte, which
    // splits every key across feeds, then 3 bytes, then 4096, which feeds most contents at once.
    for (const auto& matcher : {makeKeyMatcher(c.keys, c.caseSensitive), makePortableKeyMatcher(c.keys, c.caseSensitive)}) {
      for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{4096}})
        EXPECT_EQ(matcherSays(*matcher, c.keys, c.content, block), c.expected) << c.name << ", blocks of " << block;
    }
  }
}

// Random texts over a small alphabet with every case pair of the code page, key values cut from
// them and altered, so that hits and near misses both occur often.
TEST(KeyMatcher, AgreesWithDefinitionOnRandomTexts) {
  std::mt19937 random(1251);
  const std::string alphabet = "aAbB \r\n\xE0\xC0\xB8\xA8\xE5\xC5\xBA\xAA\x90\x80";
  const auto randomText = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    // The content is at least one byte long, so the modulo below never divides by zero.
    const std::string content = randomText(1 + random() % 200);
    std::vector<std::string> keys;
    const int keyCount = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < keyCount; ++k) {
      const std::size_t from = random() % content.size();
      // A key runs up to six bytes but is shorter when it is cut at the end of the content.
      std::string key = content.substr(from, 1 + random() % 6);
      // One key in three has a byte overwritten, which often turns a sure hit into a near miss.
      if (random() % 3 == 0) key[random() % key.size()] = alphabet[random() % alphabet.size()];
      keys.push_back(key);
    }
    const bool caseSensitive = random() % 2 == 0;
    const bool expected = definitionSays(keys, content, caseSensitive);
    const auto fast = makeKeyMatcher(keys, caseSensitive);
    const auto portable = makePortableKeyMatcher(keys, caseSensitive);
    const std::size_t block = 1 + random() % 17;
    ASSERT_EQ(matcherSays(*fast, keys, content, block), expected) << "round " << round;
    ASSERT_EQ(matcherSays(*portable, keys, content, block), expected) << "round " << round;
  }
}

TEST(KeyMatcher, ManyKeyValues) {
  std::vector<std::string> keys;
  for (int i = 0; i < 500; ++i) keys.push_back("key" + std::to_string(i * 7919) + "\xE0");
  // The hit is the last of the 500 key values, 499 * 7919 = 3951581, written in upper case after
  // 100000 bytes of x. Its letters and its final byte, 0xC0 against 0xE0, differ from the key only
  // by case, so only folding finds it.
  const std::string content = std::string(100000, 'x') + "KEY" + std::to_string(499 * 7919) + "\xC0";
  for (const auto& matcher : {makeKeyMatcher(keys, false), makePortableKeyMatcher(keys, false)}) {
    EXPECT_TRUE(matcherSays(*matcher, keys, content, 65536));
    // Keeping 100004 bytes ends the text at "KEY3", so no key value is complete.
    EXPECT_FALSE(matcherSays(*matcher, keys, content.substr(0, 100004), 65536));
  }
}

TEST(KeyFileCheck, ReadsFilesInBlocksUpToTheFirstNul) {
  test::TempDir dir;
  const std::vector<std::string> keys = {"needle"};
  const auto matcher = makeKeyMatcher(keys, false);
  const auto stream = matcher->newStream();
  KeyFileBuffers buffers;
  // The flag is never set, so these checks run to the end. The same buffers serve every call
  // below.
  const std::atomic<bool> notAborted{false};
  // A key value that straddles the reader's block edges is still found.
  std::string big(1 << 20, 'x');
  for (std::size_t edge = 1; edge <= 3; ++edge) big.replace(edge * 256 * 1024 - 3, 6, "NEEDLE");
  // The file holds NEEDLE in upper case while the key is needle, so the hit relies on the
  // case-insensitive matcher.
  EXPECT_EQ(checkFileForKeys(dir.write("big.log", big), *stream, false, buffers, notAborted), KeyFileVerdict::Hit);
  // The NUL ends the searched text, so the needle after it counts for nothing.
  const std::string afterNul = std::string(300 * 1024, 'y') + '\0' + "needle";
  EXPECT_EQ(checkFileForKeys(dir.write("after-nul.log", afterNul), *stream, false, buffers, notAborted),
            KeyFileVerdict::Miss);
  EXPECT_EQ(checkFileForKeys(dir.write("empty.log", ""), *stream, false, buffers, notAborted), KeyFileVerdict::Miss);
  // A missing file and a directory both give Unreadable rather than Miss.
  EXPECT_EQ(checkFileForKeys(dir / "missing.log", *stream, false, buffers, notAborted), KeyFileVerdict::Unreadable);
  EXPECT_EQ(checkFileForKeys(dir.mkdir("folder.log"), *stream, false, buffers, notAborted),
            KeyFileVerdict::Unreadable);
  const std::atomic<bool> aborted{true};
  // A raised abort flag gives Aborted even for the file that hit above.
  EXPECT_EQ(checkFileForKeys(dir / "big.log", *stream, false, buffers, aborted), KeyFileVerdict::Aborted);
}

}  // namespace
}  // namespace quintrel

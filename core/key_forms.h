#pragma once
// The byte forms a key value takes in files of the encodings the filter can look into: the
// Windows-1251 bytes and UTF-8 (UTF-16 text is searched as UTF-8), letter case folded by the code
// page's pairs.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/text_encoding.h"

namespace quintrel {

// Bits of the encodings a form belongs to.
enum KeyFormEncoding : unsigned {
  kFormCp1251 = 1,
  kFormUtf8 = 2,
};

struct KeyForm {
  // For each character of the key value, the byte sequences that stand for it: one, or two
  // without match case for a letter with a partner in the code page's case table.
  std::vector<std::vector<std::string>> characters;
  unsigned encodings = 0;  // KeyFormEncoding bits; one form serves all encodings whose bytes agree

  bool operator==(const KeyForm&) const = default;
};

// All forms of the key values: keys are Windows-1251 (their own bytes and UTF-8), unicodeOnlyKeys
// UTF-8 text the code page cannot hold (UTF-8 only). Empty key values have no form; forms whose
// bytes are the same (those of ASCII text) are given once.
std::vector<KeyForm> keyForms(const std::vector<std::string>& keys, const std::vector<std::string>& unicodeOnlyKeys,
                              bool caseSensitive);

// The forms split by the files they can count in, indexed by startGroup: files that may hold UTF-8
// (both forms: a file with a UTF-8 start or mark still counts the Windows-1251 bytes it would count
// without the option), Windows-1251 text, UTF-16 text (searched as UTF-8).
constexpr std::size_t kStartGroups = 3;
std::array<std::vector<KeyForm>, kStartGroups> formsByStart(const std::vector<KeyForm>& forms);
std::size_t startGroup(FileStart start);

}  // namespace quintrel

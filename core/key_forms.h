#pragma once
// The byte forms a key value takes in files of the encodings the filter can look into: the
// Windows-1251 bytes, UTF-8, UTF-16 LE and UTF-16 BE, letter case folded by the code page's pairs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_encoding.h"

namespace quintrel {

// Bits of the encodings a form belongs to.
enum KeyFormEncoding : unsigned {
  kFormCp1251 = 1,
  kFormUtf8 = 2,
  kFormUtf16Le = 4,
  kFormUtf16Be = 8,
};

struct KeyForm {
  // For each character of the key value, the byte sequences that stand for it: one, or two
  // without match case for a letter with a partner in the code page's case table.
  std::vector<std::vector<std::string>> characters;
  unsigned encodings = 0;  // KeyFormEncoding bits; one form serves all encodings whose bytes agree

  bool operator==(const KeyForm&) const = default;
};

// All forms of the key values: keys are Windows-1251 (their own bytes, UTF-8 and both UTF-16
// forms), unicodeOnlyKeys UTF-8 text the code page cannot hold (UTF-8 and UTF-16 forms only).
// Empty key values have no form; forms whose bytes are the same are given once.
std::vector<KeyForm> keyForms(const std::vector<std::string>& keys, const std::vector<std::string>& unicodeOnlyKeys,
                              bool caseSensitive);

// The forms split by the files they can count in, indexed by startGroup: plain files and those
// with the UTF-8 mark (Windows-1251 and UTF-8 forms), UTF-16 LE text, UTF-16 BE text.
std::array<std::vector<KeyForm>, 3> formsByStart(const std::vector<KeyForm>& forms);
std::size_t startGroup(FileStart start);

// The encodings whose forms count in a file with this start: Windows-1251 and UTF-8 for a plain
// file, UTF-8 alone after its mark, one UTF-16 form for UTF-16 text.
unsigned formsAcceptedIn(FileStart start);

// Whether a match of a form ending at offset end (bytes from the file's start) counts: its form
// is accepted, and a UTF-16 form ends on a code unit's boundary.
inline bool formMatchCounts(unsigned formEncodings, unsigned accepted, std::uint64_t end) {
  if ((formEncodings & accepted) == 0) return false;
  return (accepted & (kFormUtf16Le | kFormUtf16Be)) == 0 || end % 2 == 0;
}

}  // namespace quintrel

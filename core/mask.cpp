#include "core/mask.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/cp1251.h"
#include "platform/unicode_case.h"

namespace quintrel {

namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// Strict UTF-8 decoding (no overlong forms, surrogates or values above U+10FFFF). False when the
// text is not valid UTF-8.
bool decodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    std::size_t length;
    char32_t value;
    char32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    out.push_back(value);
    i += length;
  }
  return true;
}

// The characters of a file name, upper-cased. A name that is not valid UTF-8 is most likely a
// Windows-1251 name carried over from an old disk, so its bytes are read in that code page: one
// byte is then one character, and Cyrillic masks still match it.
std::u32string upperCharactersOfName(std::string_view name) {
  std::u32string characters;
  if (!decodeUtf8(name, characters)) decodeUtf8(cp1251::toUtf8(name), characters);
  for (char32_t& c : characters) c = upperCaseOf(c);
  return characters;
}

// Whole-text wildcard match: '*' any run (empty included), '?' one unit, anything else itself
// after `fold`. Greedy with a single back-track point, so the time is at most mask × name.
template <typename Unit, typename Fold>
bool wildcardMatch(std::basic_string_view<Unit> mask, std::basic_string_view<Unit> name, Fold fold) {
  constexpr std::size_t kNoStar = static_cast<std::size_t>(-1);
  std::size_t m = 0;
  std::size_t n = 0;
  std::size_t starInMask = kNoStar;
  std::size_t nameAtStar = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == Unit('*')) {
      starInMask = m++;
      nameAtStar = n;
    } else if (m < mask.size() && (mask[m] == Unit('?') || mask[m] == fold(name[n]))) {
      ++m;
      ++n;
    } else if (starInMask != kNoStar) {
      m = starInMask + 1;
      n = ++nameAtStar;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == Unit('*')) ++m;
  return m == mask.size();
}

}  // namespace

struct MaskSet::Compiled {
  bool ascii = false;
  std::string asciiUpper;  // the mask upper-cased, when it is all ASCII
  std::u32string upper;    // the mask's characters upper-cased
};

MaskSet::MaskSet(const std::vector<std::string>& masksCp1251) {
  masks_.reserve(masksCp1251.size());
  for (const std::string& mask : masksCp1251) {
    auto compiled = std::make_shared<Compiled>();
    compiled->ascii = isAscii(mask);
    if (compiled->ascii) std::transform(mask.begin(), mask.end(), std::back_inserter(compiled->asciiUpper), asciiUpper);
    decodeUtf8(cp1251::toUtf8(mask), compiled->upper);
    for (char32_t& c : compiled->upper) c = upperCaseOf(c);
    masks_.push_back(std::move(compiled));
  }
}

bool MaskSet::matches(std::string_view fileName) const {
  // Most names and masks are ASCII: those are compared byte by byte without decoding.
  const bool asciiName = isAscii(fileName);
  std::u32string upperName;
  bool nameDecoded = false;
  for (const auto& mask : masks_) {
    if (asciiName && mask->ascii) {
      if (wildcardMatch<char>(mask->asciiUpper, fileName, asciiUpper)) return true;
      continue;
    }
    if (!nameDecoded) {
      upperName = upperCharactersOfName(fileName);
      nameDecoded = true;
    }
    if (wildcardMatch<char32_t>(mask->upper, upperName, [](char32_t c) { return c; })) return true;
  }
  return false;
}

bool maskMatchesName(std::string_view maskCp1251, std::string_view nameCp1251) {
  return MaskSet({std::string(maskCp1251)}).matches(cp1251::toUtf8(nameCp1251));
}

}  // namespace quintrel

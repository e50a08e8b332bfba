/*
 * Both key-matcher factories pass their arguments unchanged to the portable builders, so the plain
 * and the Unicode matcher built here are the portable ones.
 */
#include "core/key_matcher.h"

namespace quintrel {

std::unique_ptr<KeyMatcher> makeKeyMatcher(const std::vector<std::string>& keys, bool caseSensitive) {
  return makePortableKeyMatcher(keys, caseSensitive);
}

std::unique_ptr<KeyMatcher> makeUnicodeKeyMatcher(const std::vector<std::string>& keys,
                                                  const std::vector<std::string>& unicodeOnlyKeys, bool caseSensitive) {
  return makePortableUnicodeKeyMatcher(keys, unicodeOnlyKeys, caseSensitive);
}

}  // namespace quintrel

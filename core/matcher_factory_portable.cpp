#include "core/key_matcher.h"

namespace quintrel {

std::unique_ptr<KeyMatcher> makeKeyMatcher(const std::vector<std::string>& keys, bool caseSensitive) {
  return makePortableKeyMatcher(keys, caseSensitive);
}

}  // namespace quintrel

#pragma once
// File-name masks: "*" any run of characters, "?" exactly one character, everything else itself;
// letter case ignored (Unicode case folding).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quintrel {

// Masks are Windows-1251 text; names are the system's bytes (UTF-8, or bytes that are not valid
// UTF-8).
class MaskSet {
 public:
  explicit MaskSet(const std::vector<std::string>& masksCp1251);
  // True when any mask matches the whole name; masks are tried in list order.
  bool matches(std::string_view fileName) const;

 private:
  struct Compiled;
  std::vector<std::shared_ptr<const Compiled>> masks_;
};

// Whole-name wildcard match of one mask against one name, both Windows-1251 (for tests and the
// callers that hold names in the code page).
bool maskMatchesName(std::string_view maskCp1251, std::string_view nameCp1251);

}  // namespace quintrel

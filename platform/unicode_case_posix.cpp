#include <locale.h>
#include <wctype.h>

#include "platform/unicode_case.h"

namespace quintrel {

namespace {

// The process-wide locale is left alone: the mapping must not depend on what the user has set.
locale_t unicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

}  // namespace

char32_t upperCaseOf(char32_t character) {
  if (character < 0x80) return character >= U'a' && character <= U'z' ? character - 0x20 : character;
  const locale_t locale = unicodeLocale();
  if (locale == locale_t{}) return character;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(character), locale));
}

}  // namespace quintrel

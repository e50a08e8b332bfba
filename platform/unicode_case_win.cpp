#include "platform/unicode_case.h"

#include <windows.h>

namespace quintrel {

char32_t upperCaseOf(char32_t character) {
  // The system's mapping works on UTF-16 units; characters beyond them keep their case.
  if (character > 0xFFFF || (character >= 0xD800 && character <= 0xDFFF)) return character;
  wchar_t unit = static_cast<wchar_t>(character);
  CharUpperBuffW(&unit, 1);
  return static_cast<char32_t>(unit);
}

}  // namespace quintrel

#pragma once
// Letter case of single Unicode characters, by the system's own mapping.

namespace quintrel {

// The upper-case form of one character (one character to one character, so lengths never
// change), or the character itself when it has none.
char32_t upperCaseOf(char32_t character);

}  // namespace quintrel

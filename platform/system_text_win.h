#pragma once
// Between the tool's text and the Win32 calls: paths and names are Windows-1251 bytes in the tool,
// UTF-16 in the system's wide calls.

#include <windows.h>

#include <string>
#include <string_view>

namespace quintrel {

// A path or name of the tool as the wide calls take it.
std::wstring toWide(std::string_view cp1251);

// A name the system gave, in Windows-1251; a character the code page lacks becomes "?", as the
// system's own single-byte calls give it.
std::string fromWide(std::wstring_view wide);

// The system's text for an error code, in UTF-8, without the final full stop and line break.
std::string systemMessage(DWORD error);

// Whether the path ends in a separator ("\" or "/").
bool endsWithSeparator(std::string_view path);

}  // namespace quintrel

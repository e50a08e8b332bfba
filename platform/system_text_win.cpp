/*
 * Converts between the tool's Windows-1251 text and the wide strings of the Win32 calls, going
 * through the cp1251 UTF-16 routines, and turns system error codes into UTF-8 messages.
 */
#include "platform/system_text_win.h"

#include "core/cp1251.h"

namespace quintrel {

std::wstring toWide(std::string_view cp1251) {
  const std::u16string wide = cp1251::toUtf16(cp1251);
  return std::wstring(wide.begin(), wide.end());
}

std::string fromWide(std::wstring_view wide) {
  return cp1251::fromUtf16Replacing(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string systemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
  if (buffer) LocalFree(buffer);
  // System messages end in a full stop and a line break; "Access is denied.\r\n" becomes "Access
  // is denied".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
    text.pop_back();
  // When the system has no text for the code, for example 12345, the result is "System error
  // 12345".
  if (text.empty()) return "System error " + std::to_string(error);
  // The first call only measures the UTF-8 length and the second one fills the buffer.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

bool endsWithSeparator(std::string_view path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

}  // namespace quintrel

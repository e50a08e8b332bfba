/*
 * On Windows, converts the wide command line to UTF-8 arguments and turns UTF-8 arguments into the
 * system's path bytes, and prints paths after converting them from Windows-1251 to UTF-8.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "core/cp1251.h"
#include "platform/system_text_win.h"

namespace quintrel {

namespace {

std::string utf8Of(const wchar_t* wide) {
  // With length -1 the size counts the terminating NUL, so a size of 1 is an empty string and 0 is
  // a failure; pop_back drops the NUL that was written.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

}  // namespace

std::vector<std::string> startConsoleProgram(int argc, char** argv) {
  SetConsoleOutputCP(CP_UTF8);
  // No line-break translation: a printed path ends in "\n" (or NUL) as on every system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the wide command line cannot be split, the narrow argv is returned as given.
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(utf8Of(wide[i]));
  // The array CommandLineToArgvW returns is freed with LocalFree, after every string has been
  // copied.
  LocalFree(wide);
  return arguments;
}

std::string pathFromArgument(const std::string& argument) {
  // An empty argument gives a size of 0 and so an empty wide string; fromWide then yields the
  // system's bytes.
  const int size = MultiByteToWideChar(CP_UTF8, 0, argument.data(), static_cast<int>(argument.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, argument.data(), static_cast<int>(argument.size()), wide.data(), size);
  return fromWide(wide);
}

std::string printablePath(const std::string& path) { return cp1251::toUtf8(path); }

}  // namespace quintrel

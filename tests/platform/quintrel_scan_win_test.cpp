// quintrel-scan.exe as a Windows user runs it: attributes, files other programs hold open, and
// names outside ASCII on the command line and in the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/support/read_file.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/platform/support/win_files.h"

namespace quintrel {
namespace {

using test::TempDir;
using test::wide;

// What one run of the scanner left behind: its exit code and the raw bytes it wrote to standard
// output and standard error, read back from files after it ended.
struct Result {
  DWORD exitCode = 0;
  std::string out;
  std::string err;
};

// An inheritable handle of a new file for one of the program's standard streams.
HANDLE streamFile(const std::wstring& path) {
  // bInheritHandle is TRUE so the child can use this handle as its own stream. CREATE_ALWAYS
  // empties a file left by an earlier run, because every runScan call in a test reuses the same
  // two names in scratch.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Each argument is wrapped in double quotes so that paths with blanks reach the scanner as one
// argument. The program path is quoted too, because lpApplicationName is null and the program is
// taken from the first token.
Result runScan(const std::vector<std::wstring>& args, const TempDir& scratch) {
  std::wstring command = L"\"" + wide(QUINTREL_SCAN_PATH) + L"\"";
  for (const std::wstring& arg : args) command += L" \"" + arg + L"\"";
  const std::string outPath = scratch / "out.txt";
  const std::string errPath = scratch / "err.txt";
  const HANDLE out = streamFile(wide(outPath));
  const HANDLE err = streamFile(wide(errPath));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without STARTF_USESTDHANDLES the three handles below are ignored. They are only valid in the
  // child because CreateProcessW is also called with handle inheritance set to TRUE.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  Result result;
  // CreateProcessW may write into the command line, so it gets the string's writable buffer rather
  // than a constant.
  const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  EXPECT_TRUE(started) << "error " << GetLastError();
  if (started) {
    // Waits at most 120000 ms. A timeout fails the expectation, but the exit code is still queried
    // and both handles closed.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // The parent's copies are closed before the files are read back. If the process never started,
  // exitCode stays 0 and both outputs come back empty, since the files were just truncated.
  CloseHandle(out);
  CloseHandle(err);
  result.out = test::readFile(outPath);
  result.err = test::readFile(errPath);
  return result;
}

TEST(QuintrelScanWindows, AttributesAndFilesHeldForWriting) {
  TempDir tree;
  TempDir scratch;
  const std::wstring root = wide(tree.path());
  test::makeFile(root + L"\\plain.log", "key");
  test::makeFile(root + L"\\hidden.log", "key", FILE_ATTRIBUTE_HIDDEN);
  test::makeFile(root + L"\\system.log", "key", FILE_ATTRIBUTE_SYSTEM);
  test::makeFile(root + L"\\both.log", "key", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  test::makeFile(root + L"\\held.log", "key");
  test::makeFolder(root + L"\\both");
  test::makeFile(root + L"\\both\\inside.log", "key");
  ASSERT_TRUE(SetFileAttributesW((root + L"\\both").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  test::makeFolder(root + L"\\hiddenOnly", FILE_ATTRIBUTE_HIDDEN);
  test::makeFile(root + L"\\hiddenOnly\\inside.log", "key");
  const test::HeldForWriting held(root + L"\\held.log");

  // Splits on '\n' and sorts, so the check does not depend on walk order. Text after the last '\n'
  // is dropped, e.g. "b\na\n" gives {"a", "b"}.
  const auto sortedLines = [](const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  // Listed paths are expected with backslashes, joined to the folder as tree.path() spells it.
  const std::string prefix = tree.path() + "\\";
  // With the key filter the held file is examined but cannot be read, so it is not listed.
  const Result filtered = runScan({L"-m", L"*.log", L"-k", L"key", root}, scratch);
  EXPECT_EQ(filtered.exitCode, 0u) << filtered.err;
  // Neither both.log nor both\inside.log is expected: files and folders marked hidden and system
  // together are skipped, while either attribute alone is not.
  EXPECT_EQ(sortedLines(filtered.out), (std::vector<std::string>{prefix + "hidden.log", prefix + "hiddenOnly\\inside.log",
                                                                 prefix + "plain.log", prefix + "system.log"}));
  // The summary counts five examined files: the four listed plus held.log, which is visited but
  // not readable while held.
  EXPECT_EQ(filtered.err, "Просмотрено: 5  Найдено: 4  Время поиска: 0 сек\n");

  // Without a keyword nothing needs to be read, so held.log is listed despite being held open.
  const Result unfiltered = runScan({L"--no-keywords", L"-m", L"*.log", root}, scratch);
  EXPECT_EQ(unfiltered.exitCode, 0u) << unfiltered.err;
  EXPECT_EQ(sortedLines(unfiltered.out),
            (std::vector<std::string>{prefix + "held.log", prefix + "hidden.log", prefix + "hiddenOnly\\inside.log",
                                      prefix + "plain.log", prefix + "system.log"}));
}

TEST(QuintrelScanWindows, NamesOutsideAsciiComeAndGoAsUtf8) {
  TempDir tree;
  TempDir scratch;
  // A folder "Логи" holding "ошибки.log", which contains "ОШИБКА" in Windows-1251.
  const std::wstring folder = wide(tree.path()) + L"\\\u041B\u043E\u0433\u0438";
  test::makeFolder(folder);
  test::makeFile(folder + L"\\\u043E\u0448\u0438\u0431\u043A\u0438.log", "\xCE\xD8\xC8\xC1\xCA\xC0");
  // The mask is upper case while the file's extension is lower case, so this match relies on mask
  // matching ignoring case.
  const Result found = runScan({L"-m", L"*.LOG", L"-k", L"\u043E\u0448\u0438\u0431\u043A\u0430", folder}, scratch);
  EXPECT_EQ(found.exitCode, 0u) << found.err;
  EXPECT_EQ(found.out, tree.path() + "\\Логи\\ошибки.log\n");

  // The last component of this path is never created, so the scan root does not exist.
  const Result missing = runScan({L"-m", L"*", L"--no-keywords", folder + L"\\\u65E5"}, scratch);
  EXPECT_EQ(missing.exitCode, 2u);
  EXPECT_EQ(missing.err, "Не найдена директория для сканирования!\n");
}

}  // namespace
}  // namespace quintrel

// quintrel-scan as a user runs it: hits in walk order, counts, exit codes and the refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/support/temp_dir.h"

namespace quintrel {
namespace {

// exitCode stays -1 when the process did not exit normally. out and err hold the raw bytes of
// stdout and stderr.
struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Wraps the argument in single quotes for the shell and turns each embedded quote into the
// sequence '\'' (close, escaped quote, reopen). This way names with spaces, newlines or quotes
// reach the program unchanged.
std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the scanner through the shell. Its stdout is read through a pipe, and its stderr goes to a
// file in scratch that is read only after the process has ended. That file is overwritten on every
// call.
Result runScan(const std::vector<std::string>& args, const test::TempDir& scratch) {
  std::string command = QUINTREL_SCAN_PATH;
  for (const std::string& a : args) command += " " + quoted(a);
  const std::string errFile = scratch / "stderr.txt";
  command += " 2>" + quoted(errFile);
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  char buf[4096];
  std::size_t got;
  while ((got = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, got);
  const int status = pclose(pipe);
  // WEXITSTATUS is meaningful only after a normal exit, hence the WIFEXITED check.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  FILE* err = fopen(errFile.c_str(), "rb");
  while ((got = fread(buf, 1, sizeof buf, err)) > 0) r.err.append(buf, got);
  fclose(err);
  return r;
}

TEST(QuintrelScan, ListsHitsAndCounts) {
  test::TempDir tree;
  test::TempDir scratch;
  tree.write("a.log", "all fine\r\n");
  tree.write("b.log", "Disk ERROR here\n");
  tree.write("c.txt", "disk error but not a log\n");
  // Windows-1251 "ОШИБКА", found by the lower-case key value given in UTF-8.
  tree.write("sub/d.LOG", "\xCE\xD8\xC8\xC1\xCA\xC0\r\n");
  // The second -k is given in UTF-8. The hit on sub/d.LOG shows that it is matched without case
  // against Windows-1251 text, and that *.log also matches .LOG.
  const Result r = runScan({"-m", "*.log", "-k", "disk error", "-k", "ошибка", tree.path()}, scratch);
  EXPECT_EQ(r.exitCode, 0);
  // Files of a folder come before its subfolders; within one folder the order is the file system's.
  EXPECT_EQ(r.out, tree.path() + "/b.log\n" + tree.path() + "/sub/d.LOG\n");
  // Only the three *.log files are counted as examined; c.txt is not. A run this short reports 0
  // seconds.
  EXPECT_EQ(r.err, "Просмотрено: 3  Найдено: 2  Время поиска: 0 сек\n");

  // With --case, "disk error" no longer matches "Disk ERROR". No hit at all gives exit code 1.
  const Result caseSensitive = runScan({"--case", "-m", "*.log", "-k", "disk error", tree.path()}, scratch);
  EXPECT_EQ(caseSensitive.exitCode, 1);
  EXPECT_EQ(caseSensitive.out, "");

  // Without the key filter the key values are no obstacle, not even one Windows-1251 lacks.
  const Result everyName = runScan({"--no-keywords", "-k", "日本", "-m", "*.txt", tree.path() + "/"}, scratch);
  EXPECT_EQ(everyName.exitCode, 0);
  EXPECT_EQ(everyName.out, tree.path() + "/c.txt\n");
}

TEST(QuintrelScan, NulSeparatedKeepsOddNamesWhole) {
  test::TempDir tree;
  test::TempDir scratch;
  // The name holds a newline and a byte that is not valid UTF-8. With -0 each path ends in a NUL
  // instead of a newline, so the name arrives in one piece.
  const std::string oddName = std::string("line\nbreak \xFF.log");
  tree.write(oddName, "key\n");
  const Result r = runScan({"-0", "-m", "*.log", "-k", "key", tree.path()}, scratch);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, tree.path() + "/" + oddName + std::string(1, '\0'));
}

TEST(QuintrelScan, RefusesWithTheWindowsMessages) {
  test::TempDir tree;
  test::TempDir scratch;
  const std::string file = tree.write("a.log", "x");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // A missing root, a root that is a regular file, an empty root and no root at all give the same
  // message. A missing mask list and a missing key list each have their own message.
  const std::vector<Case> cases = {
      {{"-m", "*.log", "-k", "x", tree / "missing"}, "Не найдена директория для сканирования!\n"},
      {{"-m", "*.log", "-k", "x", file}, "Не найдена директория для сканирования!\n"},
      {{"-m", "*.log", "-k", "x", ""}, "Не найдена директория для сканирования!\n"},
      {{"-m", "*.log", "-k", "x"}, "Не найдена директория для сканирования!\n"},
      {{"-k", "x", tree.path()}, "Не заданы типы файлов!\n"},
      {{"-m", "*.log", tree.path()}, "Не заданы ключевые слова!\n"},
  };
  for (const Case& c : cases) {
    const Result r = runScan(c.args, scratch);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  // A character Windows-1251 cannot hold is refused, naming it.
  for (const auto& args : {std::vector<std::string>{"-m", "*.log", "-k", "日本", tree.path()},
                           std::vector<std::string>{"-m", "*.lög", "-k", "x", tree.path()}}) {
    // The message names the encoding and gives the offending character as a U+ code point.
    const Result r = runScan(args, scratch);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Windows-1251"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("U+"), std::string::npos) << r.err;
  }
  // Output that cannot be written is an error, not a success.
  const std::string toFullDisk = std::string(QUINTREL_SCAN_PATH) + " --no-keywords -m '*' " + quoted(tree.path()) +
                                 " >/dev/full 2>" + quoted(scratch / "full.txt");
  // /dev/full fails every write for lack of space, so the scanner must notice that its output
  // failed and exit with 2. std::system returns a wait status, which is why the W macros apply to
  // it.
  const int fullStatus = std::system(toFullDisk.c_str());
  EXPECT_TRUE(WIFEXITED(fullStatus) && WEXITSTATUS(fullStatus) == 2) << fullStatus;
  const Result unknown = runScan({"--frobnicate", tree.path()}, scratch);
  EXPECT_EQ(unknown.exitCode, 2);
  // --help exits with 0 and prints its text to stdout. That text holds both the Russian and the
  // English usage heading and mentions --profile.
  const Result help = runScan({"--help"}, scratch);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Использование"), std::string::npos);
  EXPECT_NE(help.out.find("Usage"), std::string::npos);
  EXPECT_NE(help.out.find("--profile"), std::string::npos);
}

// The output's lines in sorted order: hits of one folder come in the file system's order.
std::vector<std::string> sortedLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits the output on '\n'. A final piece without a newline is not included.
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(out.substr(start, end - start));
  }
  // Sorting removes the file system's order within a folder, so the expected hit lists in the
  // cases must be written sorted.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A run of quintrel-scan on the tree and the files it should list, relative to the tree.
struct Case {
  std::vector<std::string> args;
  std::vector<std::string> hits;
};

// Appends the tree path as the last argument of each case. Expected hits are made absolute by
// prefixing the tree path. A case with any hit expects exit code 0; a case with none expects 1.
void expectHits(const std::vector<Case>& cases, const test::TempDir& tree, const test::TempDir& scratch) {
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(tree.path());
    const Result r = runScan(args, scratch);
    std::vector<std::string> expected;
    for (const std::string& hit : c.hits) expected.push_back(tree.path() + "/" + hit);
    // The failure message shows the first two arguments and stderr, so the failing case can be
    // identified.
    EXPECT_EQ(sortedLines(r.out), expected) << args[0] << " " << args[1] << " " << r.err;
    EXPECT_EQ(r.exitCode, c.hits.empty() ? 1 : 0);
  }
}

TEST(QuintrelScan, ProfileGivesListsAndOptionsThatTheCommandLineExtendsAndOverrides) {
  test::TempDir tree;
  test::TempDir scratch;
  tree.write("a.log", "disk error\r\n");
  tree.write("b.txt", "ERROR\r\n");
  tree.write("c.log", "nothing\r\n");
  // "Ошибка" in Windows-1251.
  tree.write("d.log", "\xCE\xF8\xE8\xE1\xEA\xE0\r\n");
  // One mask and one key, with the key filter on and case sensitivity off.
  const std::string filtered = scratch.write(
      "filtered.pfl", "[Extensions]\r\n0=~*.log\r\n[Values]\r\n0=~ERROR\r\n[Options]\r\nKeyWords=1\r\nCaseSens=0\r\n");
  // Key filter off and no keys, so every *.log file is a hit.
  const std::string unfiltered = scratch.write("unfiltered.pfl", "[Extensions]\r\n0=~*.log\r\n[Options]\r\nKeyWords=0\r\n");
  // CaseSens=2 reads as case-sensitive, so only the upper-case ERROR in b.txt matches. The "disk
  // error" in a.log does not.
  const std::string caseSensitive =
      scratch.write("case.pfl", "[Extensions]\r\n0=~*.*\r\n[Values]\r\n0=~ERROR\r\n[Options]\r\nCaseSens=2\r\n");
  // -m adds *.txt to the profile's masks and -k adds a key. --case and --no-keywords override its
  // options. With --case, "disk error" no longer matches ERROR and b.txt is not a log, so nothing
  // is listed.
  const std::vector<Case> cases = {
      {{"--profile", filtered}, {"a.log"}},
      {{"-m", "*.txt", "-p", filtered}, {"a.log", "b.txt"}},
      {{"--profile", filtered, "-k", "ошибка"}, {"a.log", "d.log"}},
      {{"--profile", filtered, "--case"}, {}},
      {{"--profile", filtered, "--no-keywords"}, {"a.log", "c.log", "d.log"}},
      {{"--profile", unfiltered}, {"a.log", "c.log", "d.log"}},
      {{"--profile", caseSensitive}, {"b.txt"}},
  };
  expectHits(cases, tree, scratch);
}

TEST(QuintrelScan, TheEncodingsOptionFromTheCommandLineOrAProfile) {
  test::TempDir tree;
  test::TempDir scratch;
  // "Ошибка" in Windows-1251, in UTF-8, in UTF-16 LE with its mark; a Greek word in UTF-8.
  tree.write("a.log", "\xCE\xF8\xE8\xE1\xEA\xE0\r\n");
  tree.write("b.log", "Ошибка\n");
  // Fourteen bytes: the two-byte mark and six two-byte code units. The length is passed explicitly
  // because the data holds NUL bytes.
  tree.write("c.log", std::string("\xFF\xFE\x1E\x04\x48\x04\x38\x04\x31\x04\x3A\x04\x30\x04", 14));
  tree.write("d.log", "σφάλμα\n");
  // The option on, a Greek key value stored for the encodings, "ошибка" in Windows-1251.
  const std::string utf = scratch.write("utf.pfl",
                                        "[Extensions]\r\n0=~*.log\r\n[Values]\r\n0=~??????\r\n1=~\xEE\xF8\xE8\xE1\xEA\xE0\r\n"
                                        "[UtfValues]\r\n0=~σφάλμα\r\n[Options]\r\nUtfEncodings=1\r\n");
  // Without --utf only the Windows-1251 file matches. With --utf the same key also finds the UTF-8
  // and UTF-16 files. The upper-case Greek key finds nothing, while the lower-case one finds
  // d.log. With UtfEncodings=1 the profile's two kinds of key values together find all four files.
  const std::vector<Case> cases = {
      {{"-m", "*.log", "-k", "ошибка"}, {"a.log"}},
      {{"-m", "*.log", "-k", "ошибка", "--utf"}, {"a.log", "b.log", "c.log"}},
      {{"-m", "*.log", "-k", "ΣΦΆΛΜΑ", "--utf"}, {}},
      {{"-m", "*.log", "-k", "σφάλμα", "--utf"}, {"d.log"}},
      {{"--profile", utf}, {"a.log", "b.log", "c.log", "d.log"}},
  };
  expectHits(cases, tree, scratch);
  // Without the option a key value the code page cannot hold is refused, also from a profile.
  const std::string off = scratch.write("off.pfl",
                                        "[Extensions]\r\n0=~*.log\r\n[Values]\r\n0=~??????\r\n"
                                        "[UtfValues]\r\n0=~σφάλμα\r\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-m", "*.log", "-k", "σφάλμα", tree.path()},
                                               std::vector<std::string>{"--profile", off, tree.path()}}) {
    const Result r = runScan(args, scratch);
    EXPECT_EQ(r.exitCode, 2) << args[1];
    // The message names the code point of the Greek key's first letter.
    EXPECT_NE(r.err.find("U+03C3"), std::string::npos) << r.err;
  }
}

TEST(QuintrelScan, AMissingOrUnreadableProfileIsAnError) {
  test::TempDir tree;
  test::TempDir scratch;
  tree.write("a.log", "x\r\n");
  const Result missing = runScan({"--profile", scratch / "missing.pfl", tree.path()}, scratch);
  EXPECT_EQ(missing.exitCode, 2);
  // The message gives the path followed by an English note in parentheses.
  EXPECT_EQ(missing.err, "Файл профиля не найден: " + (scratch / "missing.pfl") + " (profile file not found)\n");
  EXPECT_EQ(missing.out, "");
  // Giving -p twice ends with exit code 2.
  const Result twice = runScan({"-p", scratch / "a.pfl", "-p", scratch / "b.pfl", tree.path()}, scratch);
  EXPECT_EQ(twice.exitCode, 2);

  // A regular file that cannot be read from its start.
  const Result unreadable = runScan({"--profile", "/proc/self/mem", tree.path()}, scratch);
  EXPECT_EQ(unreadable.exitCode, 2);
  EXPECT_EQ(unreadable.err,
            "Не удалось прочитать профиль /proc/self/mem: Input/output error (the profile cannot be read)\n");
}

}  // namespace
}  // namespace quintrel

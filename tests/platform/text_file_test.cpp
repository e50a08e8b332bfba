/*
 * Tests the text file helpers. splitTextLines and joinTextLines turn text into lines and back.
 * loadTextFile reads a whole file into ok, lines and a system error message. fileExists and
 * folderExists check paths. Loading is tried on large, empty, missing, folder, FIFO and unreadable
 * paths, and the unreadable case runs the load as a non-root user through WithoutRootPrivilege.
 * fileExists is checked by moving one file's modification time with utimensat across the 1980 and
 * 2107 local-time bounds.
 */
#include "core/text_file.h"

#include "tests/platform/support/temp_dir.h"
#include "tests/platform/support/without_root.h"
#include "platform/file_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>

namespace quintrel {
namespace {

using test::TempDir;
using test::WithoutRootPrivilege;

// The table gives the rules: CR LF, a lone CR and a lone LF each end a line, and a final break
// adds no empty line. "\n\r" is two breaks, so "a\n\rb" gives {"a", "", "b"}. A NUL ends the text,
// so nothing after it becomes a line, not even a break that follows it.
TEST(SplitTextLines, BreaksAtCrLfLoneCrAndLoneLfAndEndsAtNul) {
  struct Case {
    std::string text;
    TextLines lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n", {"a"}},
      {"a\r", {"a"}},
      {"a\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"\r\nx", {"", "x"}},
      {std::string("ab\0cd\nef", 8), {"ab"}},
      {std::string("a\nb\0\nc", 6), {"a", "b"}},
      {std::string("\0abc", 4), {}},
      {"\xCE\xF8\xE8\xE1\xEA\xE0\r\n\xB8", {"\xCE\xF8\xE8\xE1\xEA\xE0", "\xB8"}},
  };
  // PrintToString escapes the case's text, so NULs and breaks stay visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(splitTextLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(JoinTextLines, EndsEveryLineWithCrLf) {
  EXPECT_EQ(joinTextLines({}), "");
  EXPECT_EQ(joinTextLines({""}), "\r\n");
  EXPECT_EQ(joinTextLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  // Joining and then splitting gives back the same lines, because the last CR LF adds no line.
  EXPECT_EQ(splitTextLines(joinTextLines({"a", "", "b"})), (TextLines{"a", "", "b"}));
}

TEST(LoadTextFile, ReadsTheWholeFileAndSplitsIt) {
  const TempDir dir;
  // The explicit length 25 keeps the NUL and "after\n" in the string (5 + 4 + 6 + 3 + 1 + 6
  // bytes). The lines stop at the NUL, and bytes above 0x7F come back unchanged.
  const std::string path = dir.write("mixed.log", std::string("one\r\ntwo\rthree\n\xC0\xFF\n\0after\n", 25));
  const LoadedText loaded = loadTextFile(path);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.lines, (TextLines{"one", "two", "three", "\xC0\xFF"}));
  EXPECT_EQ(loaded.error, "");

  // An empty file is a success with no lines, not an error.
  const LoadedText empty = loadTextFile(dir.write("empty.log", ""));
  ASSERT_TRUE(empty.ok) << empty.error;
  EXPECT_TRUE(empty.lines.empty());
}

TEST(LoadTextFile, ReadsALargeFileCompletely) {
  const TempDir dir;
  std::string content;
  constexpr int kLines = 200000;
  // Each line is "line N" ended by CR LF, and a final "last" has no break, so kLines + 1 lines are
  // expected; checking a middle line and the last catches a read that stops early or drops the
  // tail.
  for (int i = 0; i < kLines; ++i) content += "line " + std::to_string(i) + "\r\n";
  content += "last";
  const LoadedText loaded = loadTextFile(dir.write("large.log", content));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  ASSERT_EQ(loaded.lines.size(), kLines + 1u);
  EXPECT_EQ(loaded.lines[12345], "line 12345");
  EXPECT_EQ(loaded.lines.back(), "last");
}

TEST(LoadTextFile, FailsWithTheSystemReasonForMissingFilesAndFolders) {
  const TempDir dir;
  const LoadedText missing = loadTextFile(dir / "missing.log");
  EXPECT_FALSE(missing.ok);
  // The error is the system's own message text, compared literally, and a failed load carries no
  // lines.
  EXPECT_EQ(missing.error, "No such file or directory");
  EXPECT_TRUE(missing.lines.empty());

  const LoadedText folder = loadTextFile(dir.mkdir("folder.log"));
  EXPECT_FALSE(folder.ok);
  EXPECT_EQ(folder.error, "Is a directory");
}

TEST(LoadTextFile, RefusesAFifoWithoutWaitingForAWriter) {
  const TempDir dir;
  const std::string fifo = dir / "pipe.log";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading can block until a writer appears, so the load runs on another
  // thread and gets ten seconds.
  auto loading = std::async(std::launch::async, [&] { return loadTextFile(fifo); });
  if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Release the blocked reader so that the test can end.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // Opening the write end with O_NONBLOCK succeeds once a reader waits, which lets the blocked
    // open return; without it the future's destructor would wait for the thread for ever.
    if (writer >= 0) ::close(writer);
    FAIL() << "loading a FIFO blocked";
  }
  const LoadedText loaded = loading.get();
  EXPECT_FALSE(loaded.ok);
  EXPECT_FALSE(loaded.error.empty());
}

TEST(LoadTextFile, FailsWithTheSystemReasonForAnUnreadableFile) {
  const TempDir dir;
  const std::string path = dir.write("secret.log", "text\n");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);  // others may pass through the folder
  // Mode 0 removes every permission, but root could still read the file, so the load runs inside
  // WithoutRootPrivilege.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  LoadedText loaded;
  {
    const WithoutRootPrivilege unprivileged;
    loaded = loadTextFile(path);
  }
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.error, "Permission denied");
}

// Seconds since the epoch of a local date and time.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 15 March 2024 becomes 124 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies on that date, so the result matches the
  // wall-clock time given.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

void setModificationTime(const std::string& path, std::time_t seconds) {
  // Access and modification times are both set to the same whole second.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(FileExists, NeedsARegularFileWrittenBetween1980And2107LocalTime) {
  const TempDir dir;
  const std::string path = dir.write("file.log", "x");
  EXPECT_TRUE(fileExists(path));

  struct Case {
    const char* name;
    std::time_t modified;
    bool exists;
  };
  // The cases sit one second on each side of each bound in local time: 1979-12-31 23:59:59 is
  // refused and 1980-01-01 00:00:00 accepted, 2107-12-31 23:59:59 accepted and 2108-01-01 00:00:00
  // refused.
  const std::vector<Case> cases = {
      {"1970", localTime(1970, 6, 1, 12, 0, 0), false},
      {"last second of 1979", localTime(1979, 12, 31, 23, 59, 59), false},
      {"first second of 1980", localTime(1980, 1, 1, 0, 0, 0), true},
      {"2024", localTime(2024, 3, 15, 10, 30, 0), true},
      {"last second of 2107", localTime(2107, 12, 31, 23, 59, 59), true},
      {"first second of 2108", localTime(2108, 1, 1, 0, 0, 0), false},
      {"2110", localTime(2110, 6, 1, 12, 0, 0), false},
  };
  for (const auto& c : cases) {
    // The same file is reused, and each case rewrites only its time before the check.
    setModificationTime(path, c.modified);
    EXPECT_EQ(fileExists(path), c.exists) << c.name;
  }
}

TEST(FileExists, IsFalseForFoldersMissingPathsAndSpecialFiles) {
  const TempDir dir;
  EXPECT_FALSE(fileExists(dir.mkdir("folder")));
  EXPECT_FALSE(fileExists(dir / "missing.log"));
  EXPECT_FALSE(fileExists(""));
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO exists but is not a regular file, so it does not count.
  EXPECT_FALSE(fileExists(fifo));
}

TEST(FolderExists, IsTrueOnlyForAnExistingFolder) {
  const TempDir dir;
  EXPECT_TRUE(folderExists(dir.mkdir("folder")));
  // The temporary folder itself counts as an existing folder, as does a new subfolder.
  EXPECT_TRUE(folderExists(dir.path()));
  EXPECT_FALSE(folderExists(dir.write("file.log", "x")));
  EXPECT_FALSE(folderExists(dir / "missing"));
  EXPECT_FALSE(folderExists(""));
}

}  // namespace
}  // namespace quintrel

/*
 * Tests moving files to the freedesktop trash on POSIX. This covers the home trash under
 * XDG_DATA_HOME or HOME, the files and info folders with their .trashinfo records, numbered names
 * when names clash, long names and paths, trash folders at the top of a volume, and plain
 * deletion. TrashTest points XDG_DATA_HOME and HOME into a temporary folder, so the user's own
 * trash is never touched. The file also defines its own renameat2 and linkat. These refuse calls
 * while the two global flags say so and otherwise pass each call to the kernel through syscall.
 * FileSystemWithoutNoReplaceRename sets those flags for its lifetime.
 */
#include "platform/trash.h"
#include "platform/trash_freedesktop_posix.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "tests/platform/support/read_only_folder.h"
#include "tests/platform/support/scoped_env.h"
#include "tests/platform/support/temp_dir.h"

namespace fs = std::filesystem;
using quintrel::moveToTrash;
using quintrel::test::ReadOnlyFolder;
using quintrel::test::ScopedEnv;
using quintrel::test::TempDir;

namespace {

// Whole file as raw bytes, used to compare contents and records.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Whether text contains part; the failure message shows both.
testing::AssertionResult contains(const std::string& text, const std::string& part) {
  // An AssertionResult lets EXPECT_TRUE print both strings when the part is not found.
  if (text.find(part) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << text << "\" does not contain \"" << part << "\"";
}

// lstat does not follow links, so a link counts as existing whatever it points to.
bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Plays a file system that refuses the rename which never replaces (with EINVAL, as some network
// and FUSE file systems do) and, when told, hard links as well. Every other call reaches the system.
std::atomic<bool> noReplaceRenameRefused{false};
// Both flags are off except while a FileSystemWithoutNoReplaceRename lives.
std::atomic<bool> hardLinksRefused{false};

class FileSystemWithoutNoReplaceRename {
 public:
  // The constructor turns the refusals on and the destructor turns both off, so the fake lasts
  // only as long as the object's scope.
  explicit FileSystemWithoutNoReplaceRename(bool withoutHardLinks) {
    noReplaceRenameRefused = true;
    hardLinksRefused = withoutHardLinks;
  }
  ~FileSystemWithoutNoReplaceRename() {
    noReplaceRenameRefused = false;
    hardLinksRefused = false;
  }
};

}  // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  // Only renames that ask for RENAME_NOREPLACE are refused, and ordinary renames still succeed, so
  // the code under test must fall back to another way that still never replaces a file.
  if ((flags & RENAME_NOREPLACE) && noReplaceRenameRefused) {
    errno = EINVAL;
    return -1;
  }
  // The kernel is called through syscall, so the call does not come back into this function.
  return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  if (hardLinksRefused) {
    // With hard links refused as well, the fallback cannot rely on link and unlink either.
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
}

namespace {

class TrashTest : public testing::Test {
 protected:
  TempDir tmp;
  // Members are built in order, so tmp exists before the two variables and the trash path are made
  // from it; the home trash must then be tmp/data/Trash.
  ScopedEnv dataHome{"XDG_DATA_HOME", tmp / "data"};
  ScopedEnv home{"HOME", tmp / "home"};
  std::string trash = tmp / "data/Trash";
};

TEST_F(TrashTest, FileLandsInTrashWithRecordOfItsEncodedPath) {
  // A name with a space, a percent sign and a non-ASCII letter exercises the encoding of the
  // recorded path.
  const std::string source = tmp.write("logs/a b%ü.log", "content");

  const auto result = moveToTrash(source);

  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_FALSE(exists(source));
  // The file keeps its name inside files, and its record is named after it with .trashinfo added.
  EXPECT_EQ(result.trashedPath, trash + "/files/a b%ü.log");
  EXPECT_EQ(readFile(result.trashedPath), "content");
  EXPECT_EQ(result.infoPath, trash + "/info/a b%ü.log.trashinfo");
  // The recorded path is percent-encoded byte by byte: the space becomes %20, % becomes %25, and
  // the two UTF-8 bytes of ü become %C3%BC.
  const std::string expectedPath = tmp.path() + "/logs/a%20b%25%C3%BC.log";
  // The record must be exactly the header, the Path line and the DeletionDate line, with the date
  // given to the second and no zone.
  const std::regex record("\\[Trash Info\\]\nPath=" + expectedPath +
                          "\nDeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n");
  EXPECT_TRUE(std::regex_match(readFile(result.infoPath), record)) << readFile(result.infoPath);
  // The trash folder and both of its subfolders are made with mode 0700.
  for (const char* folder : {"", "/files", "/info"}) {
    struct stat info {};
    ASSERT_EQ(::stat((trash + folder).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
}

TEST_F(TrashTest, RelativePathIsRecordedFromItsRealFolder) {
  const std::string source = tmp.write("logs/x.log", "");
  tmp.mkdir("other");
  const fs::path before = fs::current_path();
  fs::current_path(tmp / "other");
  // The relative path goes through ".." and "." from another folder, and the record must hold the
  // absolute path with those parts resolved.
  const auto result = moveToTrash("../logs/./x.log");
  // The folder is restored before any ASSERT, so a failing check cannot leave the process in the
  // other folder.
  fs::current_path(before);

  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_FALSE(exists(source));
  EXPECT_TRUE(contains(readFile(result.infoPath), "\nPath=" + tmp.path() + "/logs/x.log\n"));
}

TEST_F(TrashTest, SameNamesGetNumberedNamesAndRecordsOfTheirOwn) {
  std::vector<std::string> trashed;
  for (const char* folder : {"one", "two", "three"}) {
    const auto result = moveToTrash(tmp.write(std::string(folder) + "/app.log", folder));
    ASSERT_TRUE(result.ok) << result.error;
    trashed.push_back(result.trashedPath);
    EXPECT_TRUE(contains(readFile(result.infoPath), "/" + std::string(folder) + "/app.log\n"));
  }
  // The second and third files of the same name get .2 and .3 after the full name, extension
  // included, and each gets its own record.
  EXPECT_EQ(trashed, (std::vector<std::string>{trash + "/files/app.log", trash + "/files/app.log.2",
                                                trash + "/files/app.log.3"}));
  EXPECT_EQ(readFile(trash + "/files/app.log.2"), "two");
  EXPECT_TRUE(exists(trash + "/info/app.log.3.trashinfo"));
}

TEST_F(TrashTest, StrayFileInTrashIsNeverReplaced) {
  // A file in files without a record still takes its name: the new file becomes app.log.2, the
  // older file stays, and no record is made for it.
  tmp.write("data/Trash/files/app.log", "older");
  const auto result = moveToTrash(tmp.write("logs/app.log", "newer"));

  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.trashedPath, trash + "/files/app.log.2");
  EXPECT_EQ(readFile(trash + "/files/app.log"), "older");
  EXPECT_FALSE(exists(trash + "/info/app.log.trashinfo"));
}

TEST_F(TrashTest, WithoutARenameThatNeverReplacesAFileInTheTrashIsStillNeverReplaced) {
  // The test runs twice, first with only the no-replace rename refused and then with hard links
  // refused too; both times the move must pick .2 and leave the older file unchanged.
  for (const bool withoutHardLinks : {false, true}) {
    SCOPED_TRACE(withoutHardLinks ? "no hard links either" : "hard links");
    const std::string name = withoutHardLinks ? "b.log" : "a.log";
    tmp.write("data/Trash/files/" + name, "older");  // its record is missing
    const std::string source = tmp.write("logs/" + name, "newer");
    // The fake is made after the setup writes, so only moveToTrash meets the refused calls.
    const FileSystemWithoutNoReplaceRename fileSystem(withoutHardLinks);

    const auto result = moveToTrash(source);

    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.trashedPath, trash + "/files/" + name + ".2");
    EXPECT_EQ(readFile(result.trashedPath), "newer");
    EXPECT_EQ(readFile(trash + "/files/" + name), "older");
    EXPECT_FALSE(exists(source));
    EXPECT_FALSE(exists(trash + "/info/" + name + ".trashinfo"));
  }
}

TEST_F(TrashTest, PathOfOverThreeHundredCharactersIsTrashedWhole) {
  std::string relative;
  // Eight folders of 40 letters and a 60-letter name make 8 × 41 + 64 = 392 bytes below tmp, well
  // over 300.
  for (int i = 0; i < 8; ++i) relative += std::string(40, static_cast<char>('a' + i)) + "/";
  relative += std::string(60, 'z') + ".log";
  const std::string source = tmp.write(relative, "deep");
  ASSERT_GT(source.size(), 300u);

  const auto result = moveToTrash(source);

  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_FALSE(exists(source));
  EXPECT_EQ(readFile(result.trashedPath), "deep");
  EXPECT_TRUE(contains(readFile(result.infoPath), "\nPath=" + source + "\n"));
}

TEST_F(TrashTest, NameTooLongForItsRecordIsShortenedWithoutSplittingCharacters) {
  std::string name;
  for (int i = 0; i < 127; ++i) name += "я";  // 254 bytes, the longest name the system allows
  const std::string source = tmp.write("logs/" + name, "long");

  const auto result = moveToTrash(source);

  ASSERT_TRUE(result.ok) << result.error;
  const std::string trashedName = fs::path(result.trashedPath).filename().string();
  // The trashed name is cut to 244 bytes, so that with ".trashinfo" (10 bytes) the record's name
  // is 254 bytes; 244 is even, so no two-byte letter is split.
  EXPECT_EQ(trashedName, name.substr(0, 244));
  EXPECT_EQ(fs::path(result.infoPath).filename().string(), trashedName + ".trashinfo");
  // The record still holds the full name, not the shortened one, encoded.
  EXPECT_TRUE(contains(readFile(result.infoPath), "/logs/" + quintrel::trash::encodeRecordedPath(name) + "\n"));
}

TEST_F(TrashTest, HomeTrashLocation) {
  struct Case {
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::string expected;  // empty: no trash
  };
  // An absolute XDG_DATA_HOME is used as given. When it is unset, empty or relative,
  // HOME/.local/share is used. Without an absolute HOME there is no trash and an error is set.
  const Case cases[] = {
      {tmp / "data", tmp / "home", tmp / "data/Trash"},
      {std::nullopt, tmp / "home", tmp / "home/.local/share/Trash"},
      {"", tmp / "home", tmp / "home/.local/share/Trash"},
      {"relative/data", tmp / "home", tmp / "home/.local/share/Trash"},
      {std::nullopt, std::nullopt, ""},
      {std::nullopt, "", ""},
      {"relative/data", "relative/home", ""},
  };
  for (const Case& c : cases) {
    // Each case sets or clears both variables for its own iteration only.
    ScopedEnv dataHomeCase("XDG_DATA_HOME", c.dataHome);
    ScopedEnv homeCase("HOME", c.home);
    const auto found = quintrel::trash::homeTrash();
    EXPECT_EQ(found.path, c.expected) << c.dataHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
    // The error is empty exactly when a trash path was found.
    EXPECT_EQ(found.error.empty(), !c.expected.empty());
  }
}

TEST_F(TrashTest, WithoutHomeFolderFileStaysAndNothingIsMadeInCurrentFolder) {
  const std::string source = tmp.write("logs/a.log", "keep");
  const std::string cwd = tmp.mkdir("cwd");
  ScopedEnv noDataHome("XDG_DATA_HOME", std::nullopt);
  ScopedEnv noHome("HOME", std::nullopt);
  const fs::path before = fs::current_path();
  fs::current_path(cwd);
  const auto result = moveToTrash(source);
  fs::current_path(before);

  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(readFile(source), "keep");
  // With no home folder, the trash must not be created relative to the current folder, so that
  // folder stays empty.
  EXPECT_TRUE(fs::is_empty(cwd));
}

TEST_F(TrashTest, FailuresLeaveTheFileInPlaceAndNoRecord) {
  const std::string blocker = tmp.write("blocker", "a regular file");
  {
    // A path below a regular file cannot become a folder, so making the trash fails with the "Not
    // a directory" message and the source stays where it was.
    ScopedEnv unusableDataHome("XDG_DATA_HOME", blocker + "/data");
    const std::string source = tmp.write("logs/a.log", "keep");
    const auto result = moveToTrash(source);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(contains(result.error, "Not a directory"));
    EXPECT_EQ(readFile(source), "keep");
  }
  {
    const std::string folder = tmp.mkdir("logs/folder");
    const auto result = moveToTrash(folder);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(fs::is_directory(folder));
  }
  EXPECT_FALSE(moveToTrash(tmp / "logs/missing.log").ok);
  EXPECT_FALSE(moveToTrash("").ok);
  // No failure leaves a record: the info folder is either missing or empty.
  EXPECT_FALSE(exists(trash + "/info") && !fs::is_empty(trash + "/info"));
}

TEST_F(TrashTest, FileInReadOnlyFolderStaysAndLeavesNoRecord) {
  const std::string source = tmp.write("locked/a.log", "keep");
  ReadOnlyFolder locked(tmp / "locked");
  // The test is skipped when the folder cannot be made read-only for the current user.
  if (!locked.effective()) GTEST_SKIP() << "this system cannot make a folder read-only for this user";

  const auto result = moveToTrash(source);

  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(readFile(source), "keep");
  // The trash folders exist but stay empty: nothing is put in files or info when the move fails.
  EXPECT_TRUE(fs::is_empty(trash + "/info"));
  EXPECT_TRUE(fs::is_empty(trash + "/files"));
}

TEST(TrashRecordedPath, KeepsUnreservedCharactersAndEncodesTheRest) {
  // Letters, digits, the slash and -_.!~*'() stay as they are.
  EXPECT_EQ(quintrel::trash::encodeRecordedPath("/Logs/a-b_c.d!~*'()09.log"), "/Logs/a-b_c.d!~*'()09.log");
  EXPECT_EQ(quintrel::trash::encodeRecordedPath("/a b/%#?:;=&+,$\\"), "/a%20b/%25%23%3F%3A%3B%3D%26%2B%2C%24%5C");
  // Each byte is encoded on its own in upper-case hex, whether or not the bytes form valid UTF-8.
  EXPECT_EQ(quintrel::trash::encodeRecordedPath("/\xD1\x8F\xFF\x01"), "/%D1%8F%FF%01");
}

TEST(TopDirectoryTrash, ChoosesSharedTrashOnlyWhenItIsAStickyRealFolder) {
  const unsigned uid = ::getuid();
  const std::string own = ".Trash-" + std::to_string(uid);
  const std::string shared = ".Trash/" + std::to_string(uid);
  struct Case {
    const char* setup;
    std::string expected;
  };
  // The shared .Trash/uid is chosen only when .Trash is a real folder with the sticky bit. A plain
  // folder, a link to a sticky folder and a regular file all fall back to .Trash-uid.
  const Case cases[] = {{"none", own}, {"sticky", shared}, {"plain", own}, {"link to sticky", own}, {"file", own}};
  for (const Case& c : cases) {
    TempDir top;
    const std::string setup = c.setup;
    if (setup == "sticky" || setup == "plain") {
      // 01777 has the sticky bit and 0777 does not; the two setups differ only in that bit.
      top.mkdir(".Trash");
      ::chmod((top / ".Trash").c_str(), setup == "sticky" ? 01777 : 0777);
    } else if (setup == "link to sticky") {
      top.mkdir("elsewhere");
      ::chmod((top / "elsewhere").c_str(), 01777);
      fs::create_directory_symlink(top / "elsewhere", top / ".Trash");
    } else if (setup == "file") {
      top.write(".Trash", "");
    }

    const auto found = quintrel::trash::topDirectoryTrash(top.path(), uid);

    EXPECT_EQ(found.path, top / c.expected) << setup;
    struct stat info {};
    // lstat means the chosen path must itself be a folder, not a link to one, and it must have
    // been made with mode 0700.
    ASSERT_EQ(::lstat(found.path.c_str(), &info), 0) << setup;
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << setup;
  }
}

TEST(TopDirectoryTrash, RefusesOwnTrashThatIsNotAFolder) {
  TempDir top;
  top.write(".Trash-" + std::to_string(::getuid()), "");
  // When .Trash-uid exists but is a file, there is no fallback: the path is empty and an error is
  // set.
  const auto found = quintrel::trash::topDirectoryTrash(top.path(), ::getuid());
  EXPECT_TRUE(found.path.empty());
  EXPECT_FALSE(found.error.empty());
}

TEST(TrashIntoDirectory, VolumeTrashRecordsTheGivenPath) {
  TempDir top;
  const std::string source = top.write("logs/a.log", "x");
  // The third argument is written to the record as given, relative to the volume's top.
  const auto result = quintrel::trash::moveIntoTrash(source, top / ".Trash-0", "logs/a.log");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.trashedPath, top / ".Trash-0/files/a.log");
  EXPECT_TRUE(contains(readFile(result.infoPath), "\nPath=logs/a.log\n"));
}

TEST(DeleteFile, DeletesFilesOnlyAndReportsWhy) {
  TempDir tmp;
  const std::string file = tmp.write("a.log", "x");
  const std::string folder = tmp.mkdir("folder");

  const auto deleted = quintrel::deleteFile(file);
  EXPECT_TRUE(deleted.ok) << deleted.error;
  EXPECT_FALSE(exists(file));

  const auto refused = quintrel::deleteFile(folder);
  EXPECT_FALSE(refused.ok);
  // A folder is refused with the "Is a directory" message, and deleting the same file a second
  // time reports it missing.
  EXPECT_TRUE(contains(refused.error, "Is a directory"));
  EXPECT_TRUE(fs::is_directory(folder));

  const auto missing = quintrel::deleteFile(file);
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(contains(missing.error, "No such file"));
}

}  // namespace

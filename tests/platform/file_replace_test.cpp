// Replacing a file whole, the INI files read and updated through it, and where the tool keeps its
// files.
#include "platform/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/ini_file.h"
#include "platform/data_folder.h"
#include "tests/platform/support/file_contents.h"
#include "tests/platform/support/scoped_env.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/platform/support/without_root.h"

namespace quintrel {
namespace {

namespace fs = std::filesystem;
using test::namesIn;
using test::readWholeFile;
using test::ScopedEnv;
using test::TempDir;
using test::WithoutRootPrivilege;

// lstat reports the link itself rather than its target, and the mask keeps the permission, setuid,
// setgid and sticky bits while dropping the file type. A failed lstat is recorded as a test
// failure, and the zeroed mode is still returned.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class FileReplaceTest : public ::testing::Test {
 protected:
  // 0711 lets any user pass through the temporary folder without listing it, which the
  // unprivileged sections need in order to reach what is handed over inside it.
  void SetUp() override { ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0); }
  TempDir dir;
};

TEST_F(FileReplaceTest, ReplacesTheWholeFileKeepingItsPermissionsAndItsLink) {
  const std::string folder = dir.mkdir("data");
  const std::string path = folder + "/Settings.ini";
  // The file does not exist yet, so this first call creates it, and the CR LF bytes go in
  // unchanged.
  ASSERT_TRUE(replaceFileContent(path, "first\r\n").ok);
  EXPECT_EQ(readWholeFile(path), "first\r\n");

  // The second replacement must keep this 0640 rather than the mode the file was created with.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const ReplaceResult second = replaceFileContent(path, "second");
  EXPECT_TRUE(second.ok) << second.error;
  EXPECT_EQ(readWholeFile(path), "second");
  EXPECT_EQ(modeOf(path), 0640u);

  const std::string link = folder + "/link.ini";
  // Writing through the link must change the target and leave the link a link. The two names then
  // prove that no temporary file is left behind and that the link was not turned into a regular
  // file.
  fs::create_symlink(path, link);
  ASSERT_TRUE(replaceFileContent(link, "through the link").ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readWholeFile(path), "through the link");
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"Settings.ini", "link.ini"}));
}

TEST_F(FileReplaceTest, ARefusedWriteLeavesTheOldFileAndNoTemporaryFile) {
  // folderMode and fileMode are set before the attempt, and reason is the system's message for the
  // refused write.
  struct Case {
    const char* what;
    mode_t folderMode;
    mode_t fileMode;
    const char* reason;
  };
  for (const Case c : {Case{"read-only file", 0755, 0444, "Permission denied"},
                       Case{"read-only folder", 0555, 0644, "Permission denied"}}) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder so that the modes of one case cannot reach the next.
    TempDir fresh;
    ASSERT_EQ(::chmod(fresh.path().c_str(), 0711), 0);
    const std::string folder = fresh.mkdir("data");
    const std::string path = fresh.write("data/Settings.ini", "old");
    // Both combinations must be refused: a read-only file in a writable folder, and a writable
    // file in a folder that cannot take a new entry.
    WithoutRootPrivilege::handOver(path, c.fileMode);
    WithoutRootPrivilege::handOver(folder, c.folderMode);
    ReplaceResult result;
    {
      // Root ignores mode bits, so only the attempt runs without that privilege; the scope ends
      // before the file is read back.
      const WithoutRootPrivilege unprivileged;
      result = replaceFileContent(path, "new");
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.reason);
    EXPECT_EQ(readWholeFile(path), "old");
    // Only the original name remains, so the refused write left no partial or temporary file.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Settings.ini"});
  }

  // A path whose folder is missing fails with that folder's error, and no folder is created for
  // it.
  const ReplaceResult missingFolder = replaceFileContent(dir / "missing/Settings.ini", "new");
  EXPECT_FALSE(missingFolder.ok);
  EXPECT_EQ(missingFolder.error, "No such file or directory");
  // A folder standing at the path is refused and stays a folder.
  const ReplaceResult aFolder = replaceFileContent(dir.mkdir("Settings.ini"), "new");
  EXPECT_FALSE(aFolder.ok);
  EXPECT_TRUE(fs::is_directory(dir / "Settings.ini"));
}

TEST_F(FileReplaceTest, AnIniUpdateReadsAMissingFileAsEmptyAndLeavesAnUnreadableOneAlone) {
  const std::string folder = dir.mkdir("data");
  const std::string path = folder + "/a.ini";
  // A missing file reads as a success flagged missing, so the first update starts from an empty
  // INI and creates the file.
  const IniReadResult missing = readIniFile(path);
  EXPECT_TRUE(missing.ok);
  EXPECT_TRUE(missing.missing);
  EXPECT_TRUE(updateIniFile(path, [](IniFile& file) { file.writeString("S", "k", "v"); }).ok);
  EXPECT_EQ(readWholeFile(path), "[S]\r\nk=v\r\n");
  // A later update keeps k and adds j after it in the same section.
  EXPECT_TRUE(updateIniFile(path, [](IniFile& file) { file.writeString("S", "j", "w"); }).ok);
  EXPECT_EQ(readWholeFile(path), "[S]\r\nk=v\r\nj=w\r\n");

  // A value no line can hold fails the update and leaves the file.
  const IniWriteResult refused = updateIniFile(path, [](IniFile& file) { file.writeString("S", "k", "a\nb"); });
  // The refused value must give an error text and leave both earlier lines as they were.
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.error.empty());
  EXPECT_EQ(readWholeFile(path), "[S]\r\nk=v\r\nj=w\r\n");

  WithoutRootPrivilege::handOver(folder, 0755);
  WithoutRootPrivilege::handOver(path, 0200);  // writable, not readable: what it holds would be lost
  IniWriteResult unreadable;
  IniReadResult read;
  {
    const WithoutRootPrivilege unprivileged;
    // A file that cannot be read must be told apart from a missing one, so the update refuses
    // instead of starting empty.
    read = readIniFile(path);
    unreadable = updateIniFile(path, [](IniFile& file) { file.writeString("S", "k", "new"); });
  }
  EXPECT_FALSE(read.ok);
  EXPECT_FALSE(read.missing);
  EXPECT_FALSE(unreadable.ok);
  EXPECT_EQ(unreadable.error, "Permission denied");
  EXPECT_EQ(readWholeFile(path), "[S]\r\nk=v\r\nj=w\r\n");
}

TEST_F(FileReplaceTest, ToolFilesStayBesideAWritableExecutableAndGoToTheUserConfigOtherwise) {
  const std::string writable = dir.mkdir("bin");
  const std::string readOnly = dir.mkdir("usr/bin");
  WithoutRootPrivilege::handOver(writable, 0755);
  WithoutRootPrivilege::handOver(readOnly, 0555);
  // HOME points into the temporary folder so that every fallback lands there.
  ScopedEnv home("HOME", dir / "home");
  std::string besideExecutable, configured, unset, relative;
  {
    const WithoutRootPrivilege unprivileged;
    besideExecutable = toolDataFolder(writable);
    // Each later ScopedEnv overrides the one before it inside this scope, and all of them are
    // restored when it ends.
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    configured = toolDataFolder(readOnly);
    ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    unset = toolDataFolder(readOnly);
    // A relative XDG_CONFIG_HOME is treated as unset and falls back to HOME/.config.
    ScopedEnv relativeConfig("XDG_CONFIG_HOME", "config");
    relative = toolDataFolder(readOnly);
  }
  EXPECT_EQ(besideExecutable, writable);
  EXPECT_TRUE(fs::is_empty(writable));  // the probe is gone
  EXPECT_EQ(configured, dir / "config/morvane-quintrel");
  EXPECT_EQ(unset, dir / "home/.config/morvane-quintrel");
  EXPECT_EQ(relative, dir / "home/.config/morvane-quintrel");
  EXPECT_FALSE(fs::exists(dir / "config"));  // nothing is created
}

}  // namespace
}  // namespace quintrel

// Removing files through the shell's file operation, without any of the shell's boxes.
#include "platform/trash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/platform/support/temp_dir.h"
#include "tests/platform/support/win_files.h"

namespace quintrel {
namespace {

using test::TempDir;
using test::wide;

// A path exists when GetFileAttributesW finds it, file or folder; the name goes through wide, so
// any Windows-1251 path can be checked.
bool exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Under Wine the recycle bin is the desktop's trash in $XDG_DATA_HOME, seen through drive Z:.
std::string wineTrashFile(const std::string& name) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME gives a place to look, and the empty result makes the tests
  // skip their checks on the trash's contents.
  if (!dataHome || dataHome[0] != '/') return {};
  std::string path = std::string("Z:") + dataHome + "/Trash/files/" + name;
  // Slashes become backslashes, so the Unix path reads as a Windows path on drive Z:.
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

TEST(ShellRemoval, LongPathsGoToTheRecycleBinWhole) {
  TempDir dir;
  // Deeper than the shell's old 128-character buffers: the whole path reaches it.
  std::string relative = "nested-folder";
  while ((dir.path() + "\\" + relative).size() < 200) relative += "\\nested-folder";
  dir.mkdir(relative);
  const std::string folder = dir.path() + "\\" + relative;
  // The process id in the name keeps files trashed by separate runs from clashing in a shared
  // trash.
  const std::string name = "recycled-" + std::to_string(GetCurrentProcessId()) + ".log";
  const std::string path = folder + "\\" + name;
  ASSERT_GT(path.size(), 200u);
  test::makeFile(wide(path), "content");
  const std::string sibling = folder + "\\stays.log";
  test::makeFile(wide(sibling), "content");

  const RemovalResult trashed = moveToTrash(path);
  EXPECT_TRUE(trashed.ok) << trashed.error;
  EXPECT_FALSE(exists(path));
  // A sibling in the same folder shows that only the named file was removed.
  EXPECT_TRUE(exists(sibling)) << "nothing but the one file";
  const std::string inTrash = wineTrashFile(name);
  if (!inTrash.empty()) {
    EXPECT_TRUE(exists(inTrash)) << inTrash;
  }

  const RemovalResult deleted = deleteFile(sibling);
  EXPECT_TRUE(deleted.ok) << deleted.error;
  EXPECT_FALSE(exists(sibling));
  if (!inTrash.empty()) {
    // deleteFile removes the file for good, so no file of that name reaches the trash.
    EXPECT_FALSE(exists(wineTrashFile("stays.log"))) << "deleted for good";
  }
}

TEST(ShellRemoval, FoldersAndMissingFilesAreRefused) {
  TempDir dir;
  dir.mkdir("folder");
  const std::string folder = dir.path() + "\\folder";
  for (const std::string& path : {folder, dir.path() + "\\missing.log", std::string()}) {
    // Both moveToTrash and deleteFile must refuse a folder, a missing file and an empty path, each
    // with a message.
    for (const RemovalResult& result : {moveToTrash(path), deleteFile(path)}) {
      EXPECT_FALSE(result.ok) << path;
      EXPECT_FALSE(result.error.empty()) << path;
    }
  }
  EXPECT_TRUE(exists(folder));
}

}  // namespace
}  // namespace quintrel

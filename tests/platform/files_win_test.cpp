// Reading, existence and whole-file replacement on Windows: sharing with other programs, attributes
// and names in the code page, through the profile files that use them.
#include <gtest/gtest.h>

#include <string>

#include "core/profile_file.h"
#include "core/text_file.h"
#include "platform/file_info.h"
#include "platform/read_only_file.h"
#include "tests/platform/support/file_contents.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/platform/support/win_files.h"

namespace quintrel {
namespace {

using test::TempDir;
using test::wide;

TEST(WindowsFiles, AFileAnotherProgramWritesDoesNotOpenOneItReadsDoes) {
  TempDir dir;
  const std::string path = dir.path() + "\\shared.log";
  test::makeFile(wide(path), "text");
  {
    const test::HeldForWriting held(wide(path));
    ReadOnlyFile file;
    EXPECT_FALSE(file.open(path));
    EXPECT_FALSE(file.missing());
    EXPECT_FALSE(readFileBytes(path).ok);
  }
  // This handle shares only reading, so readFileBytes succeeds only if it asks for read access
  // alone and shares reading.
  const HANDLE reader = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const FileBytes read = readFileBytes(path);
  CloseHandle(reader);
  EXPECT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.bytes, "text");

  // Devices are no files, whatever folder or extension they are named with.
  for (const std::string& device : {dir.path() + "\\nul.log", dir.path() + "\\CON"}) {
    ReadOnlyFile file;
    EXPECT_FALSE(file.open(device)) << device;
    EXPECT_FALSE(fileExists(device)) << device;
  }
}

TEST(WindowsFiles, ExistenceOfFilesAndFolders) {
  TempDir dir;
  const std::string file = dir.path() + "\\\xF4\xE0\xE9\xEB.txt";  // "файл.txt"
  // The Windows-1251 name reaches the system through wide(), and the hidden attribute must not
  // stop the file counting as a file.
  test::makeFile(wide(file), "x", FILE_ATTRIBUTE_HIDDEN);
  const std::string old = dir.path() + "\\old.txt";
  test::makeFile(wide(old), "x");
  // Last written in 1979: too old to count as a file.
  const HANDLE handle = CreateFileW(wide(old).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  SYSTEMTIME time{1979, 6, 0, 15, 12, 0, 0, 0};
  FILETIME written;
  ASSERT_TRUE(SystemTimeToFileTime(&time, &written));
  // Only the last-write time changes, because the creation and access times are passed as null.
  ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &written));
  CloseHandle(handle);

  EXPECT_TRUE(fileExists(file));
  EXPECT_FALSE(fileExists(old));
  EXPECT_FALSE(fileExists(dir.path()));
  EXPECT_FALSE(fileExists(dir.path() + "\\missing.txt"));
  EXPECT_TRUE(folderExists(dir.path()));
  // A trailing backslash still names the folder, while the empty path names none.
  EXPECT_TRUE(folderExists(dir.path() + "\\"));
  EXPECT_FALSE(folderExists(file));
  EXPECT_FALSE(folderExists(""));
}

TEST(WindowsFiles, ProfilesAreSavedWholeKeepingAttributesAndRefusedWhenReadOnlyOrHeld) {
  TempDir dir;
  // "Профиль.pfl" in Windows-1251.
  const std::string path = dir.path() + "\\\xCF\xF0\xEE\xF4\xE8\xEB\xFC.pfl";
  // The keys are Windows-1251 bytes, and the CR LF inside the description must survive the save
  // and load round trip.
  const Profile profile{{"*.log"}, {"\xCE\xD8\xC8\xC1\xCA\xC0"}, "a\r\nb", true, false};
  const IniWriteResult saved = saveProfileFile(path, profile);
  ASSERT_TRUE(saved.ok) << saved.error;
  const LoadedProfile loaded = loadProfileFile(path);
  ASSERT_EQ(loaded.status, LoadedProfile::Status::Loaded) << loaded.error;
  EXPECT_EQ(loaded.profile.keys, profile.keys);
  EXPECT_EQ(loaded.profile.description, profile.description);

  ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(saveProfileFile(path, Profile{{"*.txt"}, {}, "", false, false}).ok);
  // After a whole-file save, the attributes must be exactly the hidden one that was set before it.
  EXPECT_EQ(test::attributesOf(wide(path)), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(loadProfileFile(path).profile.masks, std::vector<std::string>{"*.txt"});

  const std::string before = test::contentOf(wide(path));
  ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(saveProfileFile(path, profile).ok);
  // The read-only attribute is cleared so that the next refusal comes only from the handle held
  // for writing.
  ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_NORMAL));
  {
    const test::HeldForWriting held(wide(path));
    EXPECT_FALSE(saveProfileFile(path, profile).ok);
  }
  // A non-empty snapshot makes the equality after both refused saves meaningful.
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(test::contentOf(wide(path)), before);
  // Neither refused save may leave a temporary file in the folder.
  EXPECT_EQ(test::namesIn(dir.path()).size(), 1u) << "no temporary file is left behind";
}

}  // namespace
}  // namespace quintrel

// The walker on Windows: attributes, listing order, names in the code page, abort, and folders
// that break off or lead back up the tree.
#include "platform/walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "core/mask.h"
#include "platform/folder_reader_win.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/platform/support/walker_abort.h"
#include "tests/platform/support/win_files.h"

namespace quintrel {
namespace {

using test::TempDir;
using test::wide;

NameFilter masksOf(const std::vector<std::string>& masks) {
  auto set = std::make_shared<const MaskSet>(masks);
  return [set](std::string_view name) { return set->matches(name); };
}

struct Recorded {
  std::vector<std::string> files;
  std::size_t progressCalls = 0;
};

Recorded walkAndRecord(FileWalker& walker, const std::string& root, const NameFilter& masks) {
  Recorded recorded;
  FileWalker::Callbacks callbacks;
  callbacks.progress = [&] { ++recorded.progressCalls; };
  callbacks.fileFound = [&](const std::string& path) { recorded.files.push_back(path); };
  walker.walk(root, masks, callbacks);
  return recorded;
}

// The names of a folder in the order the system lists them, without "." and "..".
std::vector<std::wstring> listing(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

class WindowsTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = wide(dir_.path());
    constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;
    constexpr DWORD kSystem = FILE_ATTRIBUTE_SYSTEM;
    for (const auto& [name, attributes] : std::vector<std::pair<std::wstring, DWORD>>{
             {L"a.log", 0}, {L"hs.log", kHidden | kSystem}, {L"h.log", kHidden}, {L"s.log", kSystem}, {L"b.txt", 0},
             {L"\u0416\u0443\u0440\u043D\u0430\u043B.log", 0}, {L"\u65E5\u672C.log", 0}}) {
      test::makeFile(root_ + L"\\" + name, "x", attributes);
    }
    for (const auto& [folder, attributes, file] : std::vector<std::tuple<std::wstring, DWORD, std::wstring>>{
             {L"sub", 0, L"c.log"}, {L"hsdir", kHidden | kSystem, L"x.log"}, {L"hdir", kHidden, L"y.log"},
             {L"sdir", kSystem, L"z.log"}}) {
      test::makeFolder(root_ + L"\\" + folder, attributes);
      test::makeFile(root_ + L"\\" + folder + L"\\" + file, "x");
    }
  }
  TempDir dir_;
  std::wstring root_;
};

TEST_F(WindowsTree, SkipsWhatIsHiddenAndSystemAndReportsInListingOrder) {
  FileWalker walker;
  const Recorded recorded = walkAndRecord(walker, dir_.path(), masksOf({"*.log"}));
  const std::string root = dir_.path() + "\\";
  // Names go to the tool in Windows-1251; a character the code page lacks comes as "?".
  const std::map<std::wstring, std::string> rootFiles = {
      {L"a.log", "a.log"}, {L"h.log", "h.log"}, {L"s.log", "s.log"},
      {L"\u0416\u0443\u0440\u043D\u0430\u043B.log", "\xC6\xF3\xF0\xED\xE0\xEB.log"}, {L"\u65E5\u672C.log", "??.log"}};
  const std::map<std::wstring, std::string> walkedFolders = {{L"sub", "sub\\c.log"}, {L"hdir", "hdir\\y.log"},
                                                             {L"sdir", "sdir\\z.log"}};
  // The root's files in the order the system lists them, then each folder entered in that order.
  std::vector<std::string> expected;
  for (const std::wstring& name : listing(root_)) {
    if (rootFiles.contains(name)) expected.push_back(root + rootFiles.at(name));
  }
  for (const std::wstring& name : listing(root_)) {
    if (walkedFolders.contains(name)) expected.push_back(root + walkedFolders.at(name));
  }
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(recorded.files, expected);
  EXPECT_EQ(walker.count(), expected.size());
  // The root's 11 entries and the three folders entered, three entries each, dots included.
  EXPECT_EQ(recorded.progressCalls, 13u + 3 * 3u);
}

TEST_F(WindowsTree, RootWithOrWithoutSeparatorAndCyrillicMasks) {
  for (const std::string& root : {dir_.path(), dir_.path() + "\\"}) {
    FileWalker walker;
    // The mask "ЖУРНАЛ.*" in Windows-1251 matches the name whatever its letter case.
    const Recorded recorded = walkAndRecord(walker, root, masksOf({"\xC6\xD3\xD0\xCD\xC0\xCB.*"}));
    EXPECT_EQ(recorded.files, std::vector<std::string>{dir_.path() + "\\\xC6\xF3\xF0\xED\xE0\xEB.log"}) << root;
  }
  FileWalker walker;
  EXPECT_TRUE(walkAndRecord(walker, dir_.path() + "\\missing", masksOf({"*"})).files.empty());
  EXPECT_EQ(walker.count(), 0u);
}

TEST_F(WindowsTree, AbortAtAnyProgressCallReportsExactlyTheFilesBeforeIt) {
  FileWalker walker;
  test::expectAbortAtEveryProgressCall(walker, dir_.path(), masksOf({"*.log"}), 8u);
}

// Folders given by the test: a listing that breaks off after some entries, and a folder whose
// identity is one of its ancestors' (a junction back up the tree).
class ScriptedReader : public FolderReader {
 public:
  struct Folder {
    std::vector<Entry> entries;
    std::size_t breaksAfter = static_cast<std::size_t>(-1);
    std::uint64_t id;
  };
  std::map<std::string, Folder> folders;

  bool list(const std::string& folder, const std::function<bool(Entry& entry)>& take) const override {
    const auto found = folders.find(folder);
    if (found == folders.end()) return false;
    std::size_t given = 0;
    for (Entry entry : found->second.entries) {
      if (given++ == found->second.breaksAfter) return false;
      if (!take(entry)) return true;
    }
    return true;
  }
  bool identify(const std::string& folder, FolderId& id) const override {
    const auto found = folders.find(folder);
    if (found == folders.end()) return false;
    id = {1, found->second.id};
    return true;
  }
};

TEST(WindowsWalker, UsesABrokenListingAsFarAsItGoesAndNeverWalksALoop) {
  constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
  auto reader = std::make_shared<ScriptedReader>();
  reader->folders["R:\\"] = {{{".", kFolder}, {"..", kFolder}, {"a.log", 0}, {"up", kFolder}, {"gone", kFolder}, {"b.log", 0}}, 4, 1};
  // The listing breaks off after four entries, which are still used; "up" is the root again.
  reader->folders["R:\\up\\"] = {{{"c.log", 0}, {"again", kFolder}}, static_cast<std::size_t>(-1), 1};
  FileWalker walker(reader);
  const Recorded recorded = walkAndRecord(walker, "R:", masksOf({"*.log"}));
  EXPECT_EQ(recorded.files, std::vector<std::string>{"R:\\a.log"});
  EXPECT_EQ(recorded.progressCalls, 4u);

  reader->folders["R:\\"].breaksAfter = static_cast<std::size_t>(-1);
  reader->folders["R:\\up\\"].id = 2;
  reader->folders["R:\\up\\again\\"] = {{{"d.log", 0}}, static_cast<std::size_t>(-1), 1};
  const Recorded deeper = walkAndRecord(walker, "R:\\", masksOf({"*.log"}));
  EXPECT_EQ(deeper.files, (std::vector<std::string>{"R:\\a.log", "R:\\b.log", "R:\\up\\c.log"}));
}

}  // namespace
}  // namespace quintrel

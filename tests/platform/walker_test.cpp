/*
 * Tests FileWalker, which walks a folder tree. It calls progress for each listed entry and
 * fileFound for each regular file, or link to one, whose name the filter accepts, and it counts
 * reported files. expectedWalk builds the order a walk must give from readdir itself, so the
 * checks do not depend on how a given file system orders its listings. The tests cover aborts from
 * a callback and from another thread, walks requested during a walk, special files and links, and
 * a tree deeper than any path may be long. FolderReader subclasses passed to the FileWalker
 * constructor stand in for folders that cannot be opened, listings that break off, and listings of
 * a million entries.
 */
#include "platform/walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/mask.h"
#include "platform/folder_reader_posix.h"
#include "tests/platform/support/temp_dir.h"
#include "tests/platform/support/walker_abort.h"

namespace quintrel {
namespace {

using test::TempDir;

// The walk's name filter for a list of masks.
NameFilter masksOf(const std::vector<std::string>& masks) {
  // The parsed mask set is shared: every copy of the filter uses the same set, and the lambda
  // keeps it alive.
  auto set = std::make_shared<const MaskSet>(masks);
  return [set](std::string_view name) { return set->matches(name); };
}

// The names of a folder as readdir gives them, "." and ".." included.
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) throw std::runtime_error("cannot list " + folder);
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

bool endsWithLog(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // The tail is compared without regard to case, so C.LOG counts, as it does for the "*.log" mask
  // in these tests.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".log";
}

// What a walk with the mask "*.log" must give, built recursively from readdir's own order:
// a folder's files first, then each subfolder in turn.
void expectedWalk(const std::string& folderPath, std::vector<std::string>& files, std::size_t& entries) {
  const std::vector<std::string> names = listing(folderPath);
  // Every listed name is counted, dots included, to match the one progress call per entry.
  entries += names.size();
  std::vector<std::string> subfolders;
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    struct stat info;
    // stat follows links, so a link to a folder is walked and a link to a file is collected;
    // folderPath already ends with a slash.
    if (stat((folderPath + name).c_str(), &info) != 0) continue;
    // Files are collected before any subfolder is entered.
    if (S_ISREG(info.st_mode) && endsWithLog(name)) files.push_back(folderPath + name);
    if (S_ISDIR(info.st_mode)) subfolders.push_back(name);
  }
  for (const std::string& name : subfolders) expectedWalk(folderPath + name + "/", files, entries);
}

struct Recorded {
  std::vector<std::string> files;
  std::vector<std::uint64_t> countAtReport;
  std::size_t progressCalls = 0;
};

Recorded walkAndRecord(FileWalker& walker, const std::string& root, const NameFilter& masks = masksOf({"*.log"})) {
  Recorded recorded;
  FileWalker::Callbacks callbacks;
  // progress only counts calls; fileFound records the path and the walker's count at that moment.
  callbacks.progress = [&] { ++recorded.progressCalls; };
  callbacks.fileFound = [&](const std::string& path) {
    recorded.files.push_back(path);
    recorded.countAtReport.push_back(walker.count());
  };
  walker.walk(root, masks, callbacks);
  return recorded;
}

// Each entry of /proc/self/fd is an open descriptor, plus the dots and the one opendir holds;
// comparing two counts cancels those out.
std::size_t openDescriptors() { return listing("/proc/self/fd").size(); }

class WalkerTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // Eight names match "*.log" ignoring case (a, C, c, d, e, f, h and z), and the empty folder
    // adds entries but no files.
    for (const char* file : {"a.log", "b.txt", "C.LOG", "one/c.log", "one/x.txt", "one/deep/d.log", "one/deep/e.log",
                             "two/f.log", "two/g.dat", "three/four/h.log", "z.log"}) {
      dir_.write(file, "x");
    }
    dir_.mkdir("empty");
  }
  TempDir dir_;
};

TEST_F(WalkerTree, ReportsFilesOfEachFolderBeforeItsSubfoldersInListingOrder) {
  std::vector<std::string> expectedFiles;
  std::size_t expectedEntries = 0;
  expectedWalk(dir_.path() + "/", expectedFiles, expectedEntries);
  ASSERT_EQ(expectedFiles.size(), 8u);

  // The root is given with and without a trailing slash, and both must give the same paths.
  for (const std::string& root : {dir_.path(), dir_.path() + "/"}) {
    FileWalker walker;
    const Recorded recorded = walkAndRecord(walker, root);
    EXPECT_EQ(recorded.files, expectedFiles) << "root " << root;
    EXPECT_EQ(recorded.progressCalls, expectedEntries) << "one progress call per listed entry, dots included";
    EXPECT_EQ(walker.count(), expectedFiles.size());
    std::vector<std::uint64_t> ascending(expectedFiles.size());
    // At the nth report the count must already be n, so 8 files give 1, 2, ..., 8.
    for (std::size_t i = 0; i < ascending.size(); ++i) ascending[i] = i + 1;
    EXPECT_EQ(recorded.countAtReport, ascending) << "the count is raised before each report";
    EXPECT_FALSE(walker.walking());
  }
}

TEST_F(WalkerTree, AbortAtAnyProgressCallReportsExactlyTheFilesBeforeIt) {
  FileWalker walker;
  // The helper aborts at each progress call in turn; 8 is the number of files in a full walk.
  test::expectAbortAtEveryProgressCall(walker, dir_.path(), masksOf({"*.log"}), 8u);
}

TEST_F(WalkerTree, AbortFromAnotherThreadStopsTheWalk) {
  FileWalker walker;
  std::mutex mutex;
  std::condition_variable changed;
  bool firstProgress = false;
  bool released = false;
  std::size_t progressCalls = 0;
  std::vector<std::string> reported;
  FileWalker::Callbacks callbacks;
  // The first progress call holds the walking thread until the main thread has aborted and
  // released it, so the abort is certain to land inside that call.
  callbacks.progress = [&] {
    std::unique_lock lock(mutex);
    ++progressCalls;
    firstProgress = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  };
  callbacks.fileFound = [&](const std::string& path) { reported.push_back(path); };
  const NameFilter masks = masksOf({"*"});
  std::thread walking([&] { walker.walk(dir_.path(), masks, callbacks); });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return firstProgress; });
    EXPECT_TRUE(walker.walking());
    // abort is called while walking() is true and the walking thread waits inside progress.
    walker.abort();
    released = true;
    changed.notify_all();
  }
  walking.join();
  EXPECT_FALSE(walker.walking());
  EXPECT_EQ(progressCalls, 1u);
  // Nothing is reported, the count stays 0 and no second progress call is made, because the abort
  // came during the first one.
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(walker.count(), 0u);
}

TEST_F(WalkerTree, WalkRequestedDuringAWalkReturnsAtOnce) {
  FileWalker walker;
  TempDir other;
  other.write("other.log", "x");
  std::vector<std::string> reported;
  std::size_t nestedEvents = 0;
  FileWalker::Callbacks nested;
  nested.progress = [&] { ++nestedEvents; };
  nested.fileFound = [&](const std::string&) { ++nestedEvents; };
  FileWalker::Callbacks callbacks;
  // Every callback starts a walk of another folder; the walker is busy, so these calls return at
  // once without calling the nested callbacks or changing the count.
  callbacks.progress = [&] { walker.walk(other.path(), masksOf({"*"}), nested); };
  callbacks.fileFound = [&](const std::string& path) {
    reported.push_back(path);
    const std::uint64_t countBefore = walker.count();
    walker.walk(other.path(), masksOf({"*"}), nested);
    EXPECT_EQ(walker.count(), countBefore);
    EXPECT_TRUE(walker.walking());
  };
  walker.walk(dir_.path(), masksOf({"*.log"}), callbacks);

  std::vector<std::string> expectedFiles;
  std::size_t entries = 0;
  expectedWalk(dir_.path() + "/", expectedFiles, entries);
  EXPECT_EQ(nestedEvents, 0u);
  EXPECT_EQ(reported, expectedFiles);
  EXPECT_EQ(walker.count(), expectedFiles.size());
  EXPECT_FALSE(walker.walking());
}

TEST(Walker, ReportsOnlyRegularFilesAndNamesAsTheirBytes) {
  TempDir dir;
  dir.write("plain.log", "x");
  dir.write("line\nbreak.log", "x");
  dir.write("\xFF\xFE.log", "x");
  dir.mkdir("folder.log");  // a folder is never reported, whatever its name
  ASSERT_EQ(mkfifo((dir / "pipe.log").c_str(), 0600), 0);
  ASSERT_EQ(symlink("plain.log", (dir / "link.log").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "dangling.log").c_str()), 0);

  alarm(30);  // opening the FIFO would block for ever: fail loudly instead
  FileWalker walker;
  Recorded recorded = walkAndRecord(walker, dir.path());
  // A FIFO given as the root is not listed at all, so there is no progress and nothing to report.
  const Recorded fromFifoRoot = walkAndRecord(walker, dir / "pipe.log");
  alarm(0);

  // Both lists are sorted because the order is not what this test checks.
  std::sort(recorded.files.begin(), recorded.files.end());
  std::vector<std::string> expected = {dir / "plain.log", dir / "line\nbreak.log", dir / "\xFF\xFE.log",
                                       dir / "link.log"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(recorded.files, expected);
  EXPECT_TRUE(fromFifoRoot.files.empty());
  EXPECT_EQ(fromFifoRoot.progressCalls, 0u);
}

TEST(Walker, RootThatCannotBeListedGivesAnEmptyWalk) {
  TempDir dir;
  const std::string file = dir.write("file.log", "x");
  // An empty path, a missing folder and a regular file as the root each give no files and no
  // progress.
  for (const std::string& root : {std::string(), dir / "missing", file}) {
    FileWalker walker;
    const Recorded recorded = walkAndRecord(walker, root);
    EXPECT_TRUE(recorded.files.empty()) << root;
    EXPECT_EQ(recorded.progressCalls, 0u) << root;
    EXPECT_EQ(walker.count(), 0u);
    EXPECT_FALSE(walker.walking());
  }
}

TEST(Walker, LinksBackUpTheTreeAreNotFollowed) {
  TempDir dir;
  dir.write("a/f.log", "x");
  // up and self point back up the tree and are not walked, while b points to a sibling and is.
  ASSERT_EQ(symlink("..", (dir / "a/up").c_str()), 0);
  ASSERT_EQ(symlink(".", (dir / "a/self").c_str()), 0);
  ASSERT_EQ(symlink("a", (dir / "b").c_str()), 0);  // a sibling link is walked like a folder

  FileWalker walker;
  const Recorded recorded = walkAndRecord(walker, dir.path());
  std::vector<std::string> expected;
  // f.log is expected once through a and once through b, in listing order, and never through up or
  // self.
  for (const std::string& name : listing(dir.path())) {
    if (name == "a" || name == "b") expected.push_back(dir.path() + "/" + name + "/f.log");
  }
  EXPECT_EQ(recorded.files, expected);
}

// Creates `depth` nested folders named "d" below `parentFd`, relative to each other so that no
// path is ever spelled out, and returns a descriptor of the innermost one.
int nest(int parentFd, int depth) {
  // The first step works on a duplicate, so closing fd in the loop never closes the caller's
  // parentFd.
  int fd = dup(parentFd);
  for (int level = 0; level < depth; ++level) {
    if (mkdirat(fd, "d", 0700) != 0) throw std::runtime_error("mkdirat failed");
    // Each level is opened relative to the one before, which is then closed, so at most two
    // descriptors are open and no long path is ever built.
    const int inner = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    if (inner < 0) throw std::runtime_error("openat failed");
    fd = inner;
  }
  return fd;
}

void writeAt(int folderFd, const char* name) {
  const int fd = openat(folderFd, name, O_WRONLY | O_CREAT, 0600);
  if (fd < 0) throw std::runtime_error("cannot create file");
  close(fd);
}

// Points temporary folders at a memory file system while it lives, when there is one: removing
// thousands of folders from a disk takes seconds.
class TemporaryFoldersInMemory {
 public:
  TemporaryFoldersInMemory() {
    // The old value, or its absence, is saved so the destructor can put TMPDIR back as it was.
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
  }
  ~TemporaryFoldersInMemory() {
    if (saved_) {
      setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(Walker, WalksATreeFarDeeperThanPathsMayBeLong) {
  const TemporaryFoldersInMemory inMemory;
  std::optional<TempDir> dir;
  // The optional lets the tree be removed at a chosen point with reset and checked afterwards.
  dir.emplace();
  constexpr int kBranchDepth = 2501;  // a depth whose folder closes its descriptor on the way down
  constexpr int kDepth = 5000;
  const int rootFd = open(dir->path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(rootFd, 0);
  // The branch folder is at depth 2501; 5000 levels of "/d" make 10000 bytes, beyond the 4096-byte
  // PATH_MAX of Linux.
  const int branchFd = nest(rootFd, kBranchDepth);
  close(rootFd);
  writeAt(branchFd, "mid.log");
  // Two subfolders that both have subfolders: whichever is walked second needs the branch folder
  // reopened, and its path is far beyond what the system accepts in one piece.
  for (const char* side : {"x", "y"}) {
    ASSERT_EQ(mkdirat(branchFd, side, 0700), 0);
    const int sideFd = openat(branchFd, side, O_RDONLY | O_DIRECTORY);
    // Each side holds one nested d containing its own file.
    const int innerFd = nest(sideFd, 1);
    writeAt(innerFd, (std::string(side) + ".log").c_str());
    close(innerFd);
    close(sideFd);
  }
  // The remaining 2499 levels go below the branch, so bottom.log sits at depth 5000.
  const int bottomFd = nest(branchFd, kDepth - kBranchDepth);
  writeAt(bottomFd, "bottom.log");
  close(bottomFd);
  close(branchFd);

  // These paths are only built as strings to compare against and are never passed to the system.
  std::string branchPath = dir->path();
  for (int level = 0; level < kBranchDepth; ++level) branchPath += "/d";
  std::string bottomPath = branchPath;
  for (int level = kBranchDepth; level < kDepth; ++level) bottomPath += "/d";

  const std::size_t descriptorsBefore = openDescriptors();
  FileWalker walker;
  Recorded recorded = walkAndRecord(walker, dir->path());
  // Counting around the walk shows any descriptor the deep walk left open.
  EXPECT_EQ(openDescriptors(), descriptorsBefore) << "every folder descriptor is closed again";

  ASSERT_EQ(recorded.files.size(), 4u);
  // mid.log comes first because a folder's files come before its subfolders; the other three are
  // sorted because subfolder order depends on the listing.
  EXPECT_EQ(recorded.files[0], branchPath + "/mid.log");
  std::sort(recorded.files.begin() + 1, recorded.files.end());
  EXPECT_EQ(recorded.files[1], bottomPath + "/bottom.log");
  EXPECT_EQ(recorded.files[2], branchPath + "/x/d/x.log");
  EXPECT_EQ(recorded.files[3], branchPath + "/y/d/y.log");

  const std::string dirPath = dir->path();
  dir.reset();
  EXPECT_FALSE(std::filesystem::exists(dirPath)) << "the deep tree is removed with its temporary folder";
}

// Opens and lists through the system, except that the folder named "locked" cannot be opened and
// the listing of the folder named "broken" breaks off after its first three entries.
class FaultyReader : public FolderReader {
 public:
  int openFolder(int parentFd, const std::string& name) const override {
    // The name is refused alone or as a path ending in /locked, so a root named locked cannot be
    // opened either.
    if (name == "locked" || name.ends_with("/locked")) return -1;
    const int fd = FolderReader::openFolder(parentFd, name);
    std::lock_guard lock(mutex_);
    // Each descriptor's name is remembered so that list can spot the broken folder; the mutex and
    // mutable are needed because the overrides are const.
    names_[fd] = name;
    return fd;
  }
  bool list(int folderFd, const std::function<bool(Entry& entry)>& take) const override {
    bool broken;
    {
      std::lock_guard lock(mutex_);
      broken = names_[folderFd] == "broken";
    }
    if (!broken) return FolderReader::list(folderFd, take);
    std::size_t given = 0;
    // take sees at most three entries; the fourth returns false to stop the system listing, and
    // false is returned to report the break.
    FolderReader::list(folderFd, [&](Entry& entry) { return ++given <= 3 && take(entry); });
    return false;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::map<int, std::string> names_;
};

TEST(Walker, SkipsFoldersThatCannotBeOpenedAndKeepsWhatABrokenListingGave) {
  TempDir dir;
  dir.write("top.log", "x");
  dir.write("locked/hidden.log", "x");
  dir.write("locked/inner/also.log", "x");
  for (const char* name : {"1.log", "2.log", "3.log", "4.log", "5.log", "6.log"})
    dir.write(std::string("broken/") + name, "x");
  dir.write("after/last.log", "x");

  // top.log comes first, as the root's only file, followed in listing order by the .log files
  // among the first three entries of broken and then after/last.log; locked gives nothing.
  std::vector<std::string> expected = {dir / "top.log"};
  for (const std::string& name : listing(dir.path())) {
    if (name == "broken") {
      const std::vector<std::string> broken = listing(dir / "broken");
      for (std::size_t i = 0; i < 3; ++i) {
        if (endsWithLog(broken[i])) expected.push_back(dir / "broken/" + broken[i]);
      }
    }
    if (name == "after") expected.push_back(dir / "after/last.log");
  }
  // There is one progress call per root entry, one for each of the three entries broken gave, and
  // one per entry of after; locked adds none because it never opens.
  const std::size_t progressExpected = listing(dir.path()).size() + 3 + listing(dir / "after").size();

  FileWalker walker(std::make_shared<FaultyReader>());
  const Recorded recorded = walkAndRecord(walker, dir.path());
  EXPECT_EQ(recorded.files, expected);
  EXPECT_EQ(recorded.progressCalls, progressExpected);

  FileWalker lockedRoot(std::make_shared<FaultyReader>());
  // A locked root gives an empty walk with no progress calls.
  const Recorded fromLocked = walkAndRecord(lockedRoot, dir / "locked");
  EXPECT_TRUE(fromLocked.files.empty());
  EXPECT_EQ(fromLocked.progressCalls, 0u);
}

// A folder named "huge" lists a million files however few it holds; every other folder is listed
// by the system. Counts the entries the walker took from the huge listing.
class HugeFolderReader : public FolderReader {
 public:
  static constexpr std::size_t kEntries = 1000000;
  int openFolder(int parentFd, const std::string& name) const override {
    const int fd = FolderReader::openFolder(parentFd, name);
    // The descriptor of the folder named huge is remembered, so list can tell that folder apart.
    if (name == "huge") hugeFd_ = fd;
    return fd;
  }
  bool list(int folderFd, const std::function<bool(Entry& entry)>& take) const override {
    if (folderFd != hugeFd_) return FolderReader::list(folderFd, take);
    for (std::size_t i = 0; i < kEntries; ++i) {
      // taken counts every entry offered, including the one that take refuses.
      ++taken;
      Entry entry{"f" + std::to_string(i) + ".log", DT_REG};
      if (!take(entry)) break;
    }
    return true;
  }
  mutable std::atomic<std::size_t> taken{0};

 private:
  mutable std::atomic<int> hugeFd_{-1};
};

TEST(Walker, AStopInAHugeFolderDoesNotWaitForTheRestOfItsListing) {
  TempDir dir;
  dir.mkdir("huge");
  const auto reader = std::make_shared<HugeFolderReader>();
  FileWalker walker(reader);
  std::size_t reported = 0;
  FileWalker::Callbacks callbacks;
  callbacks.fileFound = [&](const std::string&) {
    // Aborting at the tenth report must stop the listing: take refuses the next entry at the
    // latest, so at most 11 of the million entries are taken.
    if (++reported == 10) walker.abort();
  };
  walker.walk(dir.path(), masksOf({"*.log"}), callbacks);
  EXPECT_EQ(reported, 10u);
  EXPECT_LE(reader->taken.load(), 11u) << "entries read from the listing after the stop";
}

}  // namespace
}  // namespace quintrel

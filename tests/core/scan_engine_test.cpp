// The scan engine: hits in walk order whatever the number of filter threads, the examined count,
// and abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "core/cp1251.h"
#include "core/mask.h"
#include "core/scan_engine.h"
#include "core/text_file.h"
#include "tests/platform/support/temp_dir.h"

namespace quintrel {
namespace {

// A tree of many small files in nested folders; every seventh one holds the key value, some only
// after a NUL byte, which must not count.
void makeTree(const test::TempDir& tree, int files) {
  for (int i = 0; i < files; ++i) {
    const std::string folder = "d" + std::to_string(i % 5) + (i % 3 ? "/e" + std::to_string(i % 4) : "");
    std::string body = "line " + std::to_string(i) + "\r\n";
    if (i % 7 == 0) body += "the Needle\n";
    if (i % 11 == 0) body = std::string("x\0needle", 8);
    tree.write(folder + "/f" + std::to_string(i) + (i % 2 ? ".log" : ".txt"), body);
  }
}

// What the scan must list: the walker's files in walk order, kept by the definition of the filter.
std::vector<std::string> expectedHits(const std::string& root, const std::vector<std::string>& masks,
                                      const std::string& key) {
  std::vector<std::string> hits;
  FileWalker walker;
  FileWalker::Callbacks callbacks;
  callbacks.progress = [] {};
  callbacks.fileFound = [&](const std::string& path) {
    const LoadedText loaded = loadTextFile(path);
    if (loaded.ok && cp1251::findCaseInsensitive(key, joinTextLines(loaded.lines)) != 0) hits.push_back(path);
  };
  const MaskSet maskSet(masks);
  walker.walk(root, [&](std::string_view name) { return maskSet.matches(name); }, callbacks);
  return hits;
}

TEST(ScanEngine, HitsComeInWalkOrderWithAnyNumberOfThreads) {
  test::TempDir tree;
  makeTree(tree, 600);
  const std::vector<std::string> expected = expectedHits(tree.path(), {"*.log", "*.TXT"}, "needle");
  ASSERT_GT(expected.size(), 50u);
  for (unsigned workers : {1u, 2u, 8u}) {
    const ScanSettings settings{.root = tree.path(), .masks = {"*.log", "*.TXT"}, .keys = {"", "needle"}, .workers = workers};
    std::vector<std::string> hits;
    ScanEngine engine;
    engine.run(settings, {[&](const std::string& path) { hits.push_back(path); }, [] {}});
    EXPECT_EQ(hits, expected) << workers << " threads";
    EXPECT_EQ(engine.examined(), 600u);
  }
}

TEST(ScanEngine, ExaminedCountsOnlyFilesWhoseVerdictIsInInWalkOrder) {
  test::TempDir tree;
  makeTree(tree, 600);
  std::vector<std::string> walkOrder;
  FileWalker walker;
  walker.walk(tree.path(), [](std::string_view) { return true; },
              {[] {}, [&](const std::string& path) { walkOrder.push_back(path); }});
  const auto positionOf = [&](const std::string& path) -> std::uint64_t {
    return static_cast<std::uint64_t>(std::find(walkOrder.begin(), walkOrder.end(), path) - walkOrder.begin()) + 1;
  };
  const ScanSettings settings{.root = tree.path(), .masks = {"*"}, .keys = {"needle"}, .workers = 1};

  // At each hit exactly the files up to it in walk order have been examined, however far ahead the
  // walk has gone.
  ScanEngine engine;
  std::vector<std::uint64_t> examinedAtHit;
  std::vector<std::uint64_t> positions;
  engine.run(settings, {[&](const std::string& path) {
                          examinedAtHit.push_back(engine.examined());
                          positions.push_back(positionOf(path));
                        },
                        [] {}});
  ASSERT_GT(positions.size(), 50u);
  EXPECT_EQ(examinedAtHit, positions);
  EXPECT_EQ(engine.examined(), 600u);

  // A scan stopped at its first hit has examined the files up to that hit and no more.
  std::uint64_t firstHit = 0;
  engine.run(settings, {[&](const std::string& path) {
                          if (firstHit == 0) firstHit = positionOf(path);
                          engine.abort();
                        },
                        [] {}});
  EXPECT_EQ(firstHit, positions.front());
  EXPECT_EQ(engine.examined(), firstHit);
}

TEST(ScanEngine, FilterOffListsEveryNameMatchAndEmptyKeysListNothing) {
  test::TempDir tree;
  makeTree(tree, 40);
  ScanSettings settings{.root = tree.path(), .masks = {"*.log"}, .keyFilter = false, .keys = {}};
  std::vector<std::string> hits;
  ScanEngine engine;
  engine.run(settings, {[&](const std::string& path) { hits.push_back(path); }, [] {}});
  EXPECT_EQ(hits.size(), 20u);
  EXPECT_EQ(engine.examined(), 20u);

  settings.keyFilter = true;
  settings.keys = {""};
  hits.clear();
  engine.run(settings, {[&](const std::string& path) { hits.push_back(path); }, [] {}});
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(engine.examined(), 20u);
}

TEST(ScanEngine, AbortStopsTheWalkAndTheHits) {
  test::TempDir tree;
  makeTree(tree, 300);
  ScanSettings settings{.root = tree.path(), .masks = {"*"}, .keyFilter = false, .keys = {}};
  ScanEngine engine;
  std::vector<std::string> hits;
  int progressCalls = 0;
  engine.run(settings, {[&](const std::string& path) {
                          hits.push_back(path);
                          if (hits.size() == 5) engine.abort();
                        },
                        [&] { ++progressCalls; }});
  EXPECT_EQ(hits.size(), 5u);
  EXPECT_EQ(engine.examined(), 5u);
  EXPECT_FALSE(engine.running());

  // From another thread, while the filter threads are busy: once abort() has returned no further
  // hit is reported, and the engine can run again.
  settings.keyFilter = true;
  settings.keys = {"needle"};
  const std::vector<std::string> all = expectedHits(tree.path(), {"*"}, "needle");
  ASSERT_GT(all.size(), 2u);
  hits.clear();
  engine.run(settings, {[&](const std::string& path) {
                          hits.push_back(path);
                          if (hits.size() == 1) std::thread([&] { engine.abort(); }).join();
                        },
                        [] {}});
  EXPECT_EQ(hits, std::vector<std::string>{all.front()});
  hits.clear();
  engine.run(settings, {[&](const std::string& path) { hits.push_back(path); }, [] {}});
  EXPECT_EQ(hits, all);
}

TEST(ScanEngine, ACallbackThatThrowsEndsTheScanCleanly) {
  test::TempDir tree;
  makeTree(tree, 300);
  const ScanSettings settings{.root = tree.path(), .masks = {"*"}, .keys = {"needle"}};
  ScanEngine engine;
  EXPECT_THROW(engine.run(settings, {[](const std::string&) { throw std::runtime_error("hit handler failed"); }, [] {}}),
               std::runtime_error);
  EXPECT_FALSE(engine.running());
  engine.abort();  // after the failed scan: nothing left over to touch
  std::vector<std::string> hits;
  engine.run(settings, {[&](const std::string& path) { hits.push_back(path); }, [] {}});
  EXPECT_EQ(hits, expectedHits(tree.path(), {"*"}, "needle"));
}

TEST(ScanEngine, RunFromInsideACallbackIsRefused) {
  test::TempDir tree;
  makeTree(tree, 10);
  const ScanSettings settings{.root = tree.path(), .masks = {"*"}, .keyFilter = false, .keys = {}};
  ScanEngine engine;
  int nestedHits = 0;
  int hits = 0;
  engine.run(settings, {[&](const std::string&) {
                          ++hits;
                          engine.run(settings, {[&](const std::string&) { ++nestedHits; }, [] {}});
                        },
                        [] {}});
  EXPECT_EQ(hits, 10);
  EXPECT_EQ(nestedHits, 0);
}

}  // namespace
}  // namespace quintrel

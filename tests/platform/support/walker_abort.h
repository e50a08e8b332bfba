#pragma once
// The walker's abort checked at every progress call of a walk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/walker.h"

namespace quintrel::test {

// Walks root once to learn which progress call precedes each file (after an abort asked while
// idle, which must not touch that walk), then once more for each progress call, aborting there:
// exactly the files before that call are reported and nothing is examined after it.
inline void expectAbortAtEveryProgressCall(FileWalker& walker, const std::string& root, const NameFilter& filter,
                                           std::size_t filesInTree) {
  std::vector<std::size_t> callBeforeFile;
  std::vector<std::string> allFiles;
  std::size_t calls = 0;
  FileWalker::Callbacks callbacks;
  callbacks.progress = [&] { ++calls; };
  callbacks.fileFound = [&](const std::string& path) {
    allFiles.push_back(path);
    callBeforeFile.push_back(calls);
  };
  walker.abort();
  walker.walk(root, filter, callbacks);
  ASSERT_EQ(allFiles.size(), filesInTree);
  const std::size_t totalCalls = calls;

  for (std::size_t stopAt = 1; stopAt <= totalCalls; ++stopAt) {
    std::vector<std::string> reported;
    std::size_t progressCalls = 0;
    FileWalker::Callbacks stopping;
    stopping.progress = [&] {
      if (++progressCalls == stopAt) walker.abort();
    };
    stopping.fileFound = [&](const std::string& path) { reported.push_back(path); };
    walker.walk(root, filter, stopping);

    std::vector<std::string> expected;
    for (std::size_t i = 0; i < allFiles.size() && callBeforeFile[i] < stopAt; ++i) expected.push_back(allFiles[i]);
    EXPECT_EQ(reported, expected) << "abort at progress call " << stopAt;
    EXPECT_EQ(progressCalls, stopAt) << "nothing is examined after the abort";
    EXPECT_EQ(walker.count(), expected.size());
    EXPECT_FALSE(walker.walking());
  }
}

}  // namespace quintrel::test

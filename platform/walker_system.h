#pragma once
// What each system's walker file gives the shared FileWalker: its directory calls and one walk.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/walker.h"

namespace quintrel::detail {

std::shared_ptr<const FolderReader> systemFolderReader();

// What one walk works with, whatever the system.
struct WalkContext {
  const FolderReader& reader;
  const NameFilter& nameMatches;
  const FileWalker::Callbacks& callbacks;
  const std::atomic<unsigned>& state;
  unsigned abortBit;
  std::atomic<std::uint64_t>& count;

  bool abortRequested() const { return (state.load(std::memory_order_relaxed) & abortBit) != 0; }
  void progress() const {
    if (callbacks.progress) callbacks.progress();
  }
  // Counts the file, then reports it.
  void report(const std::string& path) const {
    count.fetch_add(1, std::memory_order_relaxed);
    if (callbacks.fileFound) callbacks.fileFound(path);
  }
};

// Walks root as FileWalker::walk describes; stops once an abort is requested.
void runWalk(const WalkContext& context, const std::string& root);

}  // namespace quintrel::detail

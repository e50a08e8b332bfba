#pragma once
// What each system's walker file gives the shared FileWalker: its directory calls and one walk.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/walker.h"

namespace quintrel::detail {

std::shared_ptr<const FolderReader> systemFolderReader();

// Walks root as FileWalker::walk describes; stops once abortBit is set in state.
void runWalk(const FolderReader& reader, const std::string& root, const NameFilter& nameMatches,
             const FileWalker::Callbacks& callbacks, const std::atomic<unsigned>& state, unsigned abortBit,
             std::atomic<std::uint64_t>& count);

}  // namespace quintrel::detail

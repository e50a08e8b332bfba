/*
 * Runs one walk at a time over a shared folder reader, by default the system's, used whenever null
 * is given. walk claims the state word by moving it from 0 to walking, resets the count and hands
 * everything to the system's runWalk. abort sets its bit only while a walk runs and none is
 * pending.
 */
#include "platform/walker.h"

#include <utility>

#include "platform/walker_system.h"

namespace quintrel {

FileWalker::FileWalker() : FileWalker(nullptr) {}

FileWalker::FileWalker(std::shared_ptr<const FolderReader> reader)
    : reader_(reader ? std::move(reader) : detail::systemFolderReader()) {}

FileWalker::~FileWalker() = default;

void FileWalker::walk(const std::string& root, const NameFilter& nameMatches, const Callbacks& callbacks) {
  unsigned idle = 0;
  if (!state_.compare_exchange_strong(idle, kWalking)) return;
  struct EndOfWalk {
    std::atomic<unsigned>& state;
    // Clearing both bits on any exit, even an exception, lets the next walk start and leaves no
    // stale abort behind.
    ~EndOfWalk() { state.store(0); }
  } endOfWalk{state_};
  count_.store(0);
  detail::runWalk({*reader_, nameMatches, callbacks, state_, kAbortRequested, count_}, root);
}

void FileWalker::abort() {
  unsigned state = state_.load();
  while ((state & kWalking) != 0 && (state & kAbortRequested) == 0 &&
         !state_.compare_exchange_weak(state, state | kAbortRequested)) {
  }
}

std::uint64_t FileWalker::count() const { return count_.load(); }

bool FileWalker::walking() const { return (state_.load() & kWalking) != 0; }

}  // namespace quintrel

#pragma once
// The scan's millisecond tick counter and its elapsed-seconds rounding.

#include <cstdint>

namespace quintrel {

// A monotonic millisecond counter kept as unsigned 32 bits: it wraps around about every 49.7 days.
std::uint32_t tickCount();

// Milliseconds from start to now, modulo 2^32, so one wrap-around of the counter is handled.
constexpr std::uint32_t elapsedTicks(std::uint32_t start, std::uint32_t now) { return now - start; }

// Milliseconds as whole seconds, an exact half going to the even neighbour
// (499 -> 0, 500 -> 0, 1499 -> 1, 1500 -> 2, 2500 -> 2, 3500 -> 4).
constexpr std::uint32_t roundedSeconds(std::uint32_t ms) {
  const std::uint32_t whole = ms / 1000;
  const std::uint32_t rest = ms % 1000;
  if (rest > 500 || (rest == 500 && whole % 2 == 1)) return whole + 1;
  return whole;
}

}  // namespace quintrel

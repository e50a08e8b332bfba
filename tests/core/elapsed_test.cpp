/*
 * Checks millisecond-to-second rounding, where halves go to the even neighbour, and tick
 * differences across one wrap of the 32-bit counter.
 */
#include <gtest/gtest.h>

#include "core/elapsed.h"

namespace quintrel {
namespace {

TEST(Elapsed, SecondsRoundHalfToEven) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 0}, {499, 0}, {500, 0}, {501, 1}, {1499, 1}, {1500, 2}, {2500, 2}, {3500, 4}, {4294967295u, 4294967}};
  for (const auto& [ms, seconds] : cases) EXPECT_EQ(roundedSeconds(ms), seconds) << ms << " ms";
}

TEST(Elapsed, OneWrapAroundOfTheCounterIsHandled) {
  // From 4294967000 the counter wraps after 296 ticks, and 704 more make 1000.
  EXPECT_EQ(elapsedTicks(4294967000u, 704u), 1000u);
  EXPECT_EQ(elapsedTicks(100u, 2600u), 2500u);
  const std::uint32_t start = tickCount();
  EXPECT_LT(elapsedTicks(start, tickCount()), 10000u);
}

}  // namespace
}  // namespace quintrel

#include "inference/random_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace varnock {
namespace {

std::vector<double> shuffled(std::uint64_t seed, std::uint64_t permutation, std::uint64_t time,
                             int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    v[static_cast<std::size_t>(i)] = i;
  RandomStream(seed, permutation, time).shuffle(v);
  return v;
}

// A stream depends on its key alone; neighbouring keys give other orders; a
// shuffle keeps every value.
TEST(RandomStream, KeyedStreams) {
  EXPECT_EQ(shuffled(12345, 7, 3, 100), shuffled(12345, 7, 3, 100));
  EXPECT_NE(shuffled(12345, 7, 3, 100), shuffled(12345, 8, 3, 100));
  EXPECT_NE(shuffled(12345, 7, 3, 100), shuffled(12345, 7, 4, 100));
  EXPECT_NE(shuffled(12345, 7, 3, 100), shuffled(12346, 7, 3, 100));
  std::vector<double> sorted = shuffled(1, 1, 1, 400);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 400; ++i)
    EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
}

// Each of the 6 orders of 3 values comes up about 1/6 of the time over 60000
// shuffles, each of its own stream (expected 10000, sd about 91); a shuffle that
// never leaves an element in place, or favours one, falls far outside.
TEST(RandomStream, ShufflesAreUniform) {
  std::map<std::vector<double>, int> seen;
  for (std::uint64_t i = 1; i <= 60000; ++i)
    ++seen[shuffled(99, i, 1, 3)];
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen)
    EXPECT_NEAR(count, 10000, 450);
}

// below(n) covers 0 .. n - 1 evenly: 70000 draws of below(7), expected 10000
// each.
TEST(RandomStream, BoundedIntegersAreUniform) {
  RandomStream stream(5, 0, 0);
  int counts[7] = {};
  for (int i = 0; i < 70000; ++i) {
    const std::uint32_t k = stream.below(7);
    ASSERT_LT(k, 7u);
    ++counts[k];
  }
  for (int c : counts)
    EXPECT_NEAR(c, 10000, 450);
}

}  // namespace
}  // namespace varnock

// Work shared among threads: every piece runs once, and a piece's exception
// reaches the caller (the lowest piece's) only after every piece has ended.
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace varnock {
namespace {

TEST(OnThreads, EveryPieceRunsOnceAndTheLowestFailureIsPassedOn) {
  for (const int pieces : {1, 2, 5}) {
    SCOPED_TRACE(pieces);
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(pieces));
    on_threads(pieces, [&](int k) { ++runs[static_cast<std::size_t>(k)]; });
    for (const std::atomic<int>& r : runs)
      EXPECT_EQ(r.load(), 1);
  }
  std::atomic<int> ended{0};
  try {
    on_threads(5, [&](int k) {
      ++ended;
      if (k == 3) throw std::runtime_error("piece 3");
      if (k == 1) throw std::bad_alloc();
    });
    FAIL() << "no exception passed on";
  } catch (const std::bad_alloc&) {
    EXPECT_EQ(ended.load(), 5);
  }
}

}  // namespace
}  // namespace varnock

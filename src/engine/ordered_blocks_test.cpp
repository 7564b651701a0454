// Blocks on threads added in block order: the sum is the same for any number
// of threads, and a failure in forming or in adding a block reaches the
// caller instead of ending the program.
#include "engine/ordered_blocks.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace varnock {
namespace {

struct NoWork {};

TEST(OrderedBlocks, AddsInBlockOrderAndPassesFailuresOn) {
  for (const int threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    std::vector<int> order;
    for_blocks_in_order<int, NoWork>(
        40, threads, [](int b, int& r, NoWork&) { r = b * b; },
        [&](const int& r) { order.push_back(r); });
    ASSERT_EQ(order.size(), 40u);
    for (int b = 0; b < 40; ++b)
      EXPECT_EQ(order[static_cast<std::size_t>(b)], b * b);

    EXPECT_THROW((for_blocks_in_order<int, NoWork>(
                     40, threads,
                     [](int b, int& r, NoWork&) {
                       if (b == 17) throw std::runtime_error("block 17");
                       r = b;
                     },
                     [](const int&) {})),
                 std::runtime_error);
    // Adding runs under the blocks' lock, on whichever thread completes the
    // next block in order.
    EXPECT_THROW((for_blocks_in_order<int, NoWork>(
                     40, threads, [](int b, int& r, NoWork&) { r = b; },
                     [](const int& r) {
                       if (r == 23) throw std::bad_alloc();
                     })),
                 std::bad_alloc);
  }
}

}  // namespace
}  // namespace varnock

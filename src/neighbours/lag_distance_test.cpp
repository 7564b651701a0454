#include "neighbours/lag_distance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace varnock {
namespace {

TEST(LagDistance, EachPatternOnSquareAndOblongCells) {
  const double root2 = std::sqrt(2.0);
  struct Case {
    MASK_TYPE mask;
    int lag;
    double width, height, distance;
  };
  const Case cases[] = {
      {ROOK, 0, 30, 30, 0},
      {ROOK, 3, 30, 30, 90},
      {QUEEN, 2, 30, 30, 60},
      {SQUARE, 4, 30, 30, 120},
      {BISHOP, 2, 30, 30, 60 * root2},
      {X, 3, 30, 20, 90},
      {Y, 3, 30, 20, 60},
      // Oblong cells: the ring's cells straight across (l x 30) and down
      // (l x 20), four of them, average l x 25; the diagonal is 5 x sqrt(52).
      {ROOK, 2, 30, 20, 50},
      {SQUARE, 1, 30, 20, 25},
      {BISHOP, 1, 30, 20, std::sqrt(30.0 * 30 + 20 * 20)},
      // Besag: the mean distance of the lag's cells, in cells of 1: lag 4
      // the knight's moves; lag 5 four cells at 3 and four at 2 sqrt(2);
      // lag 7 four at 4 and eight at sqrt(13); none beyond lag 7.
      {BESAG, 1, 1, 1, 1},
      {BESAG, 2, 1, 1, root2},
      {BESAG, 4, 1, 1, std::sqrt(5.0)},
      {BESAG, 5, 1, 1, (4 * 3 + 4 * 2 * root2) / 8},
      {BESAG, 7, 10, 10, 10 * (4 * 4 + 8 * std::sqrt(13.0)) / 12},
      {BESAG, 8, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mask) + " lag " + std::to_string(c.lag));
    EXPECT_NEAR(lag_distance(pattern_of(c.mask), c.lag, c.width, c.height), c.distance, 1e-12);
  }
}

}  // namespace
}  // namespace varnock

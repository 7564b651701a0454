// The determinant's range with the compact edition's 6-byte reals, whose
// smallest magnitude is 2^-128 (about 2.94e-39).
#include <gtest/gtest.h>

#include "spacetime/determinant.h"

namespace varnock {
namespace {

long double diagonal_determinant(long double d) {
  MATRIX m;
  m[1][1] = d;
  m[2][2] = d;
  m[1][2] = 0.5L;
  REAL det;
  DETERMINANT(m, 2, det);
  return det;
}

TEST(DeterminantCompact, BelowTheRealsRangeIsZero) {
  // 1e-20 * 1e-20 = 1e-40 < 2^-128: stored as 0 at the final step.
  EXPECT_EQ(diagonal_determinant(1e-20L), 0.0L);
  // 1e-19 * 1e-19 = 1e-38 > 2^-128: kept.
  EXPECT_NEAR(diagonal_determinant(1e-19L), 1e-38L, 1e-49L);
}

}  // namespace
}  // namespace varnock
